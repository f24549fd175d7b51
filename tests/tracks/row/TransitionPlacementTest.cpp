// Where a dragged transition goes, the lengths a dropped or menu-added one
// takes, and the steps of a marker's edge drag, one row per rule.

#include "app/tracks/transition/TransitionPlacement.h"

#include <gtest/gtest.h>

using namespace tracks;

namespace {

constexpr double kScale = 100;

// Clips A 0-3 s and B 3-6 s at 100 points per second, 60 high.
const std::vector<QRectF> kClips{QRectF(0, 0, 300, 60), QRectF(300, 0, 300, 60)};

} // namespace

TEST(TransitionPlacement, TheCellFindsAHeadATailOrTheTwoClipsItStraddles)
{
    struct Row {
        const char *what;
        QRectF cell;
        std::vector<QRectF> clips;
        double keyFrameHeight;
        int location;
        std::vector<size_t> views;
    };
    const Row rows[] = {
        {"left edges within 10 points, right edge inside: A's head", QRectF(5, 10, 60, 40), kClips, 0, 1, {0}},
        {"right edges within 10 points: A's tail", QRectF(236, 10, 60, 40), kClips, 0, 2, {0}},
        {"straddling A's end and B's start: between", QRectF(270, 10, 60, 40), kClips, 0, 3, {0, 1}},
        {"B listed first still gives A then B", QRectF(270, 10, 60, 40), {kClips[1], kClips[0]}, 0, 3, {1, 0}},
        {"inside one clip only: nowhere", QRectF(100, 10, 60, 40), kClips, 0, 0, {}},
        {"beyond the clips: nowhere", QRectF(700, 10, 60, 40), kClips, 0, 0, {}},
        {"over the keyframe rows: nowhere", QRectF(5, 10, 60, 40), kClips, 80, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TransitionSpot spot = locateTransition(row.cell, row.clips, row.keyFrameHeight, 60);
        EXPECT_EQ(spot.location, row.location);
        EXPECT_EQ(spot.views, row.views);
    }
}

TEST(TransitionPlacement, ADropTakesTheRoomUpToItsCeilingAndKeepsOnlyWhatFits)
{
    struct Row {
        const char *what;
        int location;
        bool overlap;
        std::vector<ClipRoom> rooms;
        bool kept;
        QList<double> durations;
        double markerX, width;
    };
    const QRectF a(0, 0, 400, 60);
    const Row rows[] = {
        {"tail of a 0.5 s clip", 2, false, {{0.5, 0, false}}, true, {0.5}, 350, 50},
        {"tail of a 4 s clip", 2, false, {{4, 0, false}}, true, {1.0}, 300, 100},
        {"head of a 4 s clip with a 0.2 s tail", 1, false, {{4, 0.2, false}}, true, {1.0}, 0, 100},
        {"room 0.05 s: not kept", 2, false, {{0.55, 0.5, false}}, false, {1.0}, 300, 100},
        {"between two long clips", 3, false, {{4, 0, false}, {4, 0, false}}, true, {0.5, 0.5}, 350, 100},
        {"overlapping between: one entry", 3, true, {{4, 0, false}, {4, 0, false}}, true, {1.0}, 400, 100},
        {"the first clip's head transition lowers b", 3, false, {{0.6, 0.3, true}, {4, 0, false}}, true, {0.3, 0.5},
         370, 80},
        {"a room under 0.1 s on either clip: not kept", 3, false, {{4, 0, false}, {0.5, 0.45, false}}, false,
         {0.5, 0.05}, 350, 55},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const TransitionDrop drop = dropTransition(row.location, row.overlap, row.rooms, a, kScale);
        EXPECT_EQ(drop.kept, row.kept);
        ASSERT_EQ(drop.durations.size(), row.durations.size());
        for (qsizetype i = 0; i < drop.durations.size(); ++i) EXPECT_NEAR(drop.durations[i], row.durations[i], 1e-9);
        EXPECT_NEAR(drop.markerX, row.markerX, 1e-9);
        EXPECT_NEAR(drop.width, row.width, 1e-9);
    }

    // From the clip menu: at most 1 s, never past the other end's part,
    // nothing under 0.1 s.
    EXPECT_NEAR(*menuTransitionLength(0.6, 0.2), 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(*menuTransitionLength(3, 0), 1.0);
    EXPECT_FALSE(menuTransitionLength(0.15, 0.1));
    EXPECT_FALSE(menuTransitionLength(0.5, 0.6));
}

TEST(TransitionPlacement, EdgeStepsFollowThePointerWithinTheirLimits)
{
    // An overlapping 1 s marker at 480 points per second: the right edge
    // moves half the pointer's travel, the left edge all of it.
    OverlapEdge right{false, 1680, 480, 2160 + 96, 480, 4, 0, 4, 0};
    EXPECT_NEAR(*overlapEdgeStep(right), 1.1, 1e-6);
    OverlapEdge left{true, 1680, 480, 1680 - 48, 480, 4, 0, 4, 0};
    EXPECT_NEAR(*overlapEdgeStep(left), 1.1, 1e-6);
    // Under 0.2 s the step changes nothing.
    OverlapEdge small{true, 1680, 480, 1680 + 400, 480, 4, 0, 4, 0};
    EXPECT_FALSE(overlapEdgeStep(small));
    // A 2 s clip with a 0.5 s head transition before a long clip, dragged
    // far out at 100 points per second: 2 − 0.5 − 0.3 = 1.2 s.
    OverlapEdge far{false, 150, 100, 5000, 100, 2, 0.5, 10, 0};
    EXPECT_NEAR(*overlapEdgeStep(far), 1.2, 1e-6);

    struct Row {
        const char *what;
        MarkerEdgeStep step;
        std::optional<std::pair<double, double>> frame;
    };
    const Row rows[] = {
        {"a head marker's right edge to 25 points", {true, 100, 60, 125, 100, 400, {}}, std::make_pair(100.0, 25.0)},
        {"20 points or less: the last width stays", {true, 100, 60, 120, 100, 400, {}}, std::nullopt},
        {"outside its clip: nothing", {true, 100, 60, 450, 100, 400, {}}, std::nullopt},
        {"a tail marker's left edge", {false, 300, 100, 250, 0, 400, {}}, std::make_pair(250.0, 150.0)},
        {"into another marker: nothing", {false, 300, 100, 250, 0, 400, {{200, 260}}}, std::nullopt},
        {"at another marker's right end (half-open): taken", {false, 300, 100, 260, 0, 400, {{200, 260}}},
         std::make_pair(260.0, 140.0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(markerEdgeStep(row.step), row.frame);
    }
}
