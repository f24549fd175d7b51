// A layer bar's press zones, hover zone, drag steps, release rounding and
// Shift snapping, as tables.

#include "app/timeline/scale/BarGesture.h"
#include "app/timeline/scale/BarSnapping.h"

#include <gtest/gtest.h>

using namespace timeline;

TEST(BarGesture, PressAndHoverZones)
{
    struct Row {
        double x;
        double width;
        BarGesture press;
        bool trimCursor;
    };
    for (const Row &row : {Row{19, 200, BarGesture::LeftTrim, false}, Row{20, 200, BarGesture::None, false},
                           Row{181, 200, BarGesture::RightTrim, false}, Row{100, 200, BarGesture::None, false},
                           Row{5, 200, BarGesture::LeftTrim, true}, Row{15, 200, BarGesture::LeftTrim, false},
                           Row{-30, 200, BarGesture::LeftTrim, true}, Row{-41, 200, BarGesture::LeftTrim, false},
                           Row{195, 200, BarGesture::RightTrim, true}, Row{240, 200, BarGesture::RightTrim, true},
                           // Under 40 points wide both zones meet: the left wins.
                           Row{15, 30, BarGesture::LeftTrim, false}, Row{25, 30, BarGesture::RightTrim, true}}) {
        EXPECT_EQ(trimZone(row.x, row.width), row.press) << row.x << " of " << row.width;
        EXPECT_EQ(showsTrimCursor(row.x, row.width), row.trimCursor) << row.x << " of " << row.width;
    }
}

TEST(BarGesture, StepsKeepTheirEdgesAndTheMinimumWidth)
{
    const QRectF bar(100, 5, 200, 24);
    const BarSource plain{5, false, 0, 0};
    struct Row {
        const char *name;
        BarGesture gesture;
        double dx;
        QRectF expected;
    };
    for (const Row &row : {Row{"move", BarGesture::Move, 30, QRectF(130, 5, 200, 24)},
                           Row{"move past 0", BarGesture::Move, -150, QRectF(0, 5, 200, 24)},
                           Row{"left trim", BarGesture::LeftTrim, 50, QRectF(150, 5, 150, 24)},
                           Row{"left trim to the minimum and on", BarGesture::LeftTrim, 250, QRectF(350, 5, 10, 24)},
                           Row{"left trim past 0", BarGesture::LeftTrim, -300, QRectF(0, 5, 300, 24)},
                           Row{"right trim", BarGesture::RightTrim, -50, QRectF(100, 5, 150, 24)},
                           Row{"right trim to the minimum", BarGesture::RightTrim, -400, QRectF(100, 5, 10, 24)}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(finishedStep(bar, steppedFrame(bar, row.dx, row.gesture), row.gesture, plain).frame, row.expected);
    }
}

TEST(BarGesture, AudioTrimsKeepTheMediaOffset)
{
    // 480 points per second; an 8 s file.
    struct Row {
        const char *name;
        BarGesture gesture;
        QRectF bar;
        BarSource source;
        double dx;
        QRectF frame;
        double trim;
    };
    for (const Row &row : {
             // Start 2, duration 4, trim 1: 960 points left would need trim
             // -1; the hold at 0 stops the edge at 1 s.
             Row{"left trim held at 0", BarGesture::LeftTrim, QRectF(960, 0, 1920, 24), {4, true, 1, 8}, -960,
                 QRectF(480, 0, 2400, 24), 0},
             Row{"left trim inward", BarGesture::LeftTrim, QRectF(960, 0, 1920, 24), {4, true, 1, 8}, 240,
                 QRectF(1200, 0, 1680, 24), 1.5},
             // Trim 2 on an 8 s file: the sound ends 6 s in.
             Row{"right trim stops where the sound ends", BarGesture::RightTrim, QRectF(0, 0, 1920, 24),
                 {4, true, 2, 8}, 1440, QRectF(0, 0, 2880, 24), 2},
             Row{"right trim within the sound", BarGesture::RightTrim, QRectF(0, 0, 1920, 24), {4, true, 2, 8}, 480,
                 QRectF(0, 0, 2400, 24), 2},
         }) {
        SCOPED_TRACE(row.name);
        const BarStep step = finishedStep(row.bar, steppedFrame(row.bar, row.dx, row.gesture), row.gesture, row.source);
        EXPECT_EQ(step.frame, row.frame);
        EXPECT_DOUBLE_EQ(step.trimLocation, row.trim);
    }
}

TEST(BarGesture, ReleaseRoundsOnlyTheMovedEdges)
{
    struct Row {
        const char *name;
        BarGesture gesture;
        double start;
        double duration;
        float expectedStart;
        float expectedDuration;
    };
    for (const Row &row : {// 1.0-4.0 trimmed on the left to 1.25: the end stays at 4.0.
                           Row{"left trim", BarGesture::LeftTrim, 1.25, 2.75, 1.3f, 2.7f},
                           Row{"right trim", BarGesture::RightTrim, 1.0, 2.96, 1.0f, 3.0f},
                           Row{"move keeps its duration", BarGesture::Move, 1.26, 2.75, 1.3f, 2.75f},
                           Row{"move to a half", BarGesture::Move, 1.25, 3, 1.3f, 3.0f}}) {
        SCOPED_TRACE(row.name);
        const BarTimes times = releasedTimes(row.gesture, row.start, row.duration);
        EXPECT_FLOAT_EQ(float(times.start), row.expectedStart);
        EXPECT_FLOAT_EQ(float(times.duration), row.expectedDuration);
    }
}

TEST(BarSnapping, EdgesPulledOntoTheNearestTargetAheadOfThem)
{
    // The bar at x 100, 200 wide; the playhead at 400 (length 1), another
    // layer from 600 to 700.
    const QRectF bar(100, 0, 200, 24);
    const std::vector<SnapTarget> targets{{400, 1}, {600, 100}};
    struct Row {
        const char *name;
        BarGesture gesture;
        QRectF proposed;
        QRectF expected;
    };
    for (const Row &row : {
             Row{"nothing in reach", BarGesture::Move, QRectF(120, 0, 200, 24), QRectF(120, 0, 200, 24)},
             // Moving right, the right edge (at 380) meets the playhead's start.
             // Moving right, the right edge (at 380) meets the playhead's end.
             Row{"right edge to the playhead", BarGesture::Move, QRectF(180, 0, 200, 24), QRectF(201, 0, 200, 24)},
             Row{"right edge 2 points past still holds", BarGesture::Move, QRectF(203, 0, 200, 24),
                 QRectF(201, 0, 200, 24)},
             // Dragged more than 2 points past: let go.
             Row{"right edge past the playhead", BarGesture::Move, QRectF(204, 0, 200, 24), QRectF(204, 0, 200, 24)},
             // A right trim pulls its right edge onto the layer's start.
             Row{"right trim to a layer", BarGesture::RightTrim, QRectF(100, 0, 480, 24), QRectF(100, 0, 500, 24)},
             // A left trim never moves the right edge: only its left edge
             // counts, and nothing is near it.
             Row{"left trim ignores the right edge", BarGesture::LeftTrim, QRectF(190, 0, 200, 24),
                 QRectF(190, 0, 200, 24)},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(adsorptionWithRect(row.proposed, bar, row.gesture, targets), row.expected);
    }
    // Moving left onto a layer's end.
    EXPECT_EQ(adsorptionWithRect(QRectF(710, 0, 200, 24), QRectF(750, 0, 200, 24), BarGesture::Move, targets),
              QRectF(700, 0, 200, 24));
    // The playhead 1.5 ahead of the left edge, a layer's start 1.5 behind
    // the right edge (within the 2 points): the earlier target wins.
    const QRectF from(480, 0, 100, 24);
    const QRectF to(490, 0, 100, 24);
    const SnapTarget playhead{491.5f, 1};
    const SnapTarget layerStart{588.5f, 50};
    EXPECT_EQ(adsorptionWithRect(to, from, BarGesture::Move, {playhead, layerStart}), QRectF(491.5, 0, 100, 24));
    EXPECT_EQ(adsorptionWithRect(to, from, BarGesture::Move, {layerStart, playhead}), QRectF(488.5, 0, 100, 24));
}
