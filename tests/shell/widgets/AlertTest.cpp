// The alert builder: which buttons show, what each answers, the keys, and
// the window the alert opens on.

#include "app/shell/widgets/WarnAlert.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Opens alerts over shown windows, drives them with simulated keys and clicks, and checks what the
// completion callback receives and which window becomes the parent. An answer is 1000 plus the
// button's place among the buttons that are shown, so a null title shifts the later ones down by
// one. The alert deletes itself after answering, which is why several tests watch it through a
// QPointer. Each test shows its window first and waits for the alert to be exposed before it sends
// input.
const QString kNil; // a null title: no button

struct AlertRow {
    const char *name;
    QString first, second, third;
    // Must be listed alphabetically, because the titles are sorted before they are compared.
    QStringList shown;
    Qt::Key key;
    // An empty value means that the key must leave the alert open and the callback uncalled.
    std::optional<int> answer; // after the key
};

QStringList titlesOf(WarnAlert *alert)
{
    QStringList titles;
    for (QAbstractButton *button : alert->buttons()) titles << button->text();
    return titles;
}

// The buttons in the order the builder added them (the box may lay them out
// in another order).
QStringList addedTitles(WarnAlert *alert)
{
    QStringList titles = titlesOf(alert);
    // Sorting makes the comparison independent of the order in which the message box lays out its
    // buttons.
    std::sort(titles.begin(), titles.end());
    return titles;
}

TEST(WarnAlert, ButtonsAnswersAndKeys)
{
    // The expected numbers follow the shown buttons and not the argument slots. With a null first
    // title, "Cancel" is the first button shown and answers 1000; behind "Save" or "Keep" it
    // answers 1001. Escape looks for the title "Cancel": "Exit" and "Stay" offer none, so that row
    // expects no answer.
    const AlertRow rows[] = {
        {"three buttons, Return", "Save", "Cancel", "Don't Save", {"Cancel", "Don't Save", "Save"}, Qt::Key_Return, 1000},
        {"three buttons, Escape", "Save", "Cancel", "Don't Save", {"Cancel", "Don't Save", "Save"}, Qt::Key_Escape, 1001},
        {"nil default, Cancel moves up", kNil, "Cancel", kNil, {"Cancel"}, Qt::Key_Return, 1000},
        {"nil default, Escape on Cancel", kNil, "Cancel", kNil, {"Cancel"}, Qt::Key_Escape, 1000},
        {"no titles: one OK", kNil, kNil, kNil, {"OK"}, Qt::Key_Return, 1000},
        {"Escape without Cancel does nothing", "Exit", "Stay", kNil, {"Exit", "Stay"}, Qt::Key_Escape, std::nullopt},
        {"Escape with only OK does nothing", kNil, kNil, kNil, {"OK"}, Qt::Key_Escape, std::nullopt},
        {"other title third answers by place", kNil, "Keep", "Cancel", {"Cancel", "Keep"}, Qt::Key_Escape, 1001},
    };
    for (const AlertRow &row : rows) {
        QMainWindow window;
        window.resize(400, 300);
        shelltest::showAndWait(&window);
        std::optional<int> answer;
        // Counted apart from the answer, since a second call with the same number would otherwise
        // go unnoticed.
        int calls = 0;
        WarnAlert *alert = WarnAlert::alertWithMessageText(QStringLiteral("Message"), row.first, row.second, row.third,
                                                           kNil, &window, [&](int response) {
                                                               answer = response;
                                                               ++calls;
                                                           });
        // The alert may be gone once it has answered, so the raw pointer is used after the key
        // press only in rows that expect no answer.
        QPointer<WarnAlert> guard(alert);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert)) << row.name;
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal) << row.name;
        EXPECT_EQ(alert->parentWidget(), &window) << row.name;
        EXPECT_EQ(addedTitles(alert), row.shown) << row.name;
        EXPECT_EQ(alert->text(), "Message") << row.name;
        EXPECT_EQ(alert->informativeText(), "") << row.name;
        QTest::keyClick(alert, row.key);
        // Runs the event loop briefly, so that a late or repeated callback would show up in the
        // checks below.
        QTest::qWait(20);
        EXPECT_EQ(answer, row.answer) << row.name;
        EXPECT_EQ(calls, row.answer ? 1 : 0) << row.name;
        if (row.answer) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000)) << row.name;
        } else {
            EXPECT_TRUE(alert->isVisible()) << row.name;
        }
        // Does nothing if the alert has already deleted itself. For an alert still open, it ends
        // the object while the captured locals exist; the window is declared before them and would
        // destroy its child after they are gone.
        delete guard.data();
    }
}

TEST(WarnAlert, ClickedButtonAnswersByItsPlace)
{
    QMainWindow window;
    window.resize(400, 300);
    shelltest::showAndWait(&window);
    int answer = 0;
    // The null second title leaves "A" and "C" as the shown buttons, so "C" comes second although
    // it is passed third.
    WarnAlert *alert = WarnAlert::alertWithMessageText("m", "A", kNil, "C", "info", &window,
                                                       [&](int response) { answer = response; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_EQ(alert->informativeText(), "info");
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == "C") QTest::mouseClick(button, Qt::LeftButton);
    }
    // No events are processed between the click and this check, so the callback has to run inside
    // the click itself.
    EXPECT_EQ(answer, 1001);
}

TEST(WarnAlert, NilCompletionEndsWithoutCallback)
{
    QMainWindow window;
    shelltest::showAndWait(&window);
    // A null completion must not stop the alert from closing and deleting itself on Return.
    QPointer<WarnAlert> alert = WarnAlert::alertWithMessageText("m", "OK", kNil, kNil, kNil, &window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alert.isNull(); }, 2000));
}

TEST(WarnAlert, WithoutWindowOpensOnTheActiveWindowElseTheMainWindow)
{
    QMainWindow mainWindow;
    mainWindow.resize(400, 300);
    shelltest::showAndWait(&mainWindow);
    // A plain QWidget, so the first alert can get this parent only through the active window and
    // not through a search for a main window.
    QWidget other;
    other.resize(200, 200);
    shelltest::showAndWait(&other);
    QApplication::setActiveWindow(&other);
    // The active window must have settled before the alert is made, because the parent is chosen
    // during that call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 2000));
    WarnAlert *onActive = WarnAlert::alertWithMessageText("m", "OK", kNil, kNil, kNil, nullptr, nullptr);
    EXPECT_EQ(onActive->parentWidget(), &other);
    // Removed before the second half, so that the first alert has no part in the choice of the
    // next parent.
    delete onActive;
    other.hide();
    QApplication::setActiveWindow(nullptr);
    // Confirms that there is no active window left, which is the condition for falling back to the
    // main window.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000));
    WarnAlert *onMain = WarnAlert::alertWithMessageText("m", "OK", kNil, kNil, kNil, nullptr, nullptr);
    EXPECT_EQ(onMain->parentWidget(), &mainWindow);
    delete onMain;
}

TEST(WarnAlert, AdditionalBlockAdjustsBeforeShowing)
{
    QMainWindow window;
    shelltest::showAndWait(&window);
    int answer = 0;
    WarnAlert::ShowBlock show;
    // Passing the extra block hands over the moment of showing: the alert is built, the block
    // receives it with a show function, and nothing appears until that function is called.
    WarnAlert *alert = WarnAlert::alertWithMessageText(
        "m", "OK", "Cancel", kNil, kNil, &window,
        [&](const WarnAlert::ShowBlock &block, WarnAlert *made) {
            made->setIcon(QMessageBox::Information);
            // Kept instead of called, so the test can check that the alert is still hidden after
            // the builder returns.
            show = block;
        },
        [&](int response) { answer = response; });
    EXPECT_FALSE(alert->isVisible());
    ASSERT_TRUE(show);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_EQ(alert->icon(), QMessageBox::Information);
    // Escape still finds "Cancel" in the second place, 1000 + 1, when the alert was shown through
    // the block.
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_EQ(answer, 1001);
}

} // namespace
