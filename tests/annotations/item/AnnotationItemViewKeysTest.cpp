// The shortcuts of an annotation item: key releases and modifier changes
// ("pressShortcuts"), for the current source only.

#include "tests/support/WindowFocus.h"
#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtTest/QTest>

using namespace annotations;
using namespace annotations::test;

namespace {

class AnnotationItemViewKeysTest : public AnnotationItemViewFixture {
protected:
    // A picture item that meets the conditions for shortcuts: its source is the current one and
    // its gesture is Selected. It does not have the scene's focus, which matters for Delete and
    // Backspace.
    AnnotationItemView *selectedPicture()
    {
        AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
        m_project->setCurrentSource(item->source());
        item->setGestureType(AnnotationItemBaseView::Selected);
        return item;
    }
};

} // namespace

// Sends one key to a fresh selected picture per row and checks four results together: the shift of
// the frame, the gesture, the delegate calls and the number of key frame notifications. Checking
// all of them in each row also catches side effects of keys that should do nothing.
TEST_F(AnnotationItemViewKeysTest, SelectedItemKeys)
{
    struct KeyCase {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected difference of the frame's origin, so up is positive: Shift+Left takes (200,
        // 100) to (190, 100), which is (-10, 0). Zero also means that no key frame notification is
        // expected.
        QPointF moved; // of the base frame, project pixels, y up
        // 1 is the selected state the item starts in; Ctrl+R is the row that leaves it.
        qint32 gesture;
        const char *call;
    };
    // Arrows move by 1 and with Shift by 10, while Ctrl with an arrow moves nothing. Escape tells
    // the delegate but leaves the gesture at 1, so the item does not deselect itself. Modifiers
    // count: R without Ctrl and Escape with Shift do nothing.
    const KeyCase cases[] = {
        {"left", Qt::Key_Left, {}, {-1, 0}, 1, ""},
        {"right", Qt::Key_Right, {}, {1, 0}, 1, ""},
        {"up", Qt::Key_Up, {}, {0, 1}, 1, ""},
        {"down", Qt::Key_Down, {}, {0, -1}, 1, ""},
        {"shift left", Qt::Key_Left, Qt::ShiftModifier, {-10, 0}, 1, ""},
        {"shift up", Qt::Key_Up, Qt::ShiftModifier, {0, 10}, 1, ""},
        {"shift down", Qt::Key_Down, Qt::ShiftModifier, {0, -10}, 1, ""},
        {"ctrl left", Qt::Key_Left, Qt::ControlModifier, {0, 0}, 1, ""},
        {"ctrl R", Qt::Key_R, Qt::ControlModifier, {0, 0}, 3, ""},
        {"R alone", Qt::Key_R, {}, {0, 0}, 1, ""},
        {"shift escape", Qt::Key_Escape, Qt::ShiftModifier, {0, 0}, 1, ""},
        {"escape", Qt::Key_Escape, {}, {0, 0}, 1, "deselect"},
        {"delete unfocused", Qt::Key_Delete, {}, {0, 0}, 1, ""},
        {"backspace unfocused", Qt::Key_Backspace, {}, {0, 0}, 1, ""},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists belong to the fixture and would otherwise carry the calls of the previous row
        // into this one.
        m_delegate.calls.clear();
        m_posted.clear();
        AnnotationItemView *item = selectedPicture();
        const QPointF before = item->source()->baseFrame().topLeft();
        postShortcut(c.key, c.modifiers);
        EXPECT_EQ(item->source()->baseFrame().topLeft() - before, c.moved);
        EXPECT_EQ(item->gestureType(), c.gesture);
        EXPECT_EQ(m_delegate.calls.join(QLatin1Char(',')), QString::fromLatin1(c.call));
        // A move reaches the source as one "Position" record.
        EXPECT_EQ(m_posted.count(QStringLiteral("KeyFrameChangeNotification")), c.moved.isNull() ? 0 : 1);
        // Removes the item before the next row, so that one item at a time receives the keys.
        delete item;
    }
}

// The way back from the rotating state by keyboard: Ctrl+T returns the item to Selected.
TEST_F(AnnotationItemViewKeysTest, CtrlTSelectsARotatingItem)
{
    AnnotationItemView *item = selectedPicture();
    item->setGestureType(AnnotationItemBaseView::Rotating);
    postShortcut(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(item->gestureType(), AnnotationItemBaseView::Selected);
}

// Breaks one condition at a time while the others hold, so each unchanged position points to a
// single guard.
TEST_F(AnnotationItemViewKeysTest, NothingUnlessCurrentSelectedAndNoEntryOpen)
{
    AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
    item->setGestureType(AnnotationItemBaseView::Selected);
    const QPointF start = item->source()->baseFrame().topLeft();

    // The item is still Selected here; what it lacks is being the current source.
    m_project->setCurrentSource(nullptr);
    postShortcut(Qt::Key_Left, {});
    EXPECT_EQ(item->source()->baseFrame().topLeft(), start) << "not the current source";

    m_project->setCurrentSource(item->source());
    item->setGestureType(AnnotationItemBaseView::Idle);
    postShortcut(Qt::Key_Left, {});
    EXPECT_EQ(item->source()->baseFrame().topLeft(), start) << "idle";

    AnnotationItemView *text = makeItem(textSource(), 0);
    m_project->setCurrentSource(text->source());
    text->setGestureType(AnnotationItemBaseView::Selected);
    // The text item is current and selected, so the open entry is the one thing that can hold the
    // arrow back.
    text->textChildren()->openEntry(QString(), QString());
    const QPointF textStart = text->source()->baseFrame().topLeft();
    postShortcut(Qt::Key_Left, {});
    EXPECT_EQ(text->source()->baseFrame().topLeft(), textStart) << "entry open";
    text->textChildren()->closeEntry();
    // The same key works once the entry is closed, (200, 100) to (199, 100), which shows that the
    // entry blocked it before.
    postShortcut(Qt::Key_Left, {});
    EXPECT_EQ(text->source()->baseFrame().topLeft(), textStart - QPointF(1, 0));
}

// Uses a real window, because keyboard focus has to move between a text field and the scene's
// view. Qt gives focus to a widget in the active window, hence the assertion on makeActive.
TEST_F(AnnotationItemViewKeysTest, DeleteOnlyWithTheItemFocusedAndNotWhileTextHasFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *view = new QGraphicsView(&m_scene, &window);
    layout->addWidget(field);
    layout->addWidget(view);
    ASSERT_TRUE(quiblet::test::makeActive(&window));

    AnnotationItemView *item = selectedPicture();
    view->setFocus();
    item->setFocus();
    // Without this the later checks could pass merely because the item never had the focus.
    ASSERT_EQ(m_scene.focusItem(), item);

    field->setFocus();
    // Lets pending focus events arrive before the key is posted.
    QCoreApplication::processEvents();
    postShortcut(Qt::Key_Delete, {});
    const QPointF start = item->source()->baseFrame().topLeft();
    // A focused text field blocks the arrows too, not just Delete.
    postShortcut(Qt::Key_Left, {});
    EXPECT_TRUE(m_delegate.calls.isEmpty()) << "a text field has the focus";
    EXPECT_EQ(item->source()->baseFrame().topLeft(), start);

    view->setFocus();
    item->setFocus();
    QCoreApplication::processEvents();
    postShortcut(Qt::Key_Backspace, {});
    // Exactly one call: Backspace acts like Delete, and the earlier Delete left nothing behind.
    // The delegate merely records the request, so the item still exists.
    EXPECT_EQ(m_delegate.calls, QStringList{QStringLiteral("delete")});
}

// Holding Ctrl suspends drawing or text editing so that the item can be moved, and letting go
// restores the canvas. The first half runs this on a sketch, the second on a text that leaves the
// hold through Ctrl+Return.
TEST_F(AnnotationItemViewKeysTest, CtrlHoldUnderTextAndSketch)
{
    GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Sketch"));
    AnnotationItemView *sketch = makeItem(pictureSource(OVImageSource::ImageSketch), 1);
    m_project->setCurrentSource(sketch->source());
    ASSERT_TRUE(sketch->annotationItemDrawView()->enabled());
    const QPointF start = sketch->source()->baseFrame().topLeft();

    // The hold starts from a modifier change that carries Ctrl, not from a key release.
    postShortcut(Qt::Key_Control, Qt::ControlModifier, platform::ShortcutEvent::ModifierChange);
    EXPECT_TRUE(sketch->isHodleCommand());
    EXPECT_FALSE(sketch->annotationItemDrawView()->enabled());
    EXPECT_EQ(sketch->closesType(), 2u) << "set after the canvas reported 0";
    // During the hold an arrow is one more Ctrl event: no move.
    postShortcut(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(sketch->source()->baseFrame().topLeft(), start);
    postShortcut(Qt::Key_Control, {}, platform::ShortcutEvent::ModifierChange);
    EXPECT_FALSE(sketch->isHodleCommand());
    EXPECT_TRUE(sketch->annotationItemDrawView()->enabled());
    // Under these tools a plain arrow only ends a hold.
    postShortcut(Qt::Key_Left, {});
    EXPECT_EQ(sketch->source()->baseFrame().topLeft(), start);
    // One call for each of the four events: the hold and the arrow with Ctrl tell yes, the end of
    // the hold and the plain arrow tell no.
    EXPECT_EQ(m_delegate.calls.join(QLatin1Char(',')), QStringLiteral("move:yes,move:yes,move:no,move:no"));

    m_delegate.calls.clear();
    GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Text"));
    AnnotationItemView *text = makeItem(textSource(), 1);
    m_project->setCurrentSource(text->source());
    text->setGestureType(AnnotationItemBaseView::Selected);
    // Editing is switched on first, so that the hold has something to turn off.
    text->textChildren()->setIsEdit(true);
    postShortcut(Qt::Key_Control, Qt::ControlModifier, platform::ShortcutEvent::ModifierChange);
    EXPECT_TRUE(text->isHodleCommand());
    EXPECT_FALSE(text->textChildren()->isEdit());
    EXPECT_EQ(text->closesType(), 4u);

    // Ctrl+Return ends the editing of a text: deselected, no current source.
    postShortcut(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(text->isHodleCommand());
    EXPECT_EQ(text->gestureType(), AnnotationItemBaseView::Idle);
    EXPECT_EQ(m_project->currentSource(), nullptr);
    // Ctrl+Return also ends the hold, which gives the single move:no without a modifier change.
    EXPECT_EQ(m_delegate.calls.join(QLatin1Char(',')), QStringLiteral("move:yes,move:no"));
}

// A sketch made in context 1 starts selected with its canvas on, so the test sets no gesture.
// Escape turns the canvas off and tells the delegate.
TEST_F(AnnotationItemViewKeysTest, EscapeOnASketchStopsItsCanvas)
{
    AnnotationItemView *sketch = makeItem(pictureSource(OVImageSource::ImageSketch), 1);
    m_project->setCurrentSource(sketch->source());
    postShortcut(Qt::Key_Escape, {});
    EXPECT_FALSE(sketch->annotationItemDrawView()->enabled());
    EXPECT_EQ(m_delegate.calls, QStringList{QStringLiteral("deselect")});
}

// The item must not touch its own members after the deselect call returns, since the delegate may
// have destroyed it by then. The two rounds cover deferred and immediate deletion.
TEST_F(AnnotationItemViewKeysTest, ADelegateMayDeleteTheItemInsideItsCall)
{
    for (bool later : {true, false}) {
        SCOPED_TRACE(later ? "deleteLater" : "delete");
        AnnotationItemView *item = selectedPicture();
        // Turns null when the item is destroyed, so the test can ask about it without using a
        // dangling pointer.
        QPointer<AnnotationItemView> guard(item);
        m_delegate.onDeselect = [later](AnnotationItemBaseView *view) {
            if (later)
                view->deleteLater();
            else
                delete view;
        };
        postShortcut(Qt::Key_Escape, {});
        // No event loop runs here, so a deleteLater takes effect through this call. After a direct
        // delete it has nothing left to do for the item.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        // The deleted item no longer listens.
        postShortcut(Qt::Key_Escape, {});
        // Still 1 after two Escapes: the second reached no item.
        EXPECT_EQ(m_delegate.calls.count(QStringLiteral("deselect")), 1);
        m_delegate.calls.clear();
        // The delegate is shared by both rounds, so its hook and its list are reset.
        m_delegate.onDeselect = nullptr;
    }
}
