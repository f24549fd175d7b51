// The main window: its menu entries by id and their keys, cut, copy and
// paste between text, keyframe panels and the project, save with its toast
// or its alert, the exit prompt, the cloud entry when signed out, and a
// screenshot on a small project.

#include "tests/shell/window/MainWindowFixture.h"

#include "app/annotations/item/AnnotationView.h"
#include "app/member/OVServer.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/preview/PlayPreviewView.h"
#include "app/shell/links/MemberWindowLink.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/shell/workspace/WorkspaceMenus.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MacKeyCodes.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/WindowFocus.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using quiblet::test::answerAlert;
using quiblet::test::alertText;

namespace {

// Polls for up to 5 s while events run, and needs the whole text to match, so another alert does
// not count.
bool waitForAlert(const QString &text)
{
    return QTest::qWaitFor([&] { return alertText() == text; }, 5000);
}

bool answer(const QString &title)
{
    bool answered = false;
    // The flag latches the first success. If the wait polls again after that, answerAlert is not
    // called a second time, so a following alert with the same button stays unanswered.
    return QTest::qWaitFor([&] { return answered = answered || answerAlert(title); }, 5000);
}

QString plistValue(const QString &file, const QString &key)
{
    // Python's plistlib accepts both XML and binary property lists. A missing key prints as an
    // empty string, and trimming drops the newline that print adds. A script that fails before
    // printing gives an empty result too, so callers must check for emptiness before they compare
    // values.
    return QString::fromUtf8(
               quiblet::test::runPython(QStringLiteral("import plistlib,sys\n"
                                                       "print(plistlib.load(open(sys.argv[1],'rb')).get(sys.argv[2],''))"),
                                        {file, key})
                   .out)
        .trimmed();
}

// Counts requests for the member window instead of opening one, so a test can tell that the
// request was made and how often.
class RecordingMember : public shell::MemberWindowLink {
public:
    void showMemberWindow() override { ++shown; }
    void setLogBlock(LogBlock) override {}
    int shown = 0;
};

} // namespace

using MainWindow = MainWindowFixture;

// Checks the menu against the keys read elsewhere, since a key claimed by both would be ambiguous,
// then the enabled states, the tool choice and the help page.
TEST_F(MainWindow, MenuEntriesByIdWithKeysNoViewReads)
{
    open();
    // The comparison covers order as well as content: moving an entry fails it just as adding or
    // removing one does.
    EXPECT_EQ(m_window->menuActionIds(),
              (QStringList{"newProject", "importProject", "exportProject", "importSource", "saveDocument", "orvoCloud", "shareTo",
                           "close", "quit", "undo", "redo", "cut", "copy", "paste", "delete", "previewZoomIn",
                           "previewZoomOut", "fullScreen", "split", "trim", "crop", "rotate", "help"}));
    EXPECT_EQ(m_window->minimumSize(), QSize(1024, 680));
    EXPECT_EQ(m_window->windowTitle(), "Quiblet");

    // No accelerator is a key the workspace or the timeline read: the
    // workspace's table by key code, and the timeline's Ctrl keys.
    const QList<int> timelineKeys{Qt::Key_Semicolon, Qt::Key_I, Qt::Key_O, Qt::Key_K, Qt::Key_J, Qt::Key_Left,
                                  Qt::Key_Right};
    int keyed = 0;
    for (const QString &id : m_window->menuActionIds()) {
        const QKeySequence keys = m_window->menuAction(id)->shortcut();
        // Entries without a shortcut have no first key to look at, so they are skipped before
        // keys[0] is read.
        if (keys.isEmpty()) continue;
        ++keyed;
        const int key = keys[0].key();
        const Qt::KeyboardModifiers modifiers = keys[0].keyboardModifiers();
        // The workspace table is looked up by Mac key code, so the Qt key is translated first; the
        // modifiers go in as they are.
        EXPECT_EQ(shell::workspace::shortcutFor(platform::macKeyCode(key), modifiers), shell::workspace::Shortcut::None)
            << id.toStdString();
        // The timeline list matters only together with Ctrl. A shortcut on one of those keys
        // without Ctrl would pass this check.
        if (modifiers & Qt::ControlModifier) {
            EXPECT_FALSE(timelineKeys.contains(key)) << id.toStdString();
        }
    }
    // Guards the loop itself: had the shortcuts disappeared, every entry would be skipped and the
    // checks above would pass without testing anything. Of the 23 entries, 11 carry a key.
    EXPECT_EQ(keyed, 11);
    EXPECT_EQ(m_window->menuAction("redo")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(m_window->menuAction("importSource")->shortcut().isEmpty());

    // Crop and Rotate follow the workspace; the rest stay enabled.
    const std::tuple<bool, bool> rows[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    // The signal is emitted by hand, so the four combinations are reached without building a
    // selection for each. Crop and Rotate must move independently: {true, false} enables the first
    // and disables the second, while Split is unaffected by all four rows.
    for (const auto &[crop, rotate] : rows) {
        emit m_window->mainView()->editAvailabilityChanged(crop, rotate);
        EXPECT_EQ(m_window->menuAction("crop")->isEnabled(), crop);
        EXPECT_EQ(m_window->menuAction("rotate")->isEnabled(), rotate);
        EXPECT_TRUE(m_window->menuAction("split")->isEnabled());
    }

    // Split and Trim choose their tools.
    m_window->menuAction("split")->trigger();
    EXPECT_EQ(GeneralModel::shared().currentCursorType(), 4);
    EXPECT_EQ(m_window->mainView()->cursorTypeBtn()->property("picture"), "btn_msi_blade");
    m_window->menuAction("trim")->trigger();
    EXPECT_EQ(GeneralModel::shared().currentCursorType(), 2);
    EXPECT_EQ(m_window->mainView()->cursorTypeBtn()->property("picture"), "btn_msi_trim");

    // Help opens only an https page from the setting.
    EXPECT_FALSE(m_window->menuAction("help")->isEnabled());
    // With no page set, this trigger must open nothing. The proof comes at the end, where the list
    // of opened pages holds exactly one entry.
    m_window->menuAction("help")->trigger();
    platform::UserDefaults::standard().setObject(MainWindowController::kHelpPageKey, "https://help.example/quiblet");
    // Called directly, so the result depends on the setting as it is now and not on whether the
    // action was enabled earlier.
    m_window->menuHelpAction();
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl("https://help.example/quiblet")}));
}

// Runs one menu entry through three targets in turn: a focused text field, a focused keyframe
// panel, then the project. The steps build on each other, since the held source left by one
// decides what the next cut or paste does.
TEST_F(MainWindow, CutCopyAndPasteGoToTextPanelsOrTheProject)
{
    open();
    const auto sticker = addSticker(0, 5);
    project()->setCurrentTime(1);
    project()->setCurrentSource(sticker);
    annotations::AnnotationView *layer = m_window->mainView()->previewPane()->annotationView();
    // Time 1 lies inside the sticker's 0 to 5 s, so the preview layer must show one item for it.
    // This is the baseline for the check after the cut.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->items().size() == 1; }, 3000));
    // A widget gets keyboard focus only in an active window, and the focus waits below depend on
    // that.
    ASSERT_TRUE(quiblet::test::makeActive(m_window.get()));

    // A focused line edit copies its own text; the project is untouched.
    auto *field = new QLineEdit(QStringLiteral("hello"), m_window->centralWidget());
    field->show();
    field->setFocus();
    field->selectAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    // Emptied first, so that "hello" can only have come from this copy.
    QApplication::clipboard()->clear();
    m_window->menuAction("copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    m_window->menuAction("cut")->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    // The sticker is the current source all along, so an entry that went past the field to the
    // project would have filled the paste source here.
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);
    EXPECT_EQ(project()->annotationsAry().size(), 1u);
    // Deleted at once, so the field cannot take the focus again in the following steps.
    delete field;

    // A focused keyframe panel takes its own copy.
    sticker->parameter()->setPositionArray(
        {QVariantMap{{"time", 1.0}, {"point", QPointF(1, 2)}}, QVariantMap{{"time", 2.0}, {"point", QPointF(3, 4)}}});
    auto *panel = new KeyFramesPanel(m_window->centralWidget());
    // The sticker already has its two position keys when the panel receives it, so the rows have
    // something to copy.
    panel->setSource(sticker);
    panel->show();
    panel->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->hasFocus(); }, 2000));
    for (KeyFramesRowView *row : panel->rows()) row->setIsHighlight(true);
    m_window->menuAction("copy")->trigger();
    int copiedKeys = 0;
    // Adds up the keys over all copied rows. The position keys at 1.0 and 2.0 make 2; a row
    // without keys adds 0.
    for (const QVariant &row : panel->clipboard()) copiedKeys += int(row.toMap().value("keyFrames").toList().size());
    EXPECT_EQ(copiedKeys, 2);
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);
    delete panel;

    // Nothing focused: the project's current source.
    if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    m_window->menuAction("copy")->trigger();
    // Keeping this pointer keeps the first copy alive, so the second copy cannot land on the same
    // address and compare equal by chance.
    const auto firstCopy = GeneralModel::shared().pasteSource();
    ASSERT_TRUE(firstCopy);
    EXPECT_NE(firstCopy, sticker) << "a copy is held";
    m_window->menuAction("copy")->trigger();
    // A second copy replaces the held one, unlike a cut, which does nothing while a source is
    // held.
    EXPECT_NE(GeneralModel::shared().pasteSource(), firstCopy);
    m_window->menuAction("cut")->trigger();
    EXPECT_EQ(project()->annotationsAry().size(), 1u) << "cut waits while a source is held";

    // Pasting adds the held copy, taking the count from 1 to 2, and empties the paste source.
    // Without that the cut further down would be refused like the one above.
    m_window->mainView()->pasteSource();
    EXPECT_EQ(project()->annotationsAry().size(), 2u);
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);

    QStringList deletes;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kVideoSourcesVariation, [&](const platform::Notification &note) {
            const QVariantMap record = note.object.toMap();
            // Adding a source posts the same notification with another operation, so everything
            // but deletions is dropped.
            if (record.value(VideoDataManager::kVariationOperationKey) != VideoDataManager::kVariationDelete) return;
            // Records what was deleted, in order, so a wrong source, a second deletion or none at
            // all each give a different list.
            for (const QVariant &source : record.value(VideoDataManager::kVariationSourcesKey).toList())
                deletes << (source.value<std::shared_ptr<OVSource>>() == sticker ? "sticker" : "other");
        });
    // Selected again so the cut takes the original sticker, whatever the paste left as the current
    // source.
    project()->setCurrentSource(sticker);
    m_window->menuAction("cut")->trigger();
    EXPECT_EQ(deletes, QStringList{"sticker"});
    // A cut holds the very source it removed, while a copy holds a new object.
    EXPECT_EQ(GeneralModel::shared().pasteSource(), sticker);
    EXPECT_EQ(std::count(project()->annotationsAry().begin(), project()->annotationsAry().end(), sticker), 0);
    // Checked without a wait: the preview layer must have dropped the item by the time the menu
    // action returns.
    for (annotations::AnnotationItemView *item : layer->items()) EXPECT_NE(item->source(), sticker);

    // Delete posts "removeSource" with the current source, or with nothing.
    QList<QVariant> removals;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MainWindowController::kRemoveSourceNotification,
        [&](const platform::Notification &note) { removals << note.object; });
    // With no current source the notice still goes out, and its object is an invalid QVariant.
    project()->setCurrentSource(nullptr);
    m_window->menuAction("delete")->trigger();
    ASSERT_EQ(removals.size(), 1);
    EXPECT_FALSE(removals[0].isValid());
}

TEST_F(MainWindow, SaveShowsItsToastOnlyAfterAWrite)
{
    open();
    m_window->menuAction("saveDocument")->trigger();
    // The toast has no meta-object of its own: look for it by its class.
    auto toasts = [this] {
        QList<CustomAlertView *> found;
        // Direct children are enough, as the toast is placed on the central widget itself; a
        // deeper search would also reach widgets inside the workspace.
        for (QWidget *child : m_window->centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *toast = dynamic_cast<CustomAlertView *>(child)) found << toast;
        return found;
    };
    // No wait here either, so the toast must exist when the action returns.
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().first()->messageLayout().lines, QStringList{"Saved"});

    // A project whose folder became a plain file cannot be saved.
    ASSERT_TRUE(blockProjectFolder());
    // The action must return while the alert is still up, because the test looks for the alert and
    // answers it afterwards.
    m_window->menuAction("saveDocument")->trigger();
    ASSERT_TRUE(waitForAlert("The project could not be saved."));
    EXPECT_TRUE(answer("Ok"));
    // Still 1, the toast of the first save: the failed save must not add its own.
    EXPECT_EQ(toasts().size(), 1);
}

TEST_F(MainWindow, ExitAsksAndSavesBeforeQuitting)
{
    open();
    const QString file = project()->projectPath() + QStringLiteral("/quiblet.plist");
    ASSERT_TRUE(QFile::exists(file));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The file's whole content is kept, so that any write during the cancelled exit shows up, even
    // one that leaves the version alone.
    const QByteArray bytes = before.readAll();
    before.close();

    // The close button asks too.
    m_window->close();
    ASSERT_TRUE(waitForAlert("Are you sure you want to Exit this app?"));
    ASSERT_TRUE(answer("Cancel"));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // Cancelling has to refuse the close event as well; otherwise the window would be hidden
    // although the program goes on.
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_quits, 0);

    const QString oldVersion = plistValue(file, "modifiedVersion");
    // 1100 ms is longer than one whole second, so the next save is certain to fall into a later
    // one.
    QTest::qWait(1100); // versions count seconds
    m_window->menuAction("quit")->trigger();
    ASSERT_TRUE(waitForAlert("Are you sure you want to Exit this app?"));
    ASSERT_TRUE(answer("Exit"));
    // The quit callback only counts, which lets the test go on and read the file after the exit.
    EXPECT_EQ(m_quits, 1);
    const QString newVersion = plistValue(file, "modifiedVersion");
    // A failed read gives an empty string, which would also differ from the old version, so
    // emptiness is ruled out first.
    EXPECT_FALSE(newVersion.isEmpty());
    EXPECT_NE(newVersion, oldVersion);
}

// Leaving after a failed save would lose the changes, so the second alert must end with the window
// open and no quit recorded.
TEST_F(MainWindow, AnExitWhoseSaveFailsStaysOpen)
{
    open();
    ASSERT_TRUE(blockProjectFolder());
    m_window->menuAction("close")->trigger();
    ASSERT_TRUE(waitForAlert("Are you sure you want to Exit this app?"));
    ASSERT_TRUE(answer("Exit"));
    ASSERT_TRUE(waitForAlert("The project could not be saved."));
    EXPECT_TRUE(answer("Ok"));
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(MainWindow, TheCloudEntryOpensTheMemberWindowWhenSignedOut)
{
    RecordingMember member;
    shell::MemberWindowLink::install(&member);
    open();
    m_window->menuAction("orvoCloud")->trigger();
    // These checks use EXPECT, so a failure still reaches the uninstall below. An early return
    // would leave the link pointing at a destroyed local object.
    EXPECT_EQ(member.shown, 1);
    EXPECT_TRUE(alertText().isEmpty());
    shell::MemberWindowLink::install(nullptr);
}

TEST_F(MainWindow, Screenshot)
{
    open();
    addSticker(0, 5);
    project()->setCurrentTime(1);
    // Gives the preview time to load and paint the sticker before the picture is taken.
    QTest::qWait(300);
    const QImage shot = shelltest::saveShot(m_window.get(), QStringLiteral("main-window.png"));
    // The picture is measured in device pixels: a window of 1280 × 800 at a ratio of 2 gives 2560
    // × 1600.
    EXPECT_EQ(shot.size(), m_window->size() * m_window->devicePixelRatio());
    // The title strip is grey 58 and the menu bar sits above it.
    const QPoint strip = m_window->titleBarView()->mapTo(m_window.get(), QPoint(5, 20));
    EXPECT_TRUE(shelltest::near(shot.pixelColor(strip), QColor(58, 58, 58), 12)) << shot.pixelColor(strip).name().toStdString();
}
