// The steps of the clip gestures: the Shift snap of a moved clip, the free
// interval a move stays in, one head-trim and one tail-trim step with
// every limit, and where the blade cuts.

#include "app/tracks/clip/ClipEditRules.h"

#include <gtest/gtest.h>

using tracks::ClipTiming;
using tracks::SnapTarget;

// The sign of x minus previousX gives the direction of the move, and that decides which targets
// still count. A target 2 points behind the leading motion still holds the clip, one 3 points
// behind has been passed and is dropped. An empty result means the caller's x stands as it is.
TEST(ClipEditRulesTest, AMovedClipSnapsToTheNearestEdgeItHasNotPassed)
{
    struct Row {
        const char *what;
        double x, width, previousX;
        // A target is an x and a width in points. The playhead is written as a target one point
        // wide, so it has two edges like a clip, at x and at x + 1.
        std::vector<SnapTarget> targets;
        std::optional<double> snapped;
    };
    // Two rows worked out: a clip at 280 with width 200 ends at 480, 20 points short of the clip
    // at 500, so x becomes 500 − 200 = 300. In the end-to-end row the clip ends at 350 and the
    // playhead at 370 + 1 = 371, so x becomes 371 − 200 = 171 and not 170.
    const Row rows[] = {
        {"moving right, the playhead 20 points ahead: start on start", 100, 200, 95, {{120, 1}}, 120.0},
        {"2 points past it still holds", 122, 200, 121, {{120, 1}}, 120.0},
        {"3 points past it lets go", 123, 200, 121, {{120, 1}}, std::nullopt},
        {"moving right, the end onto the next clip's start", 280, 200, 270, {{900, 1}, {500, 300}}, 300.0},
        {"the end near the playhead lands one point after it (end to end first)", 150, 200, 140, {{370, 1}}, 171.0},
        {"moving left, onto the previous clip's end", 330, 100, 340, {{0, 300}}, 300.0},
        {"moving left, a target ahead is dropped", 330, 100, 340, {{360, 1}}, std::nullopt},
        {"nothing within 36 points", 100, 50, 90, {{200, 1}, {400, 100}}, std::nullopt},
        {"a tie: the playhead before a clip", 100, 50, 90, {{102, 1}, {98, 300}}, 102.0},
        {"a tie of clips: the earlier one", 100, 50, 90, {{900, 1}, {98, 300}, {102, 10}}, 98.0},
        {"the nearest target wins", 100, 50, 90, {{125, 1}, {103, 200}}, 103.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto snapped = tracks::snappedMoveX(row.x, row.width, row.previousX, row.targets);
        // Both sides must agree on having a value before either is read; otherwise the comparison
        // below could dereference an empty expected value.
        ASSERT_EQ(snapped.has_value(), row.snapped.has_value());
        if (snapped) {
            EXPECT_DOUBLE_EQ(*snapped, *row.snapped);
        }
    }
}

TEST(ClipEditRulesTest, AMoveStaysBetweenItsNeighbours)
{
    // The arguments are the wanted x, the clip's width, the left limit and the right limit.
    EXPECT_DOUBLE_EQ(tracks::clampToFreeInterval(300, 100, 0, 500.0), 300);
    // The right limit holds the clip's end, not its x, so the width comes off: 500 − 100 = 400.
    EXPECT_DOUBLE_EQ(tracks::clampToFreeInterval(900, 100, 0, 500.0), 400) << "one large step past the next clip";
    EXPECT_DOUBLE_EQ(tracks::clampToFreeInterval(-50, 100, 120, 500.0), 120) << "past the previous clip";
    EXPECT_DOUBLE_EQ(tracks::clampToFreeInterval(5000, 100, 0, std::nullopt), 5000) << "the last clip";
}

// A head trim moves start, length and media offset together. The start moves by dx / W seconds,
// the length by the same amount the other way, and trimLocation by that amount times the speed.
TEST(ClipEditRulesTest, AHeadTrimStepKeepsTheEndAndItsLimits)
{
    struct Row {
        const char *what;
        ClipTiming clip;
        tracks::MediaLimits media;
        double dx;
        bool shift;
        std::optional<double> previousEnd;
        ClipTiming expected;
    };
    // The values are whether the media limits the trim, the speed, and the media's length in
    // seconds.
    const tracks::MediaLimits video{true, 1, 20};
    const tracks::MediaLimits fast{true, 2, 20};
    const tracks::MediaLimits picture{false, 1, 0};
    // At speed 2 a trimLocation of 0.5 leaves 0.5 / 2 = 0.25 s to the left, so the start stops at
    // 4.75 and the length at 2.25. With Shift, −10 points takes 4.3 to 4.2, which is 20 points
    // from the previous end, so the edge goes on to 4.0 and the media offset drops by the whole
    // 0.3 s.
    const Row rows[] = {
        {"at the media start further left: start and length stay", {5, 2, 0}, video, -100, false, std::nullopt, {5, 2, 0}},
        {"held at the media start at speed 2", {5, 2, 0.5}, fast, -100, false, std::nullopt, {4.75, 2.25, 0}},
        {"left by one second takes a second of media", {5, 2, 3}, video, -100, false, std::nullopt, {4, 3, 2}},
        {"at speed 2 two seconds of media", {5, 2, 3}, fast, -100, false, std::nullopt, {4, 3, 1}},
        {"never shorter than 0.2 s", {5, 2, 1}, video, 500, false, std::nullopt, {6.8, 0.2, 2.8}},
        {"never before the previous clip's end", {5, 2, 3}, video, -100, false, 4.5, {4.5, 2.5, 2.5}},
        {"Shift pulls the edge onto the previous end", {4.3, 2, 3}, video, -10, true, 4.0, {4.0, 2.3, 2.7}},
        {"a rightward step of 2 points lets go", {4.0, 2.3, 2.7}, video, 2, true, 4.0, {4.02, 2.28, 2.72}},
        {"half a point is pulled back", {4.0, 2.3, 2.7}, video, 0.5, true, 4.0, {4.0, 2.3, 2.7}},
        {"a picture has no media to hold it", {5, 2, 0}, picture, -300, false, std::nullopt, {2, 5, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        tracks::HeadTrimInput in;
        in.clip = row.clip;
        in.media = row.media;
        in.dx = row.dx;
        in.W = 100;
        in.shift = row.shift;
        // Far from the edges in these rows, so that with Shift the previous clip's end is the one
        // thing that can pull.
        in.playhead = 50;
        in.previousEnd = row.previousEnd;
        // Without a previous clip the start is limited by the beginning of the track.
        in.minStart = row.previousEnd.value_or(0);
        const ClipTiming out = tracks::headTrimStep(in);
        EXPECT_NEAR(out.startTime, row.expected.startTime, 1e-6);
        EXPECT_NEAR(out.duration, row.expected.duration, 1e-6);
        EXPECT_NEAR(out.trimLocation, row.expected.trimLocation, 1e-6);
        EXPECT_NEAR(out.startTime + out.duration, row.clip.startTime + row.clip.duration, 1e-6) << "the end stays";
    }
}

// A tail trim changes the length and leaves start and media offset alone, so the output has just a
// duration and the view width that goes with it.
TEST(ClipEditRulesTest, ATailTrimStepKeepsTheStartAndItsLimits)
{
    struct Row {
        const char *what;
        ClipTiming clip;
        tracks::MediaLimits media;
        double viewWidth;
        double dx;
        bool shift;
        double playhead;
        std::optional<double> nextStart;
        double duration;
    };
    const tracks::MediaLimits video{true, 1, 10};
    // The cap at speed 2 is the media left after the offset divided by the speed: (10 − 6) / 2 = 2
    // s, although the step asks for 2.5 s. The narrowest view of 40 points is 0.4 s at this scale.
    // In the last row the edge reaches 3.1, still 90 points from the next clip at 4.0.
    const Row rows[] = {
        {"a step to the right", {0, 2, 0}, video, 200, 50, false, 50, std::nullopt, 2.5},
        {"never narrower than 40 points", {0, 2, 0}, video, 200, -500, false, 50, std::nullopt, 0.4},
        {"never past the media's end", {0, 3, 0}, video, 300, 1000, false, 50, std::nullopt, 10},
        {"the cap holds at the first step past it (trim 6 at speed 2)", {0, 1.5, 6}, {true, 2, 10}, 150, 100, false, 50,
         std::nullopt, 2},
        {"a picture has no media end", {0, 3, 0}, {false, 1, 0}, 300, 1000, false, 50, std::nullopt, 13},
        {"Shift pulls the edge onto the next clip's start", {0, 3, 0}, video, 300, 10, true, 50, 3.3, 3.3},
        {"the playhead between them comes first", {0, 3, 0}, video, 300, 10, true, 3.2, 3.3, 3.2},
        {"a leftward step of 2 points lets go", {0, 3.3, 0}, video, 330, -2, true, 50, 3.3, 3.28},
        {"half a point is pulled back", {0, 3.3, 0}, video, 330, -0.5, true, 50, 3.3, 3.3},
        {"out of reach nothing pulls", {0, 3, 0}, video, 300, 10, true, 50, 4.0, 3.1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        tracks::TailTrimInput in;
        in.clip = row.clip;
        in.media = row.media;
        in.dx = row.dx;
        in.W = 100;
        in.viewWidth = row.viewWidth;
        in.shift = row.shift;
        in.playhead = row.playhead;
        in.nextStart = row.nextStart;
        const auto out = tracks::tailTrimStep(in);
        EXPECT_NEAR(out.duration, row.duration, 1e-6);
        // The width must follow the limited duration, not the raw dx. An error of 1e-6 s is 1e-4
        // points at 100 points per second, hence the wider tolerance.
        EXPECT_NEAR(out.viewWidth, row.viewWidth + (row.duration - row.clip.duration) * 100, 1e-4);
    }
}

TEST(ClipEditRulesTest, TheBladeCutsOnTheGridAndNeverAtTheEnds)
{
    // The arguments are the pointer's x, the clip's x and width, and the points per second. The
    // grid is 0.1 s, here 10 points, and the nearest line wins: 123.4 gives 120, 126 gives 130.
    EXPECT_NEAR(tracks::bladeMarkX(123.4, 100, 300, 100), 120, 1e-3);
    EXPECT_NEAR(tracks::bladeMarkX(126, 100, 300, 100), 130, 1e-3);
    EXPECT_NEAR(tracks::bladeMarkX(50, 100, 300, 100), 100, 1e-3) << "held inside the clip";
    // The cut must lie more than 0.1 s from both ends, limits excluded: in a 5 s clip 0.1 and 4.9
    // are refused, 0.11 and 4.89 are taken.
    EXPECT_FALSE(tracks::isCutAllowed(0.1, 5));
    EXPECT_TRUE(tracks::isCutAllowed(0.11, 5));
    EXPECT_TRUE(tracks::isCutAllowed(4.89, 5));
    EXPECT_FALSE(tracks::isCutAllowed(4.9, 5));
    EXPECT_FALSE(tracks::isCutAllowed(0, 5));
}
