// Where a clip row puts its clip views and markers, where a dropped clip
// goes, and which marker edge the playhead snaps to: the pure rules,
// checked without a display.

#include "app/model/document/OrbitTransition.h"
#include "app/tracks/row/ClipRowLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tracks::ClipTimes;

namespace {

// Location 1 is the head of a clip, 2 its tail and 3 the join of two clips. In these tests an
// overlap has types 3 or 4 with one duration, while a cut has type 1 with one duration for each
// side.
std::shared_ptr<OrbitTransition> transition(QList<int64_t> indexs, int location, int type, QList<double> durations)
{
    auto made = std::make_shared<OrbitTransition>();
    made->setMaterialIndexs(indexs);
    made->setLocation(location);
    made->setTransitionType(type);
    made->setDurations(durations);
    return made;
}

// x and width are points on the row, start is the clip's time in seconds before overlaps are taken
// out, and startingTime is the seconds an overlap hides at the clip's head.
struct Placed {
    double x, width, start, startingTime;
};

} // namespace

// A clip's view leaves out the parts it shares in an overlap, and every overlap also pulls the
// clips after it left, so x can't be read off the start time alone.
TEST(ClipRowLayoutTest, ClipsLieInPlayTimeWithOverlapsTakenOutAndPushedRight)
{
    constexpr double W = 10;
    const auto crossFade = transition({0, 1}, 3, 3, {1.0});
    const auto cut = transition({0, 1}, 3, 1, {0.5, 0.5});
    const auto head = transition({0}, 1, 1, {1.0});
    const auto tail = transition({1}, 2, 1, {1.0});
    // Overlaps at both ends of the middle clip: 1 s before it, 2 s after it.
    const auto before = transition({0, 1}, 3, 3, {1.0});
    const auto after = transition({1, 2}, 3, 4, {2.0});
    struct Row {
        const char *what;
        std::vector<ClipTimes> clips;
        std::vector<std::shared_ptr<OrbitTransition>> transitions;
        std::vector<Placed> expected;
    };
    // In the last row the middle clip starts at 5 s but plays from 4 s, and its 1 s head is
    // hidden, so its view begins at 50 and is 6 − 1 − 2 = 3 s wide. The third clip plays from 11 −
    // 3 = 8 s and hides 2 s, which gives x 100. That row also lists its transitions in reverse, so
    // their order must not matter.
    const Row rows[] = {
        {"three 5 s clips, a 1 s overlap between the first two",
         {{0, 5}, {5, 5}, {10, 5}},
         {crossFade},
         {{0, 40, 0, 0}, {50, 40, 5, 1}, {90, 50, 10, 0}}},
        {"a cut between clips and the head and tail transitions take nothing out",
         {{0, 5}, {5, 5}},
         {cut, head, tail},
         {{0, 50, 0, 0}, {50, 50, 5, 0}}},
        {"a clip starting inside the previous one is pushed to its end",
         {{0, 3}, {2, 4}, {6, 1}},
         {},
         {{0, 30, 0, 0}, {30, 40, 3, 0}, {70, 10, 7, 0}}},
        {"overlaps at both ends: head and tail taken out, the view starts after the head",
         {{0, 5}, {5, 6}, {11, 5}},
         {after, before},
         {{0, 40, 0, 0}, {50, 30, 5, 1}, {100, 30, 11, 2}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto placed = tracks::layoutClips(row.clips, row.transitions, W);
        // The loop below indexes both lists with the same i, so a difference in size has to stop
        // the test here.
        ASSERT_EQ(placed.size(), row.expected.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(placed[i].x, row.expected[i].x);
            EXPECT_DOUBLE_EQ(placed[i].width, row.expected[i].width);
            EXPECT_DOUBLE_EQ(placed[i].startTime, row.expected[i].start);
            EXPECT_DOUBLE_EQ(placed[i].startingTime, row.expected[i].startingTime);
        }
    }
}

TEST(ClipRowLayoutTest, MarkersSitOnTheEdgesOfTheirClips)
{
    constexpr double W = 10;
    const std::vector<ClipTimes> clips{{0, 5}, {5, 5}, {10, 5}};
    const auto crossFade = transition({0, 1}, 3, 3, {1.0});
    // The markers are placed against laid-out views, not raw clip times. Here the views span 0 to
    // 40, 50 to 90 and 90 to 140 points.
    const auto placed = tracks::layoutClips(clips, {crossFade}, W);
    struct Row {
        const char *what;
        std::shared_ptr<OrbitTransition> transition;
        double x, width;
    };
    // The cut on clips 1 and 2 begins 5 points before the view of clip 1 ends, 90 − 5 = 85, and
    // covers both halves. The tail marker is counted back from its clip's right edge: 140 − 10 =
    // 130.
    const Row rows[] = {
        {"an overlap starts at its first clip's shortened right edge", crossFade, 40, 10},
        {"a cut of 0.5 + 0.5 s starts 0.5 s before the first clip's end", transition({1, 2}, 3, 1, {0.5, 0.5}), 85, 10},
        {"a head transition starts at its clip's left edge", transition({2}, 1, 1, {1.5}), 90, 15},
        {"a tail transition ends at its clip's right edge", transition({2}, 2, 1, {1.0}), 130, 10},
        {"a transition without a clip view keeps its x", transition({7}, 2, 1, {1.0}), 123, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // 123 stands for the x the marker already has; it comes back when no placed clip has the
        // transition's index, while the width is still worked out from the duration.
        const auto marker = tracks::placeMarker(*row.transition, placed, W, 123);
        EXPECT_DOUBLE_EQ(marker.x, row.x);
        EXPECT_DOUBLE_EQ(marker.width, row.width);
    }
}

// The index counts the clips whose middle the drop point has passed. At 10 points per second the
// middles of the three clips are at 20, 50 and 90.
TEST(ClipRowLayoutTest, ADroppedClipGoesBetweenTheMiddlesOfItsNeighbours)
{
    constexpr double W = 10;
    const std::vector<ClipTimes> three{{0, 4}, {4, 2}, {6, 6}};
    const std::vector<ClipTimes> one{{0, 4}};
    struct Row {
        const std::vector<ClipTimes> *clips;
        double X;
        qsizetype index;
    };
    const std::vector<ClipTimes> none;
    // Exact hits differ at the two ends: on the first clip's middle (20) the new clip goes before
    // it, on the last of three middles (90) it goes after. With a single clip the exact middle
    // counts as before.
    const Row rows[] = {
        {&none, 500, 0},  {&one, 0, 0},     {&one, 20, 0},    {&one, 21, 1},    {&three, 19, 0},
        {&three, 20, 0},  {&three, 21, 1},  {&three, 49, 1},  {&three, 51, 2},  {&three, 89, 2},
        {&three, 90, 3},  {&three, 400, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.clips->size() << " clips, X " << row.X);
        EXPECT_EQ(tracks::insertionIndex(*row.clips, W, row.X), row.index);
    }
}

// Reach is measured in points, but the answer is in seconds, so time and distance are both divided
// by W.
TEST(ClipRowLayoutTest, NearestMarkerEdgeWithinReachAndTheFirstRowWinsATie)
{
    constexpr double W = 20;
    struct Row {
        const char *what;
        std::vector<tracks::MarkerSpan> markers;
        double px;
        bool found;
        float time, distance;
    };
    // At 20 points per second, a playhead at 110 is 10 points from the edge at 100: time 100 / 20
    // = 5 s, distance 10 / 20 = 0.5 s. With two markers, 146 is 6 points from 140 and 4 from 150,
    // so 150 wins with 7.5 s and 0.2 s.
    const Row rows[] = {
        {"the left edge within 36 points", {{100, 140}}, 110, true, 5.0f, 0.5f},
        {"the right edge when the left is out of reach", {{100, 140}}, 170, true, 7.0f, 1.5f},
        {"exactly 36 points still counts", {{100, 140}}, 64, true, 5.0f, 1.8f},
        {"beyond 36 points nothing", {{100, 140}}, 190, false, 0, 0},
        {"the nearer of two markers", {{100, 140}, {150, 170}}, 146, true, 7.5f, 0.2f},
        {"an edge at x 0 is left out", {{0, 40}}, 5, false, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto edge = tracks::nearestMarkerEdge(row.markers, row.px, W);
        // Stops the test when one side is empty and the other isn't; rows that rightly find
        // nothing then skip the value checks.
        ASSERT_EQ(edge.has_value(), row.found);
        if (!edge) continue;
        EXPECT_FLOAT_EQ(edge->time, row.time);
        EXPECT_FLOAT_EQ(edge->distance, row.distance);
    }
    // Rows asked in track order: a later row replaces the kept answer only
    // when strictly nearer.
    const timeline::MarkerEdge upper{2.0f, 0.5f};
    const timeline::MarkerEdge lowerTie{3.0f, 0.5f};
    const timeline::MarkerEdge lowerNearer{4.0f, 0.25f};
    // The first argument is the answer kept so far. It survives an equal distance, and an empty
    // side gives way to the other one.
    EXPECT_EQ(tracks::nearerEdge(upper, lowerTie)->time, 2.0f);
    EXPECT_EQ(tracks::nearerEdge(upper, lowerNearer)->time, 4.0f);
    EXPECT_EQ(tracks::nearerEdge(std::nullopt, lowerTie)->time, 3.0f);
    EXPECT_EQ(tracks::nearerEdge(upper, std::nullopt)->time, 2.0f);
}
