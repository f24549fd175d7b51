// Two canvases whose input events alternate paint, pixel for pixel, what
// each paints alone: the stroke engine's taper flags and the brush
// dynamics' remembered dab position belong to the canvas that uses them.
// Dynamics jitter runs from the fixed debug tables, so every run of a
// canvas draws the same numbers.

#include "tests/strokara/gl/OVDrawViewFixture.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using strokara::OVDrawView;

constexpr int kCanvasSide = 160;

// One stroke's input: a begin event, `moves` moves, an end event one step on.
struct StrokeInput {
    QPointF from;
    QPointF step;
    int moves;
    float pressure;
    float pressureStep;

    int events() const { return moves + 2; }
    QPointF point(int event) const { return from + step * event; }
    float pressureAt(int event) const { return std::clamp(pressure + pressureStep * float(event), 0.05f, 1.0f); }
    void send(OVDrawView &view, int event) const
    {
        if (event == 0)
            view.drawingWithBeginPoint(point(event), pressureAt(event), 1.0f, true);
        else if (event <= moves)
            view.drawingWithMoveToPoint(point(event), pressureAt(event), 1.0f, true);
        else
            view.drawingWithEndPoint(point(event), pressureAt(event), 1.0f, true);
    }
};

struct CanvasCase {
    std::function<void(OVDrawView &)> brush;
    StrokeInput stroke;
    int firstEvent; // the turn at which this canvas's stroke begins
};

struct InterleavingCase {
    const char *name;
    CanvasCase first;
    CanvasCase second;
};

// Rows are shown by their names in test listings.
void PrintTo(const InterleavingCase &row, std::ostream *os)
{
    *os << row.name;
}

// Start taper over 120 px, pressure on the radius, flow and colour jitter,
// and the sub line drawn with the line (two blocks of one canvas).
void taperedJitteredBrush(OVDrawView &view)
{
    view.setIsDebug(true);
    view.setRadius(14);
    view.setRenderColor(QColor(30, 60, 200));
    view.setBackRenderColor(QColor(240, 200, 10));
    view.setColorTingle(0.8f);
    view.setMinFlow(0.1f);
    view.setMaxFlow(1.0f);
    view.setFlowTingle(0.6f);
    view.setRadiusControl({0.8f, 0.0f, 0.0f});
    view.setStartRadius(0.05f);
    view.setStrokeControlValue(120);
    view.setRepeatedlyRenderEnabled(true);
    view.setSlRadius(6);
}

// No taper at the start; rounder dabs of another size and colour, with
// roundness and flow jitter.
void roundJitteredBrush(OVDrawView &view)
{
    view.setIsDebug(true);
    view.setRadius(22);
    view.setRenderColor(QColor(200, 40, 40));
    view.setStartRadius(0);
    view.setRoundnessTingle(0.7f);
    view.setMinFlow(0.2f);
    view.setMaxFlow(1.0f);
    view.setFlowTingle(0.4f);
}

// One dab per input point, scattered in three copies about it on two axes.
std::function<void(OVDrawView &)> scatteredBrush(float radius, QColor colour)
{
    return [radius, colour](OVDrawView &view) {
        view.setIsDebug(true);
        view.setRadius(radius);
        view.setRenderColor(colour);
        view.setPointsDistanceEnabled(false);
        view.setDisTwoAxes(true);
        view.setDistribution(2.0f);
        view.setDistributionCount(3);
    };
}

const InterleavingCase kCases[] = {
    // The second stroke begins inside the first one's start taper and goes
    // on after the first one's end has raised its end taper.
    {"TaperedStrokesOfDifferentLengths",
     {taperedJitteredBrush, {{12, 20}, {12, 9}, 7, 0.8f, 0.02f}, 0},
     {roundJitteredBrush, {{20, 140}, {11, -8}, 11, 0.9f, -0.05f}, 3}},
    // Both canvases lay their dabs on the very same points, turn about.
    {"ScatteredCopiesOnOnePath",
     {scatteredBrush(10, QColor(20, 160, 60)), {{20, 30}, {10, 9}, 10, 1.0f, 0.0f}, 0},
     {scatteredBrush(16, QColor(120, 20, 160)), {{20, 30}, {10, 9}, 10, 1.0f, 0.0f}, 0}},
};

class OVDrawViewInterleavingTest : public strokara::test::OVDrawViewFixture,
                                   public testing::WithParamInterface<InterleavingCase> {
protected:
    std::unique_ptr<OVDrawView> canvas(const CanvasCase &canvasCase)
    {
        auto made = OVDrawView::create(QSizeF(kCanvasSide, kCanvasSide));
        if (made) canvasCase.brush(*made);
        return made;
    }
    static QByteArray picture(OVDrawView &view)
    {
        QByteArray block(kCanvasSide * kCanvasSide * 4, '\0');
        view.readDataBufferRect(block.data(), QRectF(0, 0, kCanvasSide, kCanvasSide));
        return block;
    }
    static QByteArray paintAlone(OVDrawView &view, const StrokeInput &stroke)
    {
        for (int event = 0; event < stroke.events(); ++event) stroke.send(view, event);
        return picture(view);
    }
    static int differingPixels(const QByteArray &a, const QByteArray &b)
    {
        int n = 0;
        for (qsizetype i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
            n += a.mid(i, 4) != b.mid(i, 4) ? 1 : 0;
        return n;
    }
};

TEST_P(OVDrawViewInterleavingTest, EachCanvasPaintsWhatItPaintsAlone)
{
    const InterleavingCase &c = GetParam();
    const auto firstAlone = canvas(c.first);
    const auto secondAlone = canvas(c.second);
    ASSERT_TRUE(firstAlone && secondAlone);
    const QByteArray firstExpected = paintAlone(*firstAlone, c.first.stroke);
    const QByteArray secondExpected = paintAlone(*secondAlone, c.second.stroke);
    ASSERT_GT(paintedPixels(firstExpected), 200);
    ASSERT_GT(paintedPixels(secondExpected), 200);

    const auto first = canvas(c.first);
    const auto second = canvas(c.second);
    ASSERT_TRUE(first && second);
    const int turns = std::max(c.first.firstEvent + c.first.stroke.events(),
                               c.second.firstEvent + c.second.stroke.events());
    for (int turn = 0; turn < turns; ++turn) {
        for (const auto &[target, canvasCase] : {std::pair{first.get(), &c.first}, std::pair{second.get(), &c.second}}) {
            const int event = turn - canvasCase->firstEvent;
            if (event >= 0 && event < canvasCase->stroke.events()) canvasCase->stroke.send(*target, event);
        }
    }

    const QByteArray firstPainted = picture(*first);
    const QByteArray secondPainted = picture(*second);
    EXPECT_EQ(differingPixels(firstPainted, firstExpected), 0);
    EXPECT_EQ(differingPixels(secondPainted, secondExpected), 0);
}

INSTANTIATE_TEST_SUITE_P(Canvases, OVDrawViewInterleavingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InterleavingCase> &row) { return row.param.name; });

} // namespace
