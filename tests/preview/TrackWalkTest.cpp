// The clip walk of a track: which clip is under the playhead, its head and
// tail transitions with their progress, the incoming clip of a blend, and
// the walk over a real document's clips.

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/render/TrackWalk.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using quiblet::test::ProjectBuilder;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Types: 1 fade to white, 3 cross-fade, 5 wipe (blend), 10 spotlight.
TrackWalkClip clip(double start, double duration, float head = 0, int headType = 0, float tail = 0, int tailType = 0)
{
    return TrackWalkClip{start, duration, head, headType, tail, tailType};
}

struct Row {
    const char *what;
    std::vector<TrackWalkClip> clips;
    double x;
    TrackWalkResult expected;
};

TrackWalkResult shows(int current, double a, int next, double b, double p, int k)
{
    TrackWalkResult result;
    result.current = current;
    result.currentAlpha = a;
    result.next = next;
    result.nextAlpha = b;
    result.progress = p;
    result.transitionType = k;
    return result;
}

const TrackWalkResult kNothing = shows(-1, 0, -1, 0, 1, 0);

void expectRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.what << " at x = " << row.x);
        const TrackWalkResult got = TrackWalk::walk(std::span<const TrackWalkClip>(row.clips), row.x);
        EXPECT_EQ(got.current, row.expected.current);
        EXPECT_EQ(got.next, row.expected.next);
        EXPECT_EQ(got.transitionType, row.expected.transitionType);
        EXPECT_NEAR(got.currentAlpha, row.expected.currentAlpha, 1e-9);
        EXPECT_NEAR(got.nextAlpha, row.expected.nextAlpha, 1e-9);
        EXPECT_NEAR(got.progress, row.expected.progress, 1e-9);
        EXPECT_TRUE(std::isfinite(got.progress) && std::isfinite(got.currentAlpha) && std::isfinite(got.nextAlpha));
    }
}

TEST(TrackWalk, WindowsIncludeBothEndsAndTheEarlierClipWinsAShare)
{
    const std::vector<TrackWalkClip> contiguous{clip(0, 4), clip(4, 4)};
    const std::vector<TrackWalkClip> gap{clip(1, 2), clip(5, 2)};
    expectRows({
        {"empty track", {}, 0, kNothing},
        {"start of the first clip", contiguous, 0, shows(0, 1, -1, 0, 1, 0)},
        {"shared end: the earlier clip, at its final instant", contiguous, 4, shows(0, 1, -1, 1, 0.999, 0)},
        {"just after the shared end", contiguous, 4.000001, shows(1, 1, -1, 0, 1, 0)},
        {"end of the last clip", contiguous, 8, shows(1, 1, -1, 1, 0.999, 0)},
        {"after the last clip", contiguous, 8.000001, kNothing},
        {"before the first clip", gap, 0.5, kNothing},
        {"in a gap", gap, 4, kNothing},
        {"after a gap", gap, 5, shows(1, 1, -1, 0, 1, 0)},
    });
}

TEST(TrackWalk, HeadTransitionRunsFromOneToZero)
{
    // A head of 1 s on a clip starting at 10 s.
    const std::vector<TrackWalkClip> fade{clip(10, 5, 1, 1)};
    const std::vector<TrackWalkClip> cross{clip(10, 5, 1, 3)};
    const std::vector<TrackWalkClip> spotlight{clip(10, 5, 1, 10)};
    expectRows({
        {"head start: u = 1, capped", fade, 10.0, shows(0, 1, -1, 0, 0.999, 1)},
        {"head middle", fade, 10.5, shows(0, 1, -1, 0, 0.5, 1)},
        {"head end: the middle case", fade, 11.0, shows(0, 1, -1, 0, 1, 0)},
        {"cross head fades the clip in", cross, 10.25, shows(0, 0.25, -1, 0, 0.75, 3)},
        {"spotlight head shows no effect", spotlight, 10.5, shows(0, 1, -1, 0, 1, 0)},
    });
}

TEST(TrackWalk, TailTransitionsAndTheIncomingClip)
{
    // A 0-4 s, B 4-8 s; the tail of A lasts 1 s.
    const std::vector<TrackWalkClip> crossLast{clip(0, 4, 0, 0, 1, 3)};
    const std::vector<TrackWalkClip> crossBetween{clip(0, 4, 0, 0, 1, 3), clip(3, 4, 1, 3)};
    const std::vector<TrackWalkClip> wipeBetween{clip(0, 4, 0, 0, 1, 5), clip(3, 4, 1, 5)};
    const std::vector<TrackWalkClip> fadeBetween{clip(0, 4, 0, 0, 1, 1), clip(4, 4)};
    const std::vector<TrackWalkClip> noTail{clip(0, 4), clip(4, 4)};
    expectRows({
        {"tail starts", fadeBetween, 3.0, shows(0, 1, -1, 1, 0, 1)},
        {"one-clip tail: no incoming clip", fadeBetween, 3.5, shows(0, 1, -1, 1, 0.5, 1)},
        {"cross on the last clip: no incoming clip", crossLast, 3.75, shows(0, 0.25, -1, 0, 0.75, 3)},
        {"cross between clips: alphas add to 1", crossBetween, 3.25, shows(0, 0.75, 1, 0.25, 0.25, 3)},
        {"cross at the shared end: capped", crossBetween, 4.0, shows(0, 0, 1, 1, 0.999, 3)},
        {"after the overlap the later clip has no head", crossBetween, 4.5, shows(1, 1, -1, 0, 1, 0)},
        {"blend: both views whole", wipeBetween, 3.5, shows(0, 1, 1, 1, 0.5, 5)},
        {"no tail: the final instant only, type 0", noTail, 4.0, shows(0, 1, -1, 1, 0.999, 0)},
        {"no tail: just before the end", noTail, 3.999, shows(0, 1, -1, 0, 1, 0)},
    });
}

TEST(TrackWalk, SpotlightTailRepeatsInCyclesOfOneAndAHalfSeconds)
{
    // A spotlight tail of 3 s on the only clip, 0-10 s: the tail runs 7-10 s.
    const std::vector<TrackWalkClip> track{clip(0, 10, 0, 0, 3, 10)};
    expectRows({
        {"tail start", track, 7.0, shows(0, 1, -1, 1, 0, 10)},
        {"first cycle", track, 7.75, shows(0, 1, -1, 1, 0.5, 10)},
        {"first cycle's end: capped", track, 8.5, shows(0, 1, -1, 1, 0.999, 10)},
        {"second cycle starts again", track, 8.8, shows(0, 1, -1, 1, 0.2, 10)},
        {"second cycle's end: capped", track, 10.0, shows(0, 1, -1, 1, 0.999, 10)},
    });
    // A long spotlight keeps cycling.
    const std::vector<TrackWalkClip> longTail{clip(0, 1000, 0, 0, 900, 10)};
    expectRows({{"far into a long tail", longTail, 100 + 1.5 * 500 + 0.75, shows(0, 1, -1, 1, 0.5, 10)}});
}

TEST(TrackWalk, DurationsThatAreNoNumbersNeverDivide)
{
    // A cross head and tail with a duration of 0, below 0, NaN or infinite
    // counts as none: the head never applies, the tail only at the final
    // instant with type 0.
    std::vector<Row> rows;
    for (const float bad : {0.0f, -1.0f, kNaN, kInfinity, -kInfinity}) {
        const std::vector<TrackWalkClip> track{clip(0, 4, bad, 3, bad, 3), clip(4, 4)};
        rows.push_back({"start", track, 0, shows(0, 1, -1, 0, 1, 0)});
        rows.push_back({"middle", track, 2, shows(0, 1, -1, 0, 1, 0)});
        rows.push_back({"final instant", track, 4, shows(0, 1, -1, 1, 0.999, 0)});
        rows.push_back({"next clip", track, 5, shows(1, 1, -1, 0, 1, 0)});
    }
    expectRows(rows);
}

TEST(TrackWalk, DurationsAreReadAsThirtyTwoBitFloats)
{
    // 0.1 s as a float is slightly more than 0.1: the head still runs at
    // exactly 10.1 s in double.
    const std::vector<TrackWalkClip> track{clip(10, 5, 0.1f, 1)};
    const TrackWalkResult got = TrackWalk::walk(std::span<const TrackWalkClip>(track), 10.1);
    EXPECT_EQ(got.transitionType, 1);
    EXPECT_LT(got.progress, 1e-6);
}

// The walk over a document's clips: windows start at the clip's
// transtionStartTime, so picture and seek agree.
class TrackWalkOnDocument : public testing::Test {
protected:
    // The project as the editor holds it: running starts worked out, as
    // after every edit.
    std::unique_ptr<VideoDataManager> load(const ProjectBuilder &builder)
    {
        auto doc = builder.load(m_dir.path() + QStringLiteral("/p%1").arg(++m_count));
        if (doc) doc->resetPlayDuration();
        return doc;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(TrackWalkOnDocument, BlendBetweenContiguousClips)
{
    // A 0-4 s, B 4-8 s, a 1 s cross-fade: B's running start is 3 s; from 3 s
    // to 4 s A is current with B incoming, just after 4 s B has no head.
    auto doc = load(ProjectBuilder().videos(0, {{"A", 4}, {"B", 4}}).transition(0, {0, 1}, 3, 3, {1}));
    ASSERT_TRUE(doc);
    const auto clips = doc->materialsWithOrbitIndex(0);
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_DOUBLE_EQ(clips[1]->transtionStartTime(), 3.0);
    for (const double x : {3.0, 3.5, 4.0}) {
        SCOPED_TRACE(x);
        const TrackWalkResult got = TrackWalk::walk(clips, x);
        EXPECT_EQ(got.current, 0);
        EXPECT_EQ(got.next, 1);
        EXPECT_EQ(got.transitionType, 3);
        EXPECT_NEAR(got.currentAlpha + got.nextAlpha, 1.0, 1e-9);
    }
    const TrackWalkResult after = TrackWalk::walk(clips, 4.01);
    EXPECT_EQ(after.current, 1);
    EXPECT_EQ(after.transitionType, 0);
    EXPECT_FALSE(after.hasNext());
    EXPECT_EQ(TrackWalk::walk(clips, 7.0).current, 1);
    EXPECT_FALSE(TrackWalk::walk(clips, 7.01).hasCurrent());
}

TEST_F(TrackWalkOnDocument, BlendBetweenClipsWithAGap)
{
    // A 0-4 s, B placed at 5 s (a 1 s gap), a 1 s cross-fade between them.
    // B runs from A's end less the overlap: 3 s to 7 s.
    auto doc = load(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 5, 4).transition(0, {0, 1}, 3, 3, {1}));
    ASSERT_TRUE(doc);
    const auto clips = doc->materialsWithOrbitIndex(0);
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_DOUBLE_EQ(clips[1]->transtionStartTime(), 3.0);

    const TrackWalkResult overlap = TrackWalk::walk(clips, 3.5);
    EXPECT_EQ(overlap.current, 0);
    EXPECT_EQ(overlap.next, 1);
    EXPECT_NEAR(overlap.nextAlpha, 0.5, 1e-6);

    // At 4.5 s B is 1.5 s in: past its head, and its frame is media 1.5 s.
    const TrackWalkResult after = TrackWalk::walk(clips, 4.5);
    EXPECT_EQ(after.current, 1);
    EXPECT_EQ(after.transitionType, 0);
    EXPECT_DOUBLE_EQ(after.progress, 1.0);
    EXPECT_DOUBLE_EQ(ClipMediaTime::mediaTimeOf(*clips[1], 4.5), 1.5);

    // B ends at 7 s, where its frames end.
    EXPECT_EQ(TrackWalk::walk(clips, 7.0).current, 1);
    EXPECT_FALSE(TrackWalk::walk(clips, 7.01).hasCurrent());
}

TEST_F(TrackWalkOnDocument, BlendTailWithoutAMatchingHead)
{
    // A wipe at A's end (a tail of its own, not a transition between two
    // clips): B keeps its place at 4 s, so B shows to its end at 8 s.
    auto doc = load(ProjectBuilder().clip(0, "A", 0, 4).clip(0, "B", 4, 4).transition(0, {0}, 2, 5, {1}));
    ASSERT_TRUE(doc);
    const auto clips = doc->materialsWithOrbitIndex(0);
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_DOUBLE_EQ(clips[1]->transtionStartTime(), 4.0);

    const TrackWalkResult tail = TrackWalk::walk(clips, 3.5);
    EXPECT_EQ(tail.current, 0);
    EXPECT_EQ(tail.transitionType, 5);
    EXPECT_EQ(tail.next, 1);
    EXPECT_EQ(TrackWalk::walk(clips, 4.0).current, 0);
    EXPECT_EQ(TrackWalk::walk(clips, 4.5).current, 1);
    EXPECT_EQ(TrackWalk::walk(clips, 7.5).current, 1);
    EXPECT_EQ(TrackWalk::walk(clips, 8.0).current, 1);
    EXPECT_FALSE(TrackWalk::walk(clips, 8.01).hasCurrent());
}

TEST_F(TrackWalkOnDocument, SummaryEntriesAreReadWithTheirTypesAndDurations)
{
    auto doc = load(ProjectBuilder()
                        .clip(0, "A", 0, 4)
                        .clip(0, "B", 4, 4)
                        .transition(0, {0}, 1, 1, {0.5})
                        .transition(0, {1}, 2, 10, {2}));
    ASSERT_TRUE(doc);
    const auto clips = doc->materialsWithOrbitIndex(0);
    ASSERT_EQ(clips.size(), 2u);
    const TrackWalkClip a = TrackWalk::clipOf(*clips[0]);
    EXPECT_EQ(a.headType, 1);
    EXPECT_FLOAT_EQ(a.headDuration, 0.5f);
    EXPECT_EQ(a.tailType, 0);
    EXPECT_FLOAT_EQ(a.tailDuration, 0.0f);
    const TrackWalkClip b = TrackWalk::clipOf(*clips[1]);
    EXPECT_DOUBLE_EQ(b.start, 4.0);
    EXPECT_DOUBLE_EQ(b.duration, 4.0);
    EXPECT_EQ(b.tailType, 10);
    EXPECT_FLOAT_EQ(b.tailDuration, 2.0f);

    // A null slot in the list lies under no playhead.
    std::vector<std::shared_ptr<OVSource>> withHole{nullptr, clips[1]};
    EXPECT_EQ(TrackWalk::walk(withHole, 0.0).current, -1);
    EXPECT_EQ(TrackWalk::walk(withHole, 5.0).current, 1);
}

} // namespace
