// The right-click menu of an annotation item, by entry id, and text editing
// through the text-view calls.

#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ToolMenuCell.h"
#include "app/shell/widgets/ToolMenuView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsView>
#include <QtTest/QTest>

using namespace annotations;
using namespace annotations::test;

namespace {

class AnnotationItemViewMenuTest : public AnnotationItemViewFixture {};

// Folds each row into one string, with " |" after a row that a separator follows. Joined by
// commas, a whole menu then compares as a single text that covers wording, order and separators at
// once.
QStringList titles(const std::vector<AnnotationMenuRow> &rows)
{
    QStringList out;
    for (const AnnotationMenuRow &row : rows)
        out << row.title + (row.separatorAfter ? QStringLiteral(" |") : QString());
    return out;
}

} // namespace

// Builds a new item for each table row, because the rows depend on three inputs: the kind, the
// source's key frame flag and the gesture type.
TEST_F(AnnotationItemViewMenuTest, RowsByKindAndState)
{
    struct MenuCase {
        AnnotationItemView::Kind kind;
        bool showsKeyFrames;
        qint32 gesture;
        const char *rows;
    };
    // The key frame flag swaps Show for Hide, and gesture 3 swaps Rotate for Move/Scale, so the
    // menu offers the state the item is not in. Edit and its separator come with the text kind
    // only; the picture and sketch rows start at the key frame entry.
    const MenuCase cases[] = {
        {AnnotationItemView::KindText, false, 1,
         "Edit |,Show Keyframe Animation,Rotate,Duration,Delete"},
        {AnnotationItemView::KindText, true, 3,
         "Edit |,Hide Keyframe Animation,Move/Scale,Duration,Delete"},
        {AnnotationItemView::KindPicture, false, 1, "Show Keyframe Animation,Rotate,Duration,Delete"},
        {AnnotationItemView::KindSketch, true, 3, "Hide Keyframe Animation,Move/Scale,Duration,Delete"},
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.rows);
        auto source = sourceOfKind(c.kind);
        source->setIsShowKeyFrames(c.showsKeyFrames);
        AnnotationItemView *item = makeItem(source, 0);
        item->setGestureType(c.gesture);
        EXPECT_EQ(titles(item->menuRows()).join(QLatin1Char(',')), QString::fromLatin1(c.rows));
        delete item;
    }
}

// The first three entries leave the gesture at 1 and only post a notification. Rotate and
// MoveScale change the gesture on the item itself, and Delete goes to the delegate.
TEST_F(AnnotationItemViewMenuTest, EntriesActByIdAndForwardTheTimelineOnes)
{
    struct ActionCase {
        AnnotationMenuEntry entry;
        qint32 gesture;
        const char *call;
        bool posted;
    };
    const ActionCase cases[] = {
        {AnnotationMenuEntry::ShowKeyFrames, 1, "", true},
        {AnnotationMenuEntry::HideKeyFrames, 1, "", true},
        {AnnotationMenuEntry::Duration, 1, "", true},
        {AnnotationMenuEntry::Rotate, 3, "", false},
        {AnnotationMenuEntry::MoveScale, 2, "", false},
        {AnnotationMenuEntry::Delete, 1, "delete", false},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(int(c.entry));
        // The posted names and their objects are read as parallel lists, the index found in one
        // being used in the other, so both must be emptied together.
        m_posted.clear();
        m_objects.clear();
        m_delegate.calls.clear();
        AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
        item->setGestureType(AnnotationItemBaseView::Selected);
        item->menuAction(c.entry);
        EXPECT_EQ(item->gestureType(), c.gesture);
        EXPECT_EQ(m_delegate.calls.join(QLatin1Char(',')), QString::fromLatin1(c.call));
        // An assertion that ends the test, because without the notification indexOf gives -1 and
        // the lookup in m_objects below would be out of range.
        ASSERT_EQ(m_posted.contains(QStringLiteral("willRightSeletedAnnotationNotification")), c.posted);
        if (c.posted) {
            const QVariantMap record = m_objects.at(m_posted.indexOf(QStringLiteral("willRightSeletedAnnotationNotification"))).toMap();
            // QVariantMap returns its keys in sorted order, so this comparison does not depend on
            // the order of insertion. It also fails on an extra key.
            EXPECT_EQ(record.keys(), (QStringList{QStringLiteral("menuItem"), QStringLiteral("source")}));
            EXPECT_EQ(record.value(QStringLiteral("source")).value<std::shared_ptr<OVSource>>(), item->source());
            EXPECT_EQ(record.value(QStringLiteral("menuItem")).toInt(), qint32(c.entry));
        }
        delete item;
    }
}

TEST_F(AnnotationItemViewMenuTest, RightClickShowsTheRowsAndAChoiceActs)
{
    QGraphicsView view(&m_scene);
    view.resize(1160, 640);
    view.show();
    // The click is aimed through the view's own mapping, so the window has to be on screen with
    // its final geometry first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    AnnotationItemView *item = makeItem(textSource(), 0);
    item->setGestureType(AnnotationItemBaseView::Selected);
    // Goes from item to scene to viewport coordinates. The click is sent to the viewport, since
    // that is the widget which receives the mouse events of a QGraphicsView.
    const QPoint inside = view.mapFromScene(item->mapToScene(item->boundingRect().center()));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, inside);
    ToolMenuView *menu = item->menuView();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isShowing());
    // Edit, the key frame entry, Rotate, Duration and Delete make five. The count must hold before
    // cells()[2] is read.
    ASSERT_EQ(menu->cells().size(), 5u);
    // "Rotate" is the third row of a text item.
    menu->selectCellIndex(2, true, menu->cells()[2]);
    EXPECT_EQ(item->gestureType(), AnnotationItemBaseView::Rotating);
    EXPECT_FALSE(menu->isShowing()) << "closes after one choice";
}

TEST_F(AnnotationItemViewMenuTest, DeleteChosenFromTheMenuMayDeleteTheItem)
{
    AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
    // QPointer turns null when the object is destroyed, so the test can ask about the item
    // afterwards without touching freed memory.
    QPointer<AnnotationItemView> guard(item);
    // The handler runs while menuAction of the same item is still on the stack. deleteLater puts
    // the destruction off until that call has returned.
    m_delegate.onDelete = [](AnnotationItemBaseView *view) { view->deleteLater(); };
    item->menuAction(AnnotationMenuEntry::Delete);
    // No event loop runs here, and deferred deletes are not carried out by themselves. Sending
    // them explicitly destroys the item before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// One item goes through the whole sequence, and each step relies on the state left by the one
// before: begin, reopen while open, finish with a short text, reopen on an emptied text, finish
// with a long one, end.
TEST_F(AnnotationItemViewMenuTest, TextEditingBeginReopenAndFinish)
{
    AnnotationItemView *item = makeItem(textSource(), 0);
    AnnotationItemTextChildren *text = item->textChildren();
    item->setGestureType(AnnotationItemBaseView::Selected);

    item->textBeginEdit();
    EXPECT_EQ(item->closesType(), 4u);
    EXPECT_TRUE(text->isEdit());
    EXPECT_TRUE(text->isEntryOpen());
    EXPECT_EQ(text->entryText(), QStringLiteral("Double Click to Edit"));
    EXPECT_EQ(m_posted.count(QStringLiteral("openSourcePancelNotification")), 1);
    EXPECT_EQ(m_objects.at(m_posted.indexOf(QStringLiteral("openSourcePancelNotification"))).value<std::shared_ptr<OVSource>>(),
              item->source());

    // Reopen with an entry open: nothing new.
    item->textDidEdit();
    EXPECT_EQ(text->entryText(), QStringLiteral("Double Click to Edit"));

    // Kept for two checks: the size must be the same after "Hi", and the height must still be the
    // same after the long text.
    const QRectF before = item->frameUp();
    item->inputFinished(QStringLiteral("Hi"));
    EXPECT_FALSE(text->isEntryOpen());
    EXPECT_EQ(text->textString(), QStringLiteral("Hi"));
    EXPECT_EQ(std::static_pointer_cast<OVTextSource>(item->source())->text(), QStringLiteral("Hi"));
    EXPECT_EQ(item->frameUp().size(), before.size()) << "a short text never shrinks the box";

    // Reopen: its own placeholder, no notification and no handle change.
    text->setTextString(QString());
    // Beginning the edit had set this to 4. Starting from 0 with an empty notification list makes
    // it visible if textDidEdit behaved like textBeginEdit.
    item->setClosesType(0);
    m_posted.clear();
    item->textDidEdit();
    EXPECT_TRUE(text->isEntryOpen());
    // Only the capitals tell the two texts apart: textBeginEdit opened the entry with "Double
    // Click to Edit", reopening on an emptied text gives "Double click to edit".
    EXPECT_EQ(text->entryText(), QStringLiteral("Double click to edit"));
    EXPECT_TRUE(m_posted.isEmpty());
    EXPECT_EQ(item->closesType(), 0u);

    // A long text grows the box to the text plus the 8-point insets.
    const QString longText(200, QLatin1Char('W'));
    item->inputFinished(longText);
    text->setTextString(longText);
    EXPECT_NEAR(item->frameUp().width(), text->textSize().width() + 16, 1.0);
    // Only the width follows the long text; the 200 letters stay on the height the box had before
    // the first finish.
    EXPECT_EQ(item->frameUp().height(), before.height());

    item->textEndEdit();
    EXPECT_EQ(item->closesType(), 0u);
    EXPECT_FALSE(text->isEdit());
}

TEST_F(AnnotationItemViewMenuTest, TextViewCallsReachTheDelegate)
{
    AnnotationItemView *item = makeItem(textSource(), 0);
    item->textAnimationDidSelect();
    item->textDidChangeAnnotation();
    item->textRefreshSize(QSizeF(300, 40));
    // The box adds 8 points on every side: 300 + 16 = 316 and 40 + 16 = 56. The base frame checked
    // next leaves these insets out and divides the bare text size by the scale: 300 / 0.5 = 600
    // and 40 / 0.5 = 80.
    EXPECT_EQ(item->frameUp().size(), QSizeF(316, 56));
    EXPECT_EQ(item->source()->baseFrame().size(), QSizeF(600, 80)) << "preview points / scale 0.5";
    item->textDidDeleted();
    // Four calls were made but three are recorded: a size refresh changes the item and its source
    // without telling the delegate.
    EXPECT_EQ(m_delegate.calls.join(QLatin1Char(',')), QStringLiteral("select,change,delete"));
}
