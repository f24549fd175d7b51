/*
 * Drives the popover text entry and the static text item view with Qt key, mouse and scene events
 * and checks what they report back. The TextEntry fixture supplies a shown window, a source and a
 * recording owner; a test opens an entry, acts on it, ends it by input or by close(), then reads
 * the owner's lists and the edit flag in GeneralModel. Closing merely schedules the entry's
 * deletion, so tests that look past it flush the deferred deletes first. The TextItemView tests
 * use no fixture: they build views directly and reach them through notifications, undo notices or
 * a graphics scene.
 */
#include "app/annotations/textitem/AnnotationItemTextView.h"
#include "app/annotations/textitem/AnnotationItemTextViewDelegate.h"
#include "app/annotations/textitem/TextInputVC.h"
#include "app/annotations/textitem/TextInputVCDelegate.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/annotations-textitem/TextSourceFixture.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

using namespace annotations;

namespace {

// The item view's side of the entry: what it was told.
class EntryOwner : public QObject, public TextInputVCDelegate {
public:
    // Appends instead of overwriting, so a comparison with a one-element list proves both the text
    // and that it arrived exactly once.
    void inputFinishedWithAttributedString(const QString &text) override { finished.append(text); }
    void textInputChangeItemGestureType(quint64 type) override { gestures.append(type); }
    void textInputFinishEditing() override { ++finishedEditing; }
    QStringList finished;
    // Escape leaves a 0 here, while Ctrl+Return must leave the list empty; that is how the tests
    // tell the two endings apart.
    QList<quint64> gestures;
    int finishedEditing = 0;
};

class TextEntry : public testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(800, 600);
        // With the window 300 px from the screen's left edge and the item 400 px into it, about
        // 700 px are free on the left for the 270 px wide entry.
        m_window.move(300, 100);
        // A child of m_window, which deletes it; the fixture holds a plain pointer.
        m_area = new QWidget(&m_window);
        m_area->setGeometry(0, 0, 800, 600);
        m_window.show();
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_source = makeTextSource(QStringLiteral("old"), 0, QRectF(0, 0, 200, 50));
    }
    // Deferred deletion waits for control to return to an event loop, which a test body does not
    // do by itself. Sending the events by hand, with a null receiver for all objects, removes
    // closed entries before the next test begins.
    void TearDown() override
    {
        // Entries close themselves; wait for their deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens an entry for an item at (400, 200), 200 x 50, inside m_area. The owner is attached
    // after the popover is up, so nothing said while opening would be recorded. The returned
    // pointer dangles once the deferred delete has run; tests that flush while still holding it
    // keep it in a QPointer.
    TextInputVC *open(const QString &text)
    {
        TextInputVC *entry = TextInputVC::popoverTextInput(text, m_source, m_area, QRect(400, 200, 200, 50));
        entry->setDelegate(&m_owner, &m_owner);
        return entry;
    }

    QWidget m_window;
    QWidget *m_area = nullptr;
    std::shared_ptr<OVTextSource> m_source;
    EntryOwner m_owner;
};

TEST_F(TextEntry, OpensAsAFramelessToolBesideTheItemsLeftEdge)
{
    QPointer<TextInputVC> entry = open(QStringLiteral("old"));
    EXPECT_TRUE(GeneralModel::shared().isEditText());
    EXPECT_EQ(entry->size(), QSize(270, 420));
    EXPECT_TRUE(entry->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(entry->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The entry is a window of its own, so its position is in screen coordinates and the item's
    // edge has to be mapped to them. With the window at x = 300 the edge is at 700 and the entry
    // starts at 430, its right side touching the item.
    EXPECT_EQ(entry->pos().x() + 270, m_area->mapToGlobal(QPoint(400, 0)).x());
    EXPECT_EQ(entry->textView()->toPlainText(), QStringLiteral("old"));
    // isVisibleTo() asks whether the label would show if the entry did, so the answer does not
    // depend on the entry being on screen yet.
    EXPECT_FALSE(entry->placeholderLabel()->isVisibleTo(entry));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry));
    ASSERT_TRUE(entry->grab().save(screenshotFolder() + QStringLiteral("/text-entry.png")));
    entry->close();
    // Flag and report are both settled by the time close() returns, with no event loop in between.
    // Text that was not changed is reported as well.
    EXPECT_FALSE(GeneralModel::shared().isEditText());
    EXPECT_EQ(m_owner.finished, QStringList{QStringLiteral("old")});
}

TEST_F(TextEntry, ANewTextOpensEmptyUnderTheHintAndAnEmptiedOneGivesItBack)
{
    // The stock text of a new item is not loaded into the editor: the entry starts empty and shows
    // the hint label instead.
    TextInputVC *entry = open(TextInputVC::doubleClickText());
    EXPECT_TRUE(entry->textView()->toPlainText().isEmpty());
    EXPECT_TRUE(entry->placeholderLabel()->isVisibleTo(entry));
    EXPECT_EQ(entry->placeholderLabel()->text(), QStringLiteral("Click to Edit"));
    QTest::keyClicks(entry->textView(), QStringLiteral("ab"));
    EXPECT_FALSE(entry->placeholderLabel()->isVisibleTo(entry));
    QTest::keyClick(entry->textView(), Qt::Key_Backspace);
    QTest::keyClick(entry->textView(), Qt::Key_Backspace);
    EXPECT_TRUE(entry->placeholderLabel()->isVisibleTo(entry));
    entry->close();
    // The hint on screen and the text handed back differ: an entry left empty returns the stock
    // text, so the item does not end up blank.
    EXPECT_EQ(m_owner.finished, QStringList{QStringLiteral("Double Click to Edit")});
}

TEST_F(TextEntry, CtrlReturnAloneCommitsAndEndsEditing)
{
    QPointer<TextInputVC> entry = open(QStringLiteral("old"));
    entry->textView()->selectAll();
    QTest::keyClicks(entry->textView(), QStringLiteral("new"));
    // With another modifier it is an ordinary key of the entry.
    QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    // The QPointer is tested first because a wrongly closed entry might already be gone, and
    // isOpen() would then be called on null.
    ASSERT_TRUE(entry && entry->isOpen());
    EXPECT_TRUE(m_owner.gestures.isEmpty());
    EXPECT_EQ(m_owner.finishedEditing, 0);
    // Replaces whatever the two modified Returns left in the text, so the commit can be compared
    // with exactly "new".
    entry->textView()->selectAll();
    QTest::keyClicks(entry->textView(), QStringLiteral("new"));
    QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_owner.finished, QStringList{QStringLiteral("new")});
    // The item ends editing as Ctrl+Return does without an entry.
    EXPECT_EQ(m_owner.finishedEditing, 1);
    EXPECT_TRUE(m_owner.gestures.isEmpty());
    EXPECT_FALSE(GeneralModel::shared().isEditText());
    // Until this flush the closed entry still exists; afterwards the QPointer shows that it was
    // really deleted and not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entry.isNull());
}

// The rows show that Ctrl is matched exactly: Ctrl alone keeps the entry open, yet Ctrl+Shift
// closes it just as plain Escape and Alt+Escape do. A closing Escape reports the text the entry
// was opened with, "old", and gesture type 0.
TEST_F(TextEntry, EscapeThrowsTheTypingAwayButCtrlEscapeDoesNothing)
{
    struct Row {
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    for (const Row &row : {Row{Qt::NoModifier, true}, Row{Qt::ControlModifier, false},
                           Row{Qt::ControlModifier | Qt::ShiftModifier, true}, Row{Qt::AltModifier, true}}) {
        SCOPED_TRACE(int(row.modifiers));
        m_owner.finished.clear();
        m_owner.gestures.clear();
        QPointer<TextInputVC> entry = open(QStringLiteral("old"));
        QTest::keyClicks(entry->textView(), QStringLiteral(" typed"));
        QTest::keyClick(entry->textView(), Qt::Key_Escape, row.modifiers);
        // Still valid after a closing key, since the object lives until the flush at the end of
        // the loop body.
        EXPECT_EQ(entry->isOpen(), !row.closes);
        if (row.closes) {
            EXPECT_EQ(m_owner.finished, QStringList{QStringLiteral("old")});
            EXPECT_EQ(m_owner.gestures, QList<quint64>{0});
        } else {
            EXPECT_TRUE(m_owner.gestures.isEmpty());
            // The Ctrl row leaves its entry open, so it is closed here to let the next row start
            // without one. What this close reports is wiped by the clear() at the top of the loop.
            entry->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TextEntry, AClickElsewhereInTheWindowClosesItAClickInsideDoesNot)
{
    QPointer<TextInputVC> entry = open(QStringLiteral("old"));
    // A QPlainTextEdit receives its mouse events through its viewport, so the click goes there and
    // not to the editor widget.
    QTest::mouseClick(entry->textView()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(entry->isOpen());
    // (100, 100) lies outside the item's rectangle as well as outside the entry.
    QTest::mouseClick(m_area, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(entry->isOpen());
    EXPECT_EQ(m_owner.finished, QStringList{QStringLiteral("old")});
}

TEST_F(TextEntry, KeyHandlingNeverPilesUpOverManyEntries)
{
    // Three entries come and go first. If one left its key handling installed, the single
    // Ctrl+Return below would be reported more than once.
    for (int i = 0; i < 3; ++i)
        open(QStringLiteral("old"))->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Starts the count at the fourth entry, whatever the earlier closes reported.
    m_owner.finishedEditing = 0;
    TextInputVC *entry = open(QStringLiteral("old"));
    QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_owner.finishedEditing, 1);
}

TEST_F(TextEntry, TheEditingFlagNeverStaysOnWhenTheItemOrWindowGoes)
{
    // The item dies with its entry open: the entry tells no one and the flag
    // clears when it closes.
    auto owner = std::make_unique<EntryOwner>();
    TextInputVC *entry = TextInputVC::popoverTextInput(QStringLiteral("old"), m_source, m_area, QRect(0, 0, 10, 10));
    entry->setDelegate(owner.get(), owner.get());
    // From here the entry's delegate no longer exists. close() must notice that and skip the
    // report, but still clear the flag, which belongs to the whole program and not to the item.
    owner.reset();
    EXPECT_TRUE(GeneralModel::shared().isEditText());
    entry->close();
    EXPECT_FALSE(GeneralModel::shared().isEditText());

    // The window goes with the entry open.
    auto window = std::make_unique<QWidget>();
    window->show();
    // No delegate is attached and the returned pointer is dropped: the entry's life depends on the
    // window alone.
    TextInputVC::popoverTextInput(QStringLiteral("old"), m_source, window.get(), QRect(0, 0, 10, 10));
    EXPECT_TRUE(GeneralModel::shared().isEditText());
    // Nobody calls close() here, so clearing the flag has to work through the entry's destruction
    // together with its window.
    window.reset();
    EXPECT_FALSE(GeneralModel::shared().isEditText());
}

// The item view's side of the static text view.
struct TextViewOwner : AnnotationItemTextViewDelegate {
    void annotationItemTextViewBeginEdit(AnnotationItemTextView *, const SourcePtr &source) override
    {
        begun.push_back(source);
    }
    void annotationItemTextViewDidEdit(AnnotationItemTextView *, const SourcePtr &source) override
    {
        edited.push_back(source);
    }
    // Sources in the order they were reported; a size of 1 means one call and no repeat.
    std::vector<SourcePtr> begun;
    std::vector<SourcePtr> edited;
};

TEST(TextItemView, OnlyTheTextTheNoticeCarriesStartsEditing)
{
    QTemporaryDir folder;
    const auto project = std::make_shared<VideoDataManager>(folder.path());
    project->setScale(1);
    const auto first = makeTextSource(QStringLiteral("one"), 0, QRectF(0, 0, 200, 50));
    const auto second = makeTextSource(QStringLiteral("two"), 0, QRectF(0, 0, 200, 50));
    TextViewOwner firstOwner;
    TextViewOwner secondOwner;
    AnnotationItemTextView firstView(QRectF(0, 0, 200, 50), first, project);
    AnnotationItemTextView secondView(QRectF(0, 100, 200, 50), second, project);
    firstView.setDelegate(&firstOwner);
    secondView.setDelegate(&secondOwner);
    // QVariant remembers the exact type it was given, so the pointer is cast to the OVSource base
    // first. A shared_ptr to OVTextSource would be a different type to whoever unpacks it.
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("editTextNotification"), QVariant::fromValue(std::static_pointer_cast<OVSource>(second)));
    EXPECT_TRUE(firstOwner.begun.empty());
    ASSERT_EQ(secondOwner.begun.size(), 1u);
    EXPECT_EQ(secondOwner.begun.front(), second);
    // A notice without a source starts nothing.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("editTextNotification"));
    // The total is still the 1 from the first notice: 0 for the first view and 1 for the second.
    EXPECT_EQ(firstOwner.begun.size() + secondOwner.begun.size(), 1u);
}

TEST(TextItemView, ADoubleClickBeginsOrWhileEditingAsksAgain)
{
    QTemporaryDir folder;
    const auto project = std::make_shared<VideoDataManager>(folder.path());
    QGraphicsScene scene(0, 0, 400, 300);
    const auto source = makeTextSource(QStringLiteral("one"), 0, QRectF(0, 0, 200, 50));
    // The scene takes ownership in addItem() and deletes the view, hence no smart pointer.
    auto *view = new AnnotationItemTextView(QRectF(10, 10, 200, 50), source, project);
    scene.addItem(view);
    TextViewOwner owner;
    view->setDelegate(&owner);
    const auto doubleClick = [&] {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        // Sent straight to the scene, the event needs no QGraphicsView. The scene looks for the
        // item under this point, and (50, 30) is inside the frame that spans 10 to 210 across and
        // 10 to 60 down.
        event.setScenePos(QPointF(50, 30));
        event.setButton(Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        QCoreApplication::sendEvent(&scene, &event);
    };
    doubleClick();
    EXPECT_EQ(owner.begun.size(), 1u);
    // With editing on, the same double click goes to the other callback: begun stays at 1 and
    // edited becomes 1.
    view->setIsEdit(true);
    doubleClick();
    EXPECT_EQ(owner.begun.size(), 1u);
    EXPECT_EQ(owner.edited.size(), 1u);
}

TEST(TextItemView, UndoingATextShowsTheSourcesTextAgainAtTheSameSize)
{
    QTemporaryDir folder;
    const auto project = std::make_shared<VideoDataManager>(folder.path());
    const auto source = makeTextSource(QStringLiteral("before"), 0, QRectF(0, 0, 200, 50));
    const auto other = makeTextSource(QStringLiteral("other"), 0, QRectF(0, 0, 200, 50));
    AnnotationItemTextView view(QRectF(0, 0, 200, 50), source, project);
    view.setTextString(QStringLiteral("typed"));
    // Changing the source does not refresh the view by itself; "typed" stays until a matching
    // notice arrives. Key and source must both match: the next two notices each get one of them
    // wrong and are ignored.
    source->setText(QStringLiteral("after undo"));
    OVUndoManager::postNotice(QStringLiteral("text"), QVariant::fromValue(std::static_pointer_cast<OVSource>(other)));
    EXPECT_EQ(view.textString(), QStringLiteral("typed"));
    OVUndoManager::postNotice(QStringLiteral("tagName"), QVariant::fromValue(std::static_pointer_cast<OVSource>(source)));
    EXPECT_EQ(view.textString(), QStringLiteral("typed"));
    OVUndoManager::postNotice(QStringLiteral("text"), QVariant::fromValue(std::static_pointer_cast<OVSource>(source)));
    EXPECT_EQ(view.textString(), QStringLiteral("after undo"));
    // The frame is fixed by the rectangle given at construction, not by the length of the text.
    EXPECT_EQ(view.boundingRect(), QRectF(0, 0, 200, 50));
}

} // namespace
