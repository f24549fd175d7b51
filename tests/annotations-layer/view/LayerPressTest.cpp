// Presses on the layer: bare presses with the Text and Sketch tools add
// (placed at the click, reported once, made current), other presses go on
// to the preview below; the selected item keeps presses inside its shape
// even under another item; a selected track clip lets everything through;
// the layer's cursor follows the Sketch tool over the canvas.

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/annotations-layer/view/LayerFixture.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>

namespace quiblet::test {
namespace {

using annotations::AnnotationItemView;

// What reaches the preview: the presses its layer passed on.
class PreviewStandIn : public QWidget {
public:
    QStringList events;

protected:
    // Qt hands a mouse event that a child widget ignores on to its parent, so a press lands here
    // only when the layer, as a child, left it unaccepted.
    void mousePressEvent(QMouseEvent *event) override
    {
        // The button is kept as its Qt number: left is 1, right is 2 and middle is 4, so a middle
        // press is stored as "press 4".
        events << QStringLiteral("press %1").arg(int(event->button()));
    }
};

// Keeps the layer in another widget for one test.
struct Reparented {
    // Qt hides a widget when its parent changes, so the layer is shown again here. It sits at (0,
    // 0) so that its own coordinates are also the parent's.
    Reparented(QWidget &layer, QWidget &parent) : m_layer(layer)
    {
        layer.setParent(&parent);
        layer.move(0, 0);
        layer.show();
    }
    // A QWidget deletes its children when it is destroyed, so the layer has to leave before its
    // borrowed parent goes. Declare this object after the parent widget: locals are destroyed in
    // reverse order, which runs this first.
    ~Reparented() { m_layer.setParent(nullptr); }
    QWidget &m_layer;
};

class LayerPress : public LayerFixture {
protected:
    // The tool is state in the shared GeneralModel and not in the layer, so it can be changed
    // between two clicks of one test.
    void useTool(const char *tool) { GeneralModel::shared().setOpenAnnotationType(QString::fromLatin1(tool)); }
};

TEST_F(LayerPress, TextToolAddsDoubleClickToEditWithItsTopLeftAtTheClick)
{
    useTool("Text");
    auto shared = OVSourceParameter::init();
    shared->setTextFont(QFont(QStringLiteral("DejaVu Sans"), 30));
    // The shared record is the template for new texts and has to be in place before the click that
    // creates one.
    GeneralModel::shared().setSourceParameter(shared);
    showAt(1);
    click({240, 130});
    ASSERT_EQ(delegate().calls, QStringList{"add"});
    const auto text = std::dynamic_pointer_cast<OVTextSource>(delegate().added.front());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Double Click to Edit"));
    // The canvas is drawn at half scale, 40 pixels in and 30 down, so the click's x of 240 is (240
    // - 40) * 2 = 400 in the project.
    EXPECT_DOUBLE_EQ(text->baseFrame().x(), 400);
    // Project y runs upwards, so the top edge is y plus height: the click's y of 130 gives 1080 -
    // (130 - 30) * 2 = 880.
    EXPECT_DOUBLE_EQ(text->baseFrame().y() + text->baseFrame().height(), 880);
    EXPECT_GT(text->baseFrame().width(), 0);
    // The new text starts at the time the layer is showing, here 1 s.
    EXPECT_DOUBLE_EQ(text->startTime(), 1);
    EXPECT_EQ(text->parameter()->textFont().family(), QStringLiteral("DejaVu Sans")) << "a copy of the shared record";
    // Equal fonts alone would also pass if the text held the shared record itself, and then
    // editing this text would change the template. The addresses have to differ.
    EXPECT_NE(text->parameter(), shared.get());
    EXPECT_EQ(project().currentSource(), text);
    EXPECT_EQ(layer().currentItemView(), layer().itemOf(text));
    screenshot(QStringLiteral("text-added"));
    // GeneralModel is shared, so the test takes its record out again.
    GeneralModel::shared().setSourceParameter(nullptr);
}

TEST_F(LayerPress, TextToolWithoutASharedRecordKeepsTheTextsOwn)
{
    useTool("Text");
    GeneralModel::shared().setSourceParameter(nullptr);
    click({240, 130});
    ASSERT_EQ(delegate().added.size(), 1u);
    EXPECT_TRUE(delegate().added.front()->parameter());
}

TEST_F(LayerPress, TextToolAddsNothingWhileTheSelectedTextIsEdited)
{
    useTool("Text");
    click({240, 130});
    ASSERT_EQ(delegate().added.size(), 1u);
    // Each row sets the edit state of the current text, clicks, and gives the total number of
    // texts added so far, counting the one from before the loop.
    struct Row {
        bool edited;
        QPoint point;
        size_t added;
    };
    // A text just added is open for editing: a press elsewhere adds none.
    const Row rows[] = {{true, {700, 400}, 1}, {false, {700, 400}, 2}, {true, {300, 500}, 2}, {false, {300, 500}, 3}};
    for (const Row &row : rows) {
        // The item is looked up afresh for each row, because a press that adds a text makes the
        // new one current. Rows 1 and 2 work on the first text, rows 3 and 4 on the second, and
        // the totals run 1, 2, 2, 3.
        AnnotationItemView *item = layer().currentItemView();
        ASSERT_TRUE(item && item->textChildren());
        EXPECT_EQ(item->source(), delegate().added.back());
        // The state is forced both ways, since a new text opens for editing and the rows with
        // false need it closed.
        item->textChildren()->setIsEdit(row.edited);
        click(row.point);
        EXPECT_EQ(delegate().added.size(), row.added) << row.edited;
    }
}

TEST_F(LayerPress, SketchToolAddsAWholeCanvasSketchOrOnlyDeselectsAnEnabledOne)
{
    useTool("Sketch");
    showAt(2);
    click({20, 20}); // outside the canvas: the sketch covers it all anyway
    ASSERT_EQ(delegate().calls, QStringList{"add"});
    const auto sketch = std::dynamic_pointer_cast<OVImageSource>(delegate().added.front());
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->imageType(), OVImageSource::ImageSketch);
    // The frame is the full 1920 by 1080 canvas and owes nothing to the point clicked.
    EXPECT_EQ(sketch->baseFrame(), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(project().currentSource(), sketch);
    AnnotationItemView *item = layer().currentItemView();
    ASSERT_TRUE(item && item->annotationItemDrawView());
    // A new sketch is ready to draw on at once. The next press depends on this: with the canvas
    // enabled, it deselects instead of adding a second sketch.
    ASSERT_TRUE(item->annotationItemDrawView()->enabled());
    // A bare press (outside the sketch's box) with its canvas enabled.
    click({1020, 590});
    EXPECT_EQ(delegate().added.size(), 1u);
    EXPECT_FALSE(project().currentSource());
    screenshot(QStringLiteral("sketch-added"));
}

TEST_F(LayerPress, OtherPressesGoOnToThePreview)
{
    PreviewStandIn preview;
    preview.resize(1040, 600);
    // The layer becomes a child of the preview, which gives the presses it ignores somewhere to
    // go.
    Reparented inside(layer(), preview);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    struct Row {
        const char *name;
        const char *tool;
        Qt::MouseButton button;
        QString expected;
    };
    const Row rows[] = {
        {"left, no tool", "", Qt::LeftButton, QStringLiteral("press 1")},
        {"left, Hidden", "Hidden", Qt::LeftButton, QStringLiteral("press 1")},
        {"right, Text", "Text", Qt::RightButton, QStringLiteral("press 2")},
        {"middle, Sketch", "Sketch", Qt::MiddleButton, QStringLiteral("press 4")},
    };
    for (const Row &row : rows) {
        useTool(row.tool);
        // Emptied for each row, so the comparison below also shows that a click brings exactly one
        // press.
        preview.events.clear();
        click({500, 300}, row.button);
        EXPECT_EQ(preview.events, QStringList{row.expected}) << row.name;
    }
    // Checked once after all rows: neither the missing tool nor the other buttons with Text and
    // Sketch reached the delegate.
    EXPECT_TRUE(delegate().calls.isEmpty());
    // A wheel the layer leaves unaccepted goes on to its parent (Qt passes
    // on only wheels from the window system, so the flag is what is checked).
    QWheelEvent wheel(QPointF(500, 300), layer().viewport()->mapToGlobal(QPointF(500, 300)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A Qt event starts out accepted, so an unaccepted one afterwards means that the layer turned
    // it down.
    QCoreApplication::sendEvent(layer().viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(layer().mapToScene(QPoint(0, 0)), QPointF(0, 0)) << "the layer never scrolls";
}

TEST_F(LayerPress, TheSelectedItemKeepsPressesEvenUnderAnother)
{
    // The two frames share x 700 to 1000 and y 500 to 700 in project units. The point pressed,
    // (800, 600), is in the middle of that.
    const auto lower = picture(0, 10, QRectF(400, 300, 600, 400));
    const auto upper = picture(0, 10, QRectF(700, 500, 600, 400));
    addToProject(lower);
    addToProject(upper);
    showAt(1);
    // The overlap: project (800, 600) is layer (440, 270).
    const QPoint overlap(440, 270);
    // The grabber is read between press and release, because the release ends the grab. A child of
    // the item may be what grabs, so the result is its top-level item, which can be compared with
    // itemOf().
    auto grabberAfterPress = [&] {
        QTest::mousePress(layer().viewport(), Qt::LeftButton, {}, overlap);
        QGraphicsItem *grabber = layer().scene()->mouseGrabberItem();
        QTest::mouseRelease(layer().viewport(), Qt::LeftButton, {}, overlap);
        return grabber ? grabber->topLevelItem() : nullptr;
    };
    EXPECT_EQ(grabberAfterPress(), layer().itemOf(upper)) << "nothing selected: the upper one";
    project().setCurrentSource(lower);
    EXPECT_EQ(layer().itemOf(lower)->gestureType(), AnnotationItemView::Selected);
    EXPECT_EQ(layer().itemOf(upper)->gestureType(), AnnotationItemView::Idle);
    EXPECT_EQ(layer().currentItemView(), layer().itemOf(lower));
    EXPECT_EQ(grabberAfterPress(), layer().itemOf(lower)) << "the selected one, though under the other";
    // The selected item gets the press without being raised: selection must not change the drawing
    // order.
    EXPECT_LT(layer().itemOf(lower)->zValue(), layer().itemOf(upper)->zValue()) << "and it stays under";
}

TEST_F(LayerPress, ACtrlHeldItemTakesPressesAndDragsAnywhere)
{
    // With this tool a bare press would add a sketch, so the test also shows that the held key
    // takes precedence over the tool.
    useTool("Sketch");
    const auto held = picture(0, 10, QRectF(100, 100, 200, 200));
    addToProject(held);
    showAt(1);
    project().setCurrentSource(held);
    // The layer learns of the key from this notification, not from the modifiers on a mouse event,
    // so both are supplied in this test. Empty modifiers stand for the key being let go.
    auto ctrl = [](Qt::KeyboardModifiers modifiers) {
        platform::ShortcutEvent event;
        event.kind = platform::ShortcutEvent::ModifierChange;
        event.modifiers = modifiers;
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("pressShortcuts"),
                                                                       QVariant::fromValue(event));
    };
    ctrl(Qt::ControlModifier);
    ASSERT_TRUE(layer().itemOf(held)->isHodleCommand());
    EXPECT_EQ(layer().cursorName(), QStringLiteral("cur_move"));
    const QRectF before = held->baseFrame();
    // Far from the item: the press and the drag still move it.
    QTest::mousePress(layer().viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(700, 300));
    EXPECT_EQ(layer().scene()->mouseGrabberItem(), layer().itemOf(held));
    // The move is built by hand because it must carry the left button as held, which
    // QTest::mouseMove has no argument for. It goes 40 pixels right and 20 down, or 80 and 40
    // project units at half scale.
    QMouseEvent drag(QEvent::MouseMove, QPointF(740, 320), layer().viewport()->mapToGlobal(QPointF(740, 320)),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(layer().viewport(), &drag);
    QTest::mouseRelease(layer().viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(740, 320));
    EXPECT_FALSE(layer().scene()->mouseGrabberItem());
    EXPECT_TRUE(delegate().added.empty()) << "no sketch added";
    EXPECT_NE(held->baseFrame().topLeft(), before.topLeft()) << "the held item moved";
    ctrl({});
    EXPECT_FALSE(layer().itemOf(held)->isHodleCommand());
    EXPECT_EQ(layer().cursorName(), QString());
}

TEST_F(LayerPress, ASelectedTrackClipLetsEveryPressThrough)
{
    QWidget preview;
    preview.resize(1040, 600);
    // A sibling under the layer, owned by the preview, to be found when the layer is passed over.
    auto *below = new QWidget(&preview);
    below->resize(1040, 600);
    Reparented inside(layer(), preview);
    layer().raise();
    preview.show();
    const auto item = picture(0, 10);
    addToProject(item);
    showAt(1);
    // childAt() skips widgets that are transparent to the mouse, so it names the one a press would
    // reach. For the layer that is its viewport, since a graphics view takes its mouse input
    // there.
    EXPECT_EQ(preview.childAt(QPoint(500, 300)), layer().viewport());
    const auto clip = OVVideoSource::init();
    // The clip is only selected and never added to the project: the selection alone decides
    // whether the layer takes presses.
    project().setCurrentSource(clip);
    ASSERT_TRUE(clip->isTrackClip());
    EXPECT_EQ(preview.childAt(QPoint(500, 300)), below);
    // Selecting an annotation again gives the layer its presses back, so the change is not
    // one-way.
    project().setCurrentSource(item);
    EXPECT_EQ(preview.childAt(QPoint(500, 300)), layer().viewport());
}

TEST_F(LayerPress, TheCursorIsACrossOverTheCanvasWithTheSketchTool)
{
    struct Row {
        const char *tool;
        QPoint point;
        QString expected;
    };
    // The rows run in order and the cursor carries over. The canvas spans x 40 to 1000 and y 30 to
    // 570, so (1020, 590) is outside and clears the cross, while (45, 35) is just inside. The last
    // row keeps the cross from the row before it.
    const Row rows[] = {
        {"Sketch", {500, 300}, QStringLiteral("cur_cross")},
        {"Sketch", {1020, 590}, QString()},
        {"Text", {500, 300}, QString()},
        {"Sketch", {45, 35}, QStringLiteral("cur_cross")},
        {"Text", {500, 300}, QStringLiteral("cur_cross")}, // inside the canvas nothing changes
    };
    for (const Row &row : rows) {
        useTool(row.tool);
        QMouseEvent move(QEvent::MouseMove, QPointF(row.point), layer().viewport()->mapToGlobal(QPointF(row.point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layer().viewport(), &move);
        EXPECT_EQ(layer().cursorName(), row.expected) << row.tool << " " << row.point.x();
    }
    layer().annotationItemViewIsBeginMove(nullptr, true);
    EXPECT_EQ(layer().cursorName(), QStringLiteral("cur_move"));
    // The end of a move leaves no cursor name, rather than bringing back the cross that was there
    // before the move.
    layer().annotationItemViewIsBeginMove(nullptr, false);
    EXPECT_EQ(layer().cursorName(), QString());
}

} // namespace
} // namespace quiblet::test
