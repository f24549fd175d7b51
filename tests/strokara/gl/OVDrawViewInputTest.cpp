// The canvas view's input path: delegate order, the drop rule of short
// strokes, clicks, short moves, scaled coordinates, undo steps.

#include "tests/strokara/gl/OVDrawViewFixture.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPointingDevice>
#include <QtGui/QTabletEvent>
#include <QtWidgets/QApplication>

namespace strokara::test {
namespace {

using OVDrawViewInputTest = OVDrawViewFixture;

// Drives one mouse stroke from press to release and checks the whole record the delegate keeps of
// it. strokeCalls leaves out the moves and the undo marks, which are therefore counted and
// searched for on their own.
TEST_F(OVDrawViewInputTest, AStrokeSendsTheCallbacksInOrderAndLeavesOneUndoStep)
{
    view->setAutoMark(true);
    view->setRadius(6);
    mouseStroke(QPointF(10, 20), 8, QPointF(8, 6));
    EXPECT_EQ(delegate.strokeCalls(), (QStringList{"willBegin", "didBegin", "willEnd", "didEnd"}));
    EXPECT_EQ(delegate.calls.first(), QStringLiteral("willBegin 10,20"));
    // Each step of (8, 6) is 10 px long, well over the one-pixel limit, so no move is ignored and
    // both counts equal the eight moves sent.
    EXPECT_EQ(delegate.count("willMove"), 8);
    EXPECT_EQ(delegate.count("didMove"), 8);
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("undo:1")));
    // The end comes after the undo mark, with the final picture in place.
    EXPECT_LT(delegate.calls.indexOf(QStringLiteral("undo:1")), delegate.calls.indexOf(QRegularExpression("^didEnd.*")));
    EXPECT_TRUE(view->canUndo());
    // The automatic mark has already stored the stroke as a step, so nothing unmarked is left.
    EXPECT_FALSE(view->edited());
    const QByteArray painted = pixels();
    EXPECT_GT(paintedPixels(painted), 50);
    // QImage counts pictures of different formats as unequal, so both sides are brought to one
    // format before they are compared.
    EXPECT_EQ(delegate.pictureAtEnd.convertToFormat(QImage::Format_RGBA8888_Premultiplied),
              view->image().convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    // A fresh canvas paints in red.
    const QImage picture = view->image().convertToFormat(QImage::Format_RGBA8888);
    // Four steps of (8, 6) from (10, 20) end at (42, 44), so this pixel lies on the stroke's path.
    const QColor middle = picture.pixelColor(42, 44);
    EXPECT_GT(middle.alpha(), 0);
    EXPECT_GT(middle.red(), 200);
    EXPECT_EQ(middle.green(), 0);
    EXPECT_EQ(middle.blue(), 0);
}

// Under the rule, four moves are too few and five are enough; with the rule off, four moves stay.
// A dropped stroke must leave neither paint nor an undo step, yet still send its closing
// callbacks.
TEST_F(OVDrawViewInputTest, ShortStrokesAreDroppedOnlyUnderTheDropRule)
{
    struct Case {
        int moves;
        bool adjustCancelLine;
        bool kept;
    };
    for (const Case c : {Case{4, true, false}, Case{5, true, true}, Case{4, false, true}, Case{1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.moves << " moves, adjustCancelLine " << c.adjustCancelLine);
        // Each case needs a new canvas, because paint or an undo step left by a kept stroke would
        // make a later dropped one look kept.
        view = OVDrawView::create(QSizeF(kSide, kSide));
        delegate.calls.clear();
        view->setDelegate(&delegate);
        view->setAutoMark(true);
        view->setAdjustCancelLine(c.adjustCancelLine);
        view->setRadius(6);
        const QPointF last = mouseStroke(QPointF(10, 10), c.moves, QPointF(12, 12));
        EXPECT_EQ(delegate.strokeCalls(), (QStringList{"willBegin", "didBegin", "willEnd", "didEnd"}));
        EXPECT_EQ(view->canUndo(), c.kept);
        EXPECT_EQ(paintedPixels(pixels()) > 0, c.kept);
        if (!c.kept) {
            // A dropped stroke still reports the point where it really ended.
            EXPECT_TRUE(delegate.calls.contains(QStringLiteral("didEnd %1,%2").arg(last.x()).arg(last.y())));
        }
    }
}

TEST_F(OVDrawViewInputTest, AClickEndsItsStrokeWithoutDrawing)
{
    view->setAutoMark(true);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // The full list is compared, so a move callback or an undo mark sent by a click would fail
    // here as well.
    EXPECT_EQ(delegate.calls,
              (QStringList{"willBegin 30,40", "didBegin 30,40", "willEnd 30,40", "didEnd 30,40"}));
    EXPECT_EQ(paintedPixels(pixels()), 0);
    EXPECT_FALSE(view->canUndo());
    EXPECT_FALSE(view->lineMove());
    EXPECT_FALSE(view->digitPenMoving());
}

TEST_F(OVDrawViewInputTest, MovesUnderOneCanvasPixelAreCountedButIgnored)
{
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Removes the callbacks of the press, so that the counts below cover the moves alone.
    delegate.calls.clear();
    for (int i = 0; i < 3; ++i) QTest::mouseMove(view.get(), QPoint(20, 20));
    EXPECT_EQ(view->moveCount(), 3u);
    EXPECT_EQ(delegate.count("willMove"), 3);
    // willMove is sent before the distance is judged and didMove only for a move that is used, so
    // three moves on the spot give three of the first and none of the second.
    EXPECT_EQ(delegate.count("didMove"), 0);
    QTest::mouseMove(view.get(), QPoint(30, 20));
    EXPECT_EQ(delegate.count("didMove"), 1);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
}

// The widget is twice the canvas size, so view points are halved: (21, 11) becomes (10.5, 5.5) and
// is reported as 10,6, while (201, 101) becomes (100.5, 50.5) and is reported as 100,50. Ties go
// to the even number. willMove still carries the unscaled view point.
TEST_F(OVDrawViewInputTest, ScaledViewPointsBecomeCanvasPoints)
{
    view->resize(2 * kSide, 2 * kSide);
    view->drawingWithBeginPoint(QPointF(21, 11));
    view->drawingWithMoveToPoint(QPointF(201, 101));
    EXPECT_EQ(delegate.calls.at(1), QStringLiteral("didBegin 10,6"));
    EXPECT_EQ(delegate.calls.at(2), QStringLiteral("willMove 201,101"));
    EXPECT_EQ(delegate.calls.at(3), QStringLiteral("didMove 100,50"));
}

TEST_F(OVDrawViewInputTest, DirectStrokeOperationsDrawAndAWidgetWithoutDelegateWorks)
{
    // From here on every callback of the stroke has no receiver, and the stroke must still be
    // drawn.
    view->setDelegate(nullptr);
    view->setRenderColor(QColor(0, 0, 255));
    view->drawingWithBeginPoint(QPointF(10, 48), 0.8f, -1.0f);
    for (int x = 14; x <= 86; x += 4) view->drawingWithMoveToPoint(QPointF(x, 48), 0.8f, 0.5f);
    view->drawingWithEndPoint(QPointF(88, 48));
    const QImage picture = view->image().convertToFormat(QImage::Format_RGBA8888);
    // The moves fall on x = 46 and x = 50, so this pixel tests that the gap between two input
    // points is filled.
    const QColor middle = picture.pixelColor(48, 48);
    EXPECT_GT(middle.alpha(), 0);
    EXPECT_EQ(middle.red(), 0);
    EXPECT_GT(middle.blue(), 0);
    EXPECT_EQ(picture.pixelColor(48, 5).alpha(), 0);
}

// Two strokes that differ in path and colour give three distinct states: blank, first and second.
// The test walks back through them and forward again, comparing whole pictures byte by byte.
TEST_F(OVDrawViewInputTest, UndoAndRedoRestoreWholeSnapshotsExactly)
{
    view->setAutoMark(true);
    view->setRadius(8);
    mouseStroke(QPointF(10, 10), 8, QPointF(9, 4));
    const QByteArray first = pixels();
    view->setRenderColor(QColor(0, 128, 0));
    mouseStroke(QPointF(10, 80), 8, QPointF(9, -5));
    const QByteArray second = pixels();
    // If both pictures were equal, the comparisons after undo and redo would prove nothing.
    ASSERT_NE(first, second);
    delegate.calls.clear();

    ASSERT_TRUE(view->undo().has_value());
    EXPECT_EQ(pixels(), first);
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("redo:1")));
    ASSERT_TRUE(view->undo().has_value());
    EXPECT_EQ(paintedPixels(pixels()), 0);
    EXPECT_FALSE(view->canUndo());
    // With no step left, undo returns an empty optional.
    EXPECT_FALSE(view->undo().has_value());
    ASSERT_TRUE(view->redo().has_value());
    ASSERT_TRUE(view->redo().has_value());
    EXPECT_EQ(pixels(), second);
    EXPECT_FALSE(view->canRedo());
    EXPECT_FALSE(view->edited());
    // The restored picture is the committed background of the next stroke.
    mouseStroke(QPointF(90, 90), 6, QPointF(-2, -10));
    EXPECT_TRUE(view->canUndo());
    ASSERT_TRUE(view->undo().has_value());
    // Undoing the new stroke must lead back to the redone picture, not to an older state.
    EXPECT_EQ(pixels(), second);
}

TEST_F(OVDrawViewInputTest, TabletInputKeepsItsPressure)
{
    view->setRadius(16);
    view->setRadiusControl(LPControlParams{1, 0, 0});
    const auto tabletStroke = [this](qreal pressure, int y) {
        const QPointingDevice *device = QPointingDevice::primaryPointingDevice();
        const auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
            // The event lives on the stack, which is enough because sendEvent delivers it before
            // returning. The zeros are tilt, tangential pressure, rotation and height.
            QTabletEvent event(type, device, p, view->mapToGlobal(p), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                               Qt::LeftButton, buttons);
            QApplication::sendEvent(view.get(), &event);
            // QWidget's own tablet handler ignores the event, so acceptance shows that the view
            // handled it itself.
            EXPECT_TRUE(event.isAccepted());
        };
        send(QEvent::TabletPress, QPointF(10, y), Qt::LeftButton);
        for (int x = 16; x <= 86; x += 6) send(QEvent::TabletMove, QPointF(x, y), Qt::LeftButton);
        // On release the button state is the one after the event, hence no button.
        send(QEvent::TabletRelease, QPointF(86, y), Qt::NoButton);
    };
    tabletStroke(0.15, 24);
    const int light = paintedPixels(pixels());
    tabletStroke(1.0, 70);
    // The strokes run 46 px apart so that they do not overlap; only then does the difference give
    // the second stroke's own pixels.
    const int heavy = paintedPixels(pixels()) - light;
    EXPECT_GT(light, 0);
    // The hard stroke must cover more than one and a half times the light one: with 400 light
    // pixels, more than 600.
    EXPECT_GT(heavy, light + light / 2);
    EXPECT_EQ(delegate.count("didEnd"), 2);
    EXPECT_FALSE(view->digitPenMoving());
}

TEST_F(OVDrawViewInputTest, RecognitionTakesTheFreehandStrokeBack)
{
    view->setAutoMark(true);
    view->setEnableRecogition(true);
    view->setShapesMark(0); // no shape may replace it
    mouseStroke(QPointF(10, 10), 8, QPointF(9, 9));
    EXPECT_EQ(view->points().size(), 10); // begin, eight moves, end
    // Eight moves are too many for the drop rule, so it is recognition that removed the paint.
    EXPECT_EQ(paintedPixels(pixels()), 0);
    EXPECT_FALSE(view->canUndo());
    EXPECT_EQ(delegate.strokeCalls(), (QStringList{"willBegin", "didBegin", "willEnd", "didEnd"}));
}

// A mouse press arrives while a touch stroke is running. It must start nothing, and the touch
// stroke must go on to its end and paint.
TEST_F(OVDrawViewInputTest, TouchAndPointerStrokesExcludeEachOther)
{
    view->touchBegin(QPointF(10, 10), -1, -1);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(view->digitPenMoving());
    for (int x = 20; x <= 80; x += 10) view->touchMove(QPointF(x, 10), -1, -1);
    view->touchEnd(QPointF(80, 10), -1, -1);
    EXPECT_FALSE(view->normalMoing());
    EXPECT_GT(paintedPixels(pixels()), 0);
    // A second willBegin would mean that the press had opened a stroke of its own.
    EXPECT_EQ(delegate.count("willBegin"), 1);
}

TEST_F(OVDrawViewInputTest, TheSmudgeBrushDragsThePicture)
{
    view->setAutoMark(true);
    QImage halves(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    halves.fill(QColor(0, 0, 255));
    // Turns the left half yellow and leaves the right half blue, so that the red channel tells the
    // two apart.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide / 2; ++x) halves.setPixelColor(x, y, QColor(255, 255, 0));
    view->setImage(halves, QRectF(view->rect()));
    view->setBrushType(3);
    ASSERT_TRUE(view->isSmudgeType());
    view->setRadius(20);
    view->setMoistQuantity(1); // only picked-up paint, from the first dab on
    view->setSmudgeControl(false);
    const QByteArray before = pixels();
    mouseStroke(QPointF(20, 48), 10, QPointF(6, 0));
    const QByteArray after = pixels();
    EXPECT_NE(after, before);
    // Yellow is dragged into the blue half along the stroke, not elsewhere.
    const QImage picture = view->image().convertToFormat(QImage::Format_RGBA8888);
    // Pure blue has no red, so red at this point of the blue half must have been carried over by
    // the stroke.
    EXPECT_GT(picture.pixelColor(56, 48).red(), 60);
    EXPECT_GT(picture.pixelColor(30, 48).green(), 200); // the yellow side stays yellow
    // This pixel lies 42 px above the stroke and must keep its exact colour.
    EXPECT_EQ(picture.pixelColor(70, 6), QColor(0, 0, 255));
    ASSERT_TRUE(view->undo().has_value());
    EXPECT_EQ(pixels(), before);
}

// A mark stores a step only when something has changed since the last one. clear counts as a
// change even on a blank canvas and, with automatic marking on, stores its own step, so the
// explicit mark after it finds nothing new.
TEST_F(OVDrawViewInputTest, MarkWithoutDrawingAddsNoStep)
{
    view->setAutoMark(true);
    EXPECT_FALSE(view->markAction().has_value());
    view->clear();
    EXPECT_FALSE(view->edited());
    EXPECT_TRUE(view->canUndo());
    EXPECT_FALSE(view->markAction().has_value());
}

} // namespace
} // namespace strokara::test
