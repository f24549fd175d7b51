// Where a clip is in its medium at a playhead time, for its frames and
// for its sound.

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/ClipMediaTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// NaN compares false with everything, so a check such as speed <= 0 would let it through; the
// table needs it beside 0 and a negative speed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ClipMediaTime, FrameTimes)
{
    // elapsed and duration are timeline seconds, while trim and expected are media seconds; speed
    // is media seconds per timeline second.
    struct Row {
        const char *what;
        double elapsed, duration, speed, trim;
        bool reversed;
        double expected;
    };
    // Forward rows expect elapsed * speed + trim, with elapsed held at 0 or more: 3 * 2 + 1 = 7.
    // Reversed rows expect (duration - elapsed) * speed + trim, with elapsed held at duration or
    // less: (4 - 0) * 2 + 1 = 9 at the start, falling to the trim at the end.
    const Row rows[] = {
        {"plain", 2.5, 10, 1, 0, false, 2.5},
        {"trim is media time", 2.5, 10, 1, 1.5, false, 4.0},
        {"speed 2 with trim 1, 3 s in", 3, 10, 2, 1, false, 7.0},
        {"speed 0.5, 4 s in", 4, 10, 0.5, 0, false, 2.0},
        {"before the start counts as the start", -1, 10, 2, 1, false, 1.0},
        {"reversed at its start: the end of its media", 0, 4, 2, 1, true, 9.0},
        {"reversed at its end: the trim", 4, 4, 2, 1, true, 1.0},
        {"reversed 1 s in", 1, 4, 1, 0, true, 3.0},
        {"reversed past its end counts as its end", 5, 4, 1, 0.5, true, 0.5},
        {"speed narrowed to 32 bits", 10, 20, 1.1, 0, false, 10 * double(1.1f)},
        {"speed 0 counts as 1", 2, 10, 0, 1, false, 3.0},
        {"negative speed counts as 1", 2, 10, -2, 1, false, 3.0},
        {"NaN speed counts as 1", 2, 10, kNaN, 1, false, 3.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(ClipMediaTime::mediaTime(row.elapsed, row.duration, row.speed, row.trim, row.reversed),
                         row.expected);
    }
}

TEST(ClipMediaTime, SoundStartsOnTheSpeedScaledTimeline)
{
    struct Row {
        const char *what;
        double elapsed, trim, speed, expected;
    };
    // Only the trim is divided by the speed, as elapsed is already timeline time: 3 + 1 / 2 = 3.5,
    // and 4 + 1 / 0.5 = 6.
    const Row rows[] = {
        {"speed 2 with trim 1, 3 s in", 3, 1, 2, 3.5},
        {"speed 0.5, 4 s in", 4, 0, 0.5, 4.0},
        {"speed 0.5 with trim 1", 4, 1, 0.5, 6.0},
        {"speed 0 counts as 1", 1, 2, 0, 3.0},
        {"infinite speed counts as 1", 1, 2, std::numeric_limits<double>::infinity(), 3.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(ClipMediaTime::soundStartTime(row.elapsed, row.trim, row.speed), row.expected);
        // The sound's start on the scaled timeline is the frame's media
        // time over the speed.
        const double speed = ClipMediaTime::usableSpeed(row.speed);
        EXPECT_NEAR(ClipMediaTime::soundStartTime(row.elapsed, row.trim, row.speed) * speed,
                    row.elapsed * speed + row.trim, 1e-12);
    }
}

TEST(ClipMediaTime, SourcesCountFromTheirKeyframeStart)
{
    // A track clip counts from its running start, not its stored start.
    const auto clip = OVVideoSource::init();
    // The two starts differ so that a mix-up shows: at 12 s the clip is 3 s in, giving 3 * 2 + 1 =
    // 7, where the stored start would give 5.
    clip->setStartTime(10);
    clip->setTranstionStartTime(9);
    clip->setDuration(4);
    clip->setSpeed(2);
    clip->setTrimLocation(1);
    EXPECT_DOUBLE_EQ(ClipMediaTime::mediaTimeOf(*clip, 12), 7.0);
    EXPECT_DOUBLE_EQ(ClipMediaTime::soundStartTimeOf(*clip, 12), 3.5);
    // Reversed, the 4 s clip runs from 4 * 2 + 1 = 9 at its running start, 9 s, down to its trim
    // at 13 s.
    clip->setIsRewind(true);
    EXPECT_DOUBLE_EQ(ClipMediaTime::mediaTimeOf(*clip, 9), 9.0);
    EXPECT_DOUBLE_EQ(ClipMediaTime::mediaTimeOf(*clip, 13), 1.0);

    // A layer sound counts from its start at speed 1.
    const auto audio = OVAudioSource::init();
    audio->setStartTime(5);
    audio->setTranstionStartTime(2);
    audio->setTrimLocation(0.5);
    // 1 s after the start at 5 s, plus the trim of 0.5; counting from 2 s would give 4.5.
    EXPECT_DOUBLE_EQ(ClipMediaTime::soundStartTimeOf(*audio, 6), 1.5);
    EXPECT_DOUBLE_EQ(ClipMediaTime::speedOf(*audio), 1.0);
}

TEST(ClipMediaTime, ShownFrameIsTheLastAtOrBeforeTheTime)
{
    const std::vector<double> pts{0.0, 0.04, 0.08, 0.12};
    struct Row {
        double m;
        qsizetype expected;
    };
    // Times outside the list are held to its first or last frame; 0.1 lies between 0.08 and 0.12
    // and so gives index 2.
    const Row rows[] = {{0.0, 0}, {0.039, 0}, {0.04, 1}, {0.1, 2}, {0.12, 3}, {5.0, 3}, {-1.0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.m);
        EXPECT_EQ(ClipMediaTime::shownFrameIndex(pts, row.m), row.expected);
    }
    // An empty list has no frame to hold to, so a caller must check for -1 before indexing.
    EXPECT_EQ(ClipMediaTime::shownFrameIndex({}, 1.0), -1);
}

} // namespace
