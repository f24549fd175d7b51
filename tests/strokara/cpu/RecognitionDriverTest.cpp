// The recognition driver, its stroke memory and the canvas side of
// recognition (mask, scale, outlines), with a stand-in for the canvas.

#include "platform/foundation/NotificationCenter.h"
#include "strokara/recognize/CanvasRecognition.h"
#include "strokara/recognize/ShapeDrawingTarget.h"
#include "strokara/recognize/StrokeMemory.h"
#include "strokara/recognize/Unitily.h"
#include "tests/strokara/cpu/RecognitionStrokes.h"

#include <gtest/gtest.h>

#include <QtCore/QPointF>

#include <cmath>
#include <numbers>

using namespace recognitiontest;
using strokara::CanvasRecognition;
using strokara::ShapeOutline;
using strokara::StrokeMemory;
using strokara::Unitily;

namespace {

// The recogniser takes its stroke as a list of QPointF variants, so the float points are boxed one
// by one in drawing order.
QVariantList values(const Points &points)
{
    QVariantList list;
    for (const RecognitionPoint &p : points)
        list.append(QVariant::fromValue(QPointF(p.x, p.y)));
    return list;
}

// Owns one recognition result and releases its shape memory on leaving scope, even when an ASSERT
// returns early. Copying is disabled because two owners would release the same memory twice.
struct Recognised {
    RecognitionResult result;
    explicit Recognised(const Points &stroke) : result(Unitily::recogniseWithPoints(values(stroke))) {}
    ~Recognised() { strokara::releaseShapeMemory(result); }
    Recognised(const Recognised &) = delete;
    Recognised &operator=(const Recognised &) = delete;
};

Points circleStroke() { return ellipse(300, 300, 80, 80, 60, 0.1); }
// The sides lean by 4 units over 200, about 1.1 degrees, which is near enough to level for the
// result to be straightened.
Points rectangleStroke()
{
    return polygon({pt(100, 100), pt(300, 104), pt(298, 204), pt(98, 200)}, 5.0, 10.0);
}
Points shaftStroke() { return polyline({pt(100, 300), pt(400, 310)}, 5.0); }
// Starts at (404, 312), about 4.5 units from the shaft's end at (400, 310), and runs 60 units back
// at 135 degrees to about (361.6, 354.4). On its own it is just a line.
Points headStroke()
{
    const double a = 135.0 * std::numbers::pi / 180.0;
    return polyline({pt(404, 312), pt(404 + 60 * std::cos(a), 312 + 60 * std::sin(a))}, 5.0);
}
Points scribble(int k) { return polyline({pt(10 + k, 10), pt(30 + k, 60), pt(50 + k, 10)}, 3.0); }

// StrokeMemory::current() is shared by the whole process and earlier strokes influence later
// results. Resetting before and after each test makes slot numbers start at 0.
class RecognitionDriver : public ::testing::Test {
protected:
    void SetUp() override { StrokeMemory::current().reset(); }
    void TearDown() override { StrokeMemory::current().reset(); }
};

// A canvas stand-in that paints by recording the outline.
class RecordingCanvas : public strokara::ShapeDrawingTarget {
public:
    // Keeps a reference, so the recognition object must outlive the canvas.
    explicit RecordingCanvas(const CanvasRecognition &recognition) : m_recognition(recognition) {}
    // Records the call and the code even when the mask refuses the shape, so tests can tell
    // "recognised but not drawn" from "never asked". The return value says whether there was an
    // outline to paint.
    bool drawShape(const RecognitionResult &shape) override
    {
        ++calls;
        lastCode = shape.type;
        outline = m_recognition.outlineForShape(shape);
        return outline.kind != ShapeOutline::Kind::None;
    }
    int calls = 0;
    int32_t lastCode = -1;
    ShapeOutline outline;

private:
    const CanvasRecognition &m_recognition;
};

} // namespace

TEST(RecognitionHistory, SaveResultCodes)
{
    // The array is indexed by shape code: 0 gives 8, 8 gives 9, and 9 to 11 give -1, as does a
    // negative code.
    const int32_t expected[] = {8, 1, 2, 3, 4, 5, 6, 7, 9, -1, -1, -1};
    for (int32_t code = 0; code <= 11; ++code)
        EXPECT_EQ(SaveResult(strokara::makeRecognitionResult(code)), expected[code]) << code;
    EXPECT_EQ(SaveResult(strokara::makeRecognitionResult(-3)), -1);
}

// The five strokes fill slots 0 to 4 of the shared memory in this order, and the history check at
// the end relies on it. Each block releases its result before the next stroke starts.
TEST_F(RecognitionDriver, StrokesGiveTheirShapes)
{
    {
        Recognised circle(circleStroke());
        EXPECT_EQ(circle.result.type, RecognitionShapeCircle);
    }
    {
        // Rectangles come back axis-aligned when a side is near level.
        Recognised rect(rectangleStroke());
        ASSERT_EQ(rect.result.type, RecognitionShapeRectangle);
        const RecognitionPoint *p = rect.result.output.rectangle.points;
        for (int k = 0; k < 4; ++k) {
            // The remainder pairs the last corner with the first, so the closing side is checked
            // too. Exact equality works because straightening gives both ends of a side the same
            // coordinate.
            const RecognitionPoint a = p[k], b = p[(k + 1) % 4];
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << k;
        }
    }
    {
        Recognised para(polygon({pt(100, 100), pt(300, 100), pt(360, 200), pt(160, 200)}, 5.0, 10.0));
        EXPECT_EQ(para.result.type, RecognitionShapeParallelogram);
    }
    {
        Recognised ell(polyline({pt(100, 100), pt(200, 100), pt(200, 200)}, 4.0));
        ASSERT_EQ(ell.result.type, RecognitionShapeFoldLine);
        // The count includes both ends: start, corner and end.
        EXPECT_EQ(ell.result.output.curve.count, 3);
    }
    {
        Recognised line(polyline({pt(0, 0), pt(400, 90)}, 4.0));
        EXPECT_EQ(line.result.type, RecognitionShapeLine);
    }
    const StrokeMemory &memory = StrokeMemory::current();
    EXPECT_EQ(memory.numberInput, 5);
    const int32_t history[] = {3, 2, -1, 6, 8}; // a parallelogram has no history code
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(memory.result[k], history[k]) << k;
    // A fold line's array belongs to the caller, not to the memory.
    EXPECT_EQ(memory.shapeResult[3].output.curve.points, nullptr);
}

TEST_F(RecognitionDriver, SecondStrokeCompletesAnArrow)
{
    // The shaft has to be the stroke directly before the head, since the head becomes an arrow by
    // joining with the line in the previous slot.
    Recognised shaft(shaftStroke());
    ASSERT_EQ(shaft.result.type, RecognitionShapeLine);
    Recognised head(headStroke());
    ASSERT_EQ(head.result.type, RecognitionShapeArrow);
    const RecognitionArrow &arrow = head.result.output.arrow;
    // The tip is the shaft's end at (400, 310). A tolerance of 1 rules out the head's own start at
    // (404, 312).
    EXPECT_NEAR(arrow.tip.x, 400, 1);
    EXPECT_NEAR(arrow.tip.y, 310, 1);
    EXPECT_NEAR(arrow.start.x, 100, 1);
    EXPECT_EQ(StrokeMemory::current().result[1], 9);
}

TEST_F(RecognitionDriver, MemoryWrapsAfterTenStrokes)
{
    // Nine strokes take slots 0 to 8, leaving just the last slot for the shaft.
    for (int k = 0; k < 9; ++k) {
        Recognised r(scribble(k));
    }
    Recognised shaft(shaftStroke()); // slot 9
    ASSERT_EQ(shaft.result.type, RecognitionShapeLine);
    // Filling slot 9 returns the counter to 0 and empties the saved points of every slot, so
    // nothing of the shaft is left for the next stroke to join.
    EXPECT_EQ(StrokeMemory::current().numberInput, 0);
    for (const auto &stroke : StrokeMemory::current().pointsSave)
        EXPECT_TRUE(stroke.empty());
    // The head lands in slot 0, which has no predecessor.
    Recognised head(headStroke());
    EXPECT_EQ(head.result.type, RecognitionShapeLine);
    EXPECT_EQ(StrokeMemory::current().numberInput, 1);
}

TEST_F(RecognitionDriver, LevelLinesAreStoredStraightAfterTheFirstSlot)
{
    // The y values wander between 99 and 104 around a level line, and the last point, at 102,
    // differs from the first, at 100. That difference shows whether the end was snapped.
    const Points wobbly = {pt(100, 100), pt(160, 103), pt(220, 99), pt(280, 104), pt(340, 102)};
    {
        Recognised first(wobbly); // slot 0: raw points, ends not snapped
        ASSERT_EQ(first.result.type, RecognitionShapeLine);
        EXPECT_FLOAT_EQ(first.result.output.line.end.y, 102);
    }
    const std::vector<RecognitionPoint> raw = StrokeMemory::current().pointsSave[0];
    EXPECT_TRUE(std::any_of(raw.begin(), raw.end(), [](RecognitionPoint p) { return p.y != 100; }));

    Recognised second(wobbly); // slot 1
    ASSERT_EQ(second.result.type, RecognitionShapeLine);
    // From the second slot on, a nearly level line takes the y of its first point, so the end
    // moves from 102 to 100.
    EXPECT_FLOAT_EQ(second.result.output.line.end.y, 100);
    const std::vector<RecognitionPoint> &stored = StrokeMemory::current().pointsSave[1];
    // At least four points are required, which also keeps the divisor below above zero.
    ASSERT_GE(stored.size(), 4u);
    // Stored points are spread evenly between the ends: n points leave n - 1 gaps over 240 units,
    // so five points would lie 60 apart.
    const double step = (340.0 - 100.0) / double(stored.size() - 1);
    for (size_t j = 0; j < stored.size(); ++j) {
        EXPECT_FLOAT_EQ(stored[j].y, 100);
        EXPECT_NEAR(stored[j].x, 100 + j * step, 1e-3);
    }
}

TEST_F(RecognitionDriver, EmptyStrokeLeavesTheMemoryAlone)
{
    // An empty stroke takes no slot, so it cannot come between a shaft and its head.
    const RecognitionResult r = Unitily::recogniseWithPoints({});
    EXPECT_EQ(r.type, RecognitionShapeNone);
    EXPECT_EQ(StrokeMemory::current().numberInput, 0);
}

TEST_F(RecognitionDriver, PostShapeNotifiesWithThePoints)
{
    int received = 0;
    QVariantList points;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The lambda captures local variables by reference, so the observer must be removed before
    // this function returns.
    center.addObserver(this, QStringLiteral("NeedDrawShapeNotification"),
                       [&](const platform::Notification &n) {
                           ++received;
                           EXPECT_FALSE(n.object.isValid());
                           points = n.userInfo.value(QStringLiteral("ShapePoints")).toList();
                       });
    const RecognitionPoint shape[] = {{1, 2}, {3, 4.5f}};
    PostShape(shape, 2);
    // Removal comes before the ASSERTs, since a failing one would return with the observer still
    // registered. Checking the count straight away also requires the notification to be delivered
    // synchronously.
    center.removeObserver(this);
    ASSERT_EQ(received, 1);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[1].toPointF(), QPointF(3, 4.5));
}

TEST_F(RecognitionDriver, CanvasSideMaskAndScale)
{
    CanvasRecognition recognition;
    EXPECT_FALSE(recognition.enableRecogition());
    // 0x31F sets bits 0 to 4, 8 and 9, leaving 5, 6 and 7 clear.
    EXPECT_EQ(recognition.shapesMark(), 0x31Fu);
    recognition.setEnableRecogition(true);
    recognition.setRecogPointScale(2.0f);
    recognition.setRecogPointScale(0.0f); // ignored
    EXPECT_EQ(recognition.recogPointScale(), 2.0f);
    RecordingCanvas canvas(recognition);

    // Runs one stroke in the required order: begin, append each point, finish. Points are doubled
    // here and divided by the scale of 2 on the way in, so the recogniser sees the original
    // coordinates.
    auto drawStroke = [&](const Points &stroke) {
        recognition.beginStroke();
        for (const RecognitionPoint &p : stroke)
            recognition.appendPoint(QPointF(p.x * 2.0, p.y * 2.0));
        return recognition.finishStroke(canvas);
    };

    // A rough circle becomes a circle in canvas pixels, unrotated.
    EXPECT_TRUE(drawStroke(circleStroke()));
    EXPECT_EQ(canvas.lastCode, RecognitionShapeCircle);
    ASSERT_EQ(canvas.outline.kind, ShapeOutline::Kind::Ellipse);
    // The centre returns to canvas pixels as 300 x 2 = 600.
    EXPECT_NEAR(canvas.outline.center.x(), 600, 8);
    // The outline's width is half the full extent: a radius of 80 at scale 2 gives 160.
    EXPECT_NEAR(canvas.outline.width, 160, 6);
    EXPECT_EQ(canvas.outline.width, canvas.outline.height);
    EXPECT_EQ(canvas.outline.radian, 0.0);

    // Rounding halves to even on the way into recognition space.
    recognition.beginStroke();
    // 5 / 2 = 2.5 rounds to 2 and 7 / 2 = 3.5 rounds to 4, whereas rounding halves up would give 3
    // for the first.
    recognition.appendPoint(QPointF(5.0, 7.0));
    EXPECT_EQ(recognition.points().first().toPointF(), QPointF(2, 4));

    // Fold lines and quadrilaterals are off in the default mask.
    const Points ell = polyline({pt(100, 100), pt(200, 100), pt(200, 200)}, 4.0);
    EXPECT_FALSE(drawStroke(ell));
    // The canvas was still asked, so the refusal comes from the mask when the outline is built and
    // not from the recogniser.
    EXPECT_EQ(canvas.lastCode, RecognitionShapeFoldLine);
    // 0x3FF sets bits 0 to 9, which adds bit 5 for fold lines.
    recognition.setShapesMark(0x3FF);
    EXPECT_TRUE(drawStroke(ell));
    EXPECT_EQ(canvas.outline.lineType, ShapeOutline::Open);
    EXPECT_EQ(canvas.outline.points.size(), 3);
    // The stroke's start (100, 100) is scaled by 2 on the way back to canvas pixels.
    EXPECT_EQ(canvas.outline.points.first(), QPointF(200, 200));

    // Mask 0: nothing is ever drawn.
    recognition.setShapesMark(0);
    EXPECT_FALSE(drawStroke(circleStroke()));
    EXPECT_EQ(canvas.lastCode, RecognitionShapeCircle);
    EXPECT_EQ(canvas.outline.kind, ShapeOutline::Kind::None);

    // Four points or fewer never reach the recogniser.
    const int before = canvas.calls;
    EXPECT_FALSE(drawStroke({pt(1, 1), pt(50, 50), pt(90, 20), pt(3, 3)}));
    EXPECT_EQ(canvas.calls, before);
    // With recognition switched off, even a stroke that was recognised above does not reach the
    // canvas.
    recognition.setEnableRecogition(false);
    EXPECT_FALSE(drawStroke(circleStroke()));
    EXPECT_EQ(canvas.calls, before);
}

TEST(CanvasRecognitionOutline, ShapesInCanvasPixels)
{
    // Outlines depend on the scale and the mask alone, so recognition stays switched off here.
    CanvasRecognition recognition;
    recognition.setRecogPointScale(1.5f);

    RecognitionResult arrow = strokara::makeRecognitionResult(RecognitionShapeArrow);
    arrow.output.arrow = {{0, 0}, {100, 0}, {80, 10}, {80, -10}};
    ShapeOutline o = recognition.outlineForShape(arrow);
    EXPECT_EQ(o.lineType, ShapeOutline::SeparateSegments);
    // Points are read in pairs: the shaft first, then the tip joined to each head end. The tip
    // therefore appears three times, and (80, 10) at scale 1.5 becomes (120, 15).
    const QList<QPointF> segments = {{0, 0}, {150, 0}, {150, 0}, {120, 15}, {150, 0}, {120, -15}};
    EXPECT_EQ(o.points, segments);

    RecognitionResult oval = strokara::makeRecognitionResult(RecognitionShapeEllipse);
    // The ellipse holds full axis lengths while the outline uses half of them: 200 x 1.5 / 2 = 150
    // and 100 x 1.5 / 2 = 75. The centre is scaled but not halved, and the angle is passed on
    // unchanged.
    oval.output.ellipse = {200, 100, {10, 20}, 0.3};
    o = recognition.outlineForShape(oval);
    EXPECT_EQ(o.kind, ShapeOutline::Kind::Ellipse);
    EXPECT_DOUBLE_EQ(o.width, 150);
    EXPECT_DOUBLE_EQ(o.height, 75);
    EXPECT_DOUBLE_EQ(o.radian, 0.3);
    EXPECT_EQ(o.center, QPointF(15, 30));

    RecognitionResult tri = strokara::makeRecognitionResult(RecognitionShapeTriangle);
    tri.output.triangle = {{{0, 0}, {10, 0}, {0, 10}}};
    o = recognition.outlineForShape(tri);
    EXPECT_EQ(o.lineType, ShapeOutline::Closed);
    // A closed outline does not repeat its first point, so three corners stay three points.
    EXPECT_EQ(o.points.size(), 3);

    // Quadrilaterals need bit 6; conics and "nothing" are never drawn.
    RecognitionResult quad = strokara::makeRecognitionResult(RecognitionShapeQuadrilateral);
    EXPECT_EQ(recognition.outlineForShape(quad).kind, ShapeOutline::Kind::None);
    // 0x40 is bit 6 alone, so no other bit is needed for this shape.
    recognition.setShapesMark(0x40);
    EXPECT_EQ(recognition.outlineForShape(quad).kind, ShapeOutline::Kind::Polyline);
    // With every bit set, a refusal can only mean that the code has no mask bit at all.
    recognition.setShapesMark(~uint64_t(0));
    EXPECT_EQ(recognition.outlineForShape(strokara::makeRecognitionResult(7)).kind,
              ShapeOutline::Kind::None);
    EXPECT_EQ(recognition.outlineForShape(strokara::makeRecognitionResult(10)).kind,
              ShapeOutline::Kind::None);
    // Indexed by shape code. Codes and bits do not run in step: code 2 uses bit 4, 3 uses 2, 4
    // uses 3, and 5 and 6 are swapped. A -1 means no bit, so a mask must be built through this
    // mapping and not by shifting by the code.
    const int bits[] = {0, 1, 4, 2, 3, 6, 5, -1, 8, 9, -1};
    for (int32_t code = 0; code <= 10; ++code)
        EXPECT_EQ(CanvasRecognition::maskBitForCode(code), bits[code]) << code;
}
