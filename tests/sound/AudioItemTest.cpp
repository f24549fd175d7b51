// Clip and layer sound through the sound engine's null output: where the
// sound starts in its medium, its pitch at other speeds, its volume, its
// position, and the sources that stay silent.

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/sound/AudioItem.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/sound/SoundHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using quiblet::test::MediaSamples;
using quiblet::test::SoundHarness;
using quiblet::test::SoundSamples;
using quiblet::test::rms;
using quiblet::test::zeroCrossingFrequency;

// A video clip playing `path` (its extracted sound path set, so nothing
// extracts).
std::shared_ptr<OVVideoSource> videoClip(const QString &path, double speed = 1, double trim = 0)
{
    const auto clip = OVVideoSource::init();
    clip->setDuration(10);
    clip->setAudioFilePath(path);
    clip->setFilePath(path);
    clip->setSpeed(speed);
    clip->setTrimLocation(trim);
    return clip;
}

// Counts over 0.2 s of output, so the caller has to run the harness for at least 0.22 s. At 440 Hz
// that is 88 cycles; being off by one is about 1.1 %, inside the 2 % the tests allow.
double measuredFrequency(const SoundHarness &harness)
{
    // Past the tempo filter's first window.
    return zeroCrossingFrequency(harness.received(0.02, 0.22), SoundHarness::kRate);
}

TEST(AudioItem, SoundsTheMediaTimeOfThePlayheadAtItsPitch)
{
    const QString tone = SoundSamples::steppedTone();
    ASSERT_FALSE(tone.isEmpty());
    struct Row {
        const char *what;
        double speed, trim, elapsed;
        int mediaSecond;
    };
    // The expected media second is trim + elapsed * speed: 1 + 3 * 2 = 7 in the first row, 0 + 12
    // * 0.25 = 3 in the last. The tone changes with the second, so a wrong start shows up as a
    // wrong pitch. At speed 4 the measured span covers media 6.08 to 6.88 s, so a window much
    // longer than 0.22 s would run into the next step.
    const Row rows[] = {
        {"speed 2, trim 1, 3 s in: media 7 s", 2, 1, 3, 7},
        {"speed 0.5, 4 s in: media 2 s", 0.5, 0, 4, 2},
        {"speed 1 with trim 2, 3 s in", 1, 2, 3, 5},
        {"speed 4 (two tempo stages)", 4, 0, 1.5, 6},
        {"speed 0.25 (two tempo stages)", 0.25, 0, 12, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new harness for each row makes received() count from 0 again. It is declared before
        // the item, so the item is destroyed while its engine still exists.
        SoundHarness harness;
        const auto clip = videoClip(tone, row.speed, row.trim);
        auto item = AudioItem::initWithFilePath(clip->audioFilePath(), &harness.engine());
        ASSERT_TRUE(item);
        // The item was made from the path alone; the source gives it the clip's speed.
        item->setSource(clip);
        item->audioPlayWithTime(ClipMediaTime::soundStartTime(row.elapsed, row.trim, row.speed));
        harness.run(0.3);
        const double expected = SoundSamples::steppedFrequency(row.mediaSecond);
        EXPECT_NEAR(measuredFrequency(harness), expected, expected * 0.02);
    }
}

TEST(AudioItem, VideoSoundKeepsItsPitchAtOtherSpeeds)
{
    const QString video = SoundSamples::videoWithTone();
    ASSERT_FALSE(video.isEmpty());
    for (const double speed : {1.0, 2.0, 0.5, 3.0}) {
        SCOPED_TRACE(speed);
        SoundHarness harness;
        auto item = AudioItem::initWithSource(videoClip(video, speed), &harness.engine());
        ASSERT_TRUE(item);
        item->audioPlayWithTime(0.2);
        harness.run(0.3);
        // Playing the samples faster or slower without correction would give 880 Hz at speed 2 and
        // 220 Hz at 0.5, far outside the 8.8 Hz allowed.
        EXPECT_NEAR(measuredFrequency(harness), 440.0, 440.0 * 0.02);
    }
}

TEST(AudioItem, VolumeFollowsTheSwitches)
{
    struct Row {
        const char *what;
        bool mute, effect;
        double v;
        float expected;
    };
    // With keyframes on, the value is halved: 1.6 becomes 0.8. With them off, the value passed in
    // is ignored and the volume is 1. Mute wins over both.
    const Row rows[] = {
        {"keyframes on: half the keyframed volume", false, true, 1.6, 0.8f},
        {"keyframes off: full volume", false, false, 1.6, 1.0f},
        {"muted", true, false, 1.6, 0.0f},
        {"muted with keyframes on", true, true, 1.6, 0.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SoundHarness harness;
        const auto clip = videoClip(SoundSamples::videoWithTone());
        clip->parameter()->setIsMute(row.mute);
        clip->parameter()->setIsEffect(row.effect);
        auto item = AudioItem::initWithSource(clip, &harness.engine());
        ASSERT_TRUE(item);
        item->setVolume(row.v);
        EXPECT_EQ(item->volume(), row.expected);
    }
}

// The test above reads the volume back; this one measures that it really changes the samples.
// Loudness grows in step with the volume, so 0.8 against 1.0 has to give a ratio of 0.8.
TEST(AudioItem, VolumeScalesWhatIsPlayed)
{
    const QString video = SoundSamples::videoWithTone();
    double level[2] = {};
    for (const bool effect : {false, true}) {
        SoundHarness harness;
        const auto clip = videoClip(video);
        clip->parameter()->setIsEffect(effect);
        auto item = AudioItem::initWithSource(clip, &harness.engine());
        item->setVolume(1.6);
        item->audioPlayWithTime(0.5);
        harness.run(0.5);
        // The flag is the index: level[0] is full volume, level[1] the keyframed one. The first
        // and last 0.05 s are left out, so that the edges of the run do not count.
        level[effect] = rms(harness.received(0.05, 0.45));
    }
    // Makes sure there was sound at all before dividing by it.
    ASSERT_GT(level[0], 0.05);
    EXPECT_NEAR(level[1] / level[0], 0.8, 0.01);
}

TEST(AudioItem, MutedStaysSilentOnLaterStarts)
{
    SoundHarness harness;
    const auto clip = videoClip(SoundSamples::videoWithTone());
    clip->parameter()->setIsMute(true);
    clip->parameter()->setIsEffect(false);
    auto item = AudioItem::initWithSource(clip, &harness.engine());
    item->audioPlayWithTime(0.5);
    harness.run(0.2);
    // Starting a muted clip sets the volume to 0 without any call to setVolume, and that 0 stays
    // with the item.
    EXPECT_EQ(item->volume(), 0.0f);
    // Unmuting alone raises nothing: the next start still plays at 0.
    clip->parameter()->setIsMute(false);
    item->audioPlayWithTime(0.5);
    harness.run(0.2);
    EXPECT_EQ(item->volume(), 0.0f);
    EXPECT_EQ(rms(harness.received()), 0.0);
    // setVolume with the mute off brings the sound back.
    item->setVolume(1.0);
    EXPECT_EQ(item->volume(), 1.0f);
    harness.run(0.2);
    // The volume went up at 0.4 s while the item was playing, with no new start. Listening begins
    // at 0.45 s, because what had been written ahead by then was still at volume 0.
    EXPECT_GT(rms(harness.received(0.45)), 0.08);
}

TEST(AudioItem, ReversedClipsAreSilent)
{
    SoundHarness harness;
    const auto clip = videoClip(SoundSamples::videoWithTone());
    clip->setIsRewind(true);
    auto item = AudioItem::initWithSource(clip, &harness.engine());
    item->audioPlayWithTime(0.5);
    harness.run(0.3);
    // The start itself is refused, so the item does not count as playing while silent.
    EXPECT_FALSE(item->isPlaying());
    EXPECT_EQ(rms(harness.received()), 0.0);
}

TEST(AudioItem, ADroppedItemIsSilentAtOnce)
{
    SoundHarness harness;
    auto item = AudioItem::initWithSource(videoClip(SoundSamples::videoWithTone()), &harness.engine());
    item->audioPlayWithTime(0.5);
    harness.run(0.2);
    // Marks where the engine had got to when the item was dropped. Dividing by the rate turns it
    // into seconds for received(), so frames handed over earlier are left out and only what was
    // mixed afterwards has to be silent.
    const qint64 before = harness.engine().framesWritten();
    EXPECT_GT(rms(harness.received()), 0.05);
    item.reset();
    harness.run(0.2);
    EXPECT_EQ(rms(harness.received(double(before) / SoundHarness::kRate)), 0.0);
}

TEST(AudioItem, StopPausesAndKeepsThePosition)
{
    SoundHarness harness;
    auto item = AudioItem::initWithSource(videoClip(SoundSamples::videoWithTone()), &harness.engine());
    item->audioPlayWithTime(0.5);
    harness.run(0.3);
    item->audioStop();
    // Read after the stop, while the engine keeps running for another 0.2 s. The position must not
    // move at all, so the check is for equality.
    const double stoppedAt = item->currentTime();
    const qint64 before = harness.engine().framesWritten();
    harness.run(0.2);
    EXPECT_FALSE(item->isPlaying());
    EXPECT_EQ(item->currentTime(), stoppedAt);
    EXPECT_EQ(rms(harness.received(double(before) / SoundHarness::kRate)), 0.0);
}

TEST(AudioItem, PositionIsWhatTheOutputPlayed)
{
    SoundHarness harness;
    auto item = AudioItem::initWithSource(videoClip(SoundSamples::steppedTone(), 2), &harness.engine());
    item->audioPlayWithTime(1.0);
    // Until the output has played something, the position is the start time that was asked for.
    EXPECT_DOUBLE_EQ(item->currentTime(), 1.0);
    harness.run(1.0);
    // One second played, on the speed-scaled timeline.
    EXPECT_NEAR(item->currentTime(), 2.0, 1.0 / SoundHarness::kRate);
    // Written ahead is not played: a stalled output keeps the position.
    EXPECT_GT(harness.engine().framesWritten(), harness.engine().framesPlayed());
    // After a long stall the output plays only what it held, not the time
    // that passed.
    harness.jump(0.5);
    // Of the 0.5 s jump only the 0.05 s still held by the output was played, so the position goes
    // from 2.0 to 2.05. Counting by the clock would give 2.5.
    const double afterStall = item->currentTime();
    EXPECT_LT(afterStall, 2.0 + 0.5);
    EXPECT_NEAR(afterStall, 2.0 + 0.05, 0.002);
}

TEST(AudioItem, MissingOrUnreadableMediaStaySilent)
{
    const QString rows[] = {
        MediaSamples::folder() + QStringLiteral("/missing.mp4"),
        MediaSamples::file(QStringLiteral("garbage.mp4"), QByteArray(8192, '\x7f')),
        SoundSamples::silentVideo(),
    };
    for (const QString &path : rows) {
        SCOPED_TRACE(path.toStdString());
        SoundHarness harness;
        auto item = AudioItem::initWithSource(videoClip(path), &harness.engine());
        // Creating the item does not open the media, so it works for all three paths; the trouble
        // shows only when playing is tried.
        ASSERT_TRUE(item);
        item->audioPlayWithTime(0.5);
        harness.run(0.2);
        EXPECT_FALSE(item->isPlaying());
        EXPECT_EQ(rms(harness.received()), 0.0);
        // With nothing to play, the engine still writes silence and keeps its 2400 frames ahead of
        // the output, so bad media does not hold it up.
        EXPECT_EQ(harness.engine().framesWritten(), harness.engine().framesPlayed() + 2400);
    }
}

TEST(AudioItem, CreationNeedsAPath)
{
    SoundHarness harness;
    EXPECT_FALSE(AudioItem::initWithSource(nullptr, &harness.engine()));
    // A source without a path is refused just like no source at all.
    EXPECT_FALSE(AudioItem::initWithSource(OVAudioSource::init(), &harness.engine()));
    EXPECT_FALSE(AudioItem::initWithFilePath(QString(), &harness.engine()));
    // Any path that is not empty will do, even if no such file exists.
    EXPECT_TRUE(AudioItem::initWithFilePath(QStringLiteral("/anything.mp4"), &harness.engine()));
}

TEST(AudioItem, LayerSoundPlaysAtItsOwnSpeed)
{
    // An audio layer: speed 1, counted from its start.
    SoundHarness harness;
    const auto audio = OVAudioSource::init();
    audio->setFilePath(SoundSamples::steppedTone());
    // The layer starts at 10 s and the playhead is at 14 s, so the sound begins 4 s into the
    // medium and has to have the pitch of second 4. Without taking off the start time it would be
    // that of second 14.
    audio->setStartTime(10);
    auto item = AudioItem::initWithSource(audio, &harness.engine());
    ASSERT_TRUE(item);
    item->audioPlayWithTime(ClipMediaTime::soundStartTimeOf(*audio, 14));
    harness.run(0.3);
    EXPECT_NEAR(measuredFrequency(harness), SoundSamples::steppedFrequency(4), SoundSamples::steppedFrequency(4) * 0.02);
}

} // namespace
