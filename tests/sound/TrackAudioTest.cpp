// The sound of a track: which clips sound, from where, once per entry,
// only while playing and never while the track view is hidden.

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/sound/AudioItem.h"
#include "app/sound/TrackAudio.h"
#include "tests/sound/SoundHarness.h"

#include <gtest/gtest.h>

namespace {

using quiblet::test::SoundHarness;
using quiblet::test::SoundSamples;
using quiblet::test::rms;
using Slot = TrackAudio::Slot;

// A video clip on a track running from `start`, 10 s long (its medium the
// 10 s stepped tone).
std::shared_ptr<OVVideoSource> trackClip(double start, double speed = 1, double trim = 0)
{
    const auto clip = OVVideoSource::init();
    clip->setDuration(10);
    const QString video = SoundSamples::steppedTone();
    clip->setAudioFilePath(video);
    clip->setFilePath(video);
    clip->setStartTime(start);
    clip->setTranstionStartTime(start);
    clip->setSpeed(speed);
    clip->setTrimLocation(trim);
    return clip;
}

class TrackAudioTest : public testing::Test {
protected:
    SoundHarness m_harness;
    TrackAudio m_track{&m_harness.engine()};
};

TEST_F(TrackAudioTest, ASoundStartsOnceWhereTheClipIs)
{
    // Speed 2, trim 1 s, 3 s into the clip: 3 + 1 / 2 on the scaled timeline.
    const auto clip = trackClip(10, 2, 1);
    m_track.play(clip, nullptr, 13);
    AudioItem *item = m_track.audioItem(Slot::First);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_track.currentAudioItem(), item);
    EXPECT_EQ(item->source(), clip);
    EXPECT_DOUBLE_EQ(item->currentTime(), 3.5);
    EXPECT_EQ(m_track.audioItem(Slot::Second), nullptr);

    // Later ticks keep the sound going instead of starting it again.
    m_harness.run(0.2);
    m_track.addVideoAudioSource(clip, nullptr, 13.2);
    EXPECT_EQ(m_track.audioItem(Slot::First), item);
    EXPECT_NEAR(item->currentTime(), 3.7, 1e-9);
    EXPECT_GT(rms(m_harness.received(0.05)), 0.05);
}

TEST_F(TrackAudioTest, AClipSoundsOnlyOnceItHasBegun)
{
    const auto a = trackClip(0);
    const auto b = trackClip(4);
    // At A's first instant nothing has begun; B lies ahead.
    m_track.play(a, b, 0.0);
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    m_track.addVideoAudioSource(a, b, 0.04);
    ASSERT_NE(m_track.audioItem(Slot::First), nullptr);
    EXPECT_DOUBLE_EQ(m_track.audioItem(Slot::First)->currentTime(), 0.04);
    EXPECT_EQ(m_track.audioItem(Slot::Second), nullptr);
    // B comes in (a blend) and becomes the item started last.
    m_track.addVideoAudioSource(a, b, 4.5);
    ASSERT_NE(m_track.audioItem(Slot::Second), nullptr);
    EXPECT_DOUBLE_EQ(m_track.audioItem(Slot::Second)->currentTime(), 0.5);
    EXPECT_EQ(m_track.currentAudioItem(), m_track.audioItem(Slot::Second));
}

TEST_F(TrackAudioTest, NothingSoundsWhileStopped)
{
    m_track.addVideoAudioSource(trackClip(0), nullptr, 2);
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    EXPECT_FALSE(m_track.isPlay());

    m_track.play(trackClip(0), nullptr, 2);
    EXPECT_TRUE(m_track.isPlay());
    m_harness.run(0.2);
    const qint64 before = m_harness.engine().framesWritten();
    m_track.stop();
    EXPECT_FALSE(m_track.isPlay());
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    EXPECT_EQ(m_track.currentAudioItem(), nullptr);
    m_harness.run(0.2);
    EXPECT_EQ(rms(m_harness.received(double(before) / SoundHarness::kRate)), 0.0);
}

TEST_F(TrackAudioTest, AHiddenTrackNeverSounds)
{
    const auto clip = trackClip(0);
    m_track.setHidden(true);
    m_track.play(clip, nullptr, 2);
    EXPECT_FALSE(m_track.isPlay());
    m_track.addVideoAudioSource(clip, nullptr, 2.1);
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    m_harness.run(0.2);
    EXPECT_EQ(rms(m_harness.received()), 0.0);

    // Shown and playing, then hidden: silent at once.
    m_track.setHidden(false);
    const qint64 shown = m_harness.engine().framesWritten();
    m_track.play(clip, nullptr, 2.2);
    m_harness.run(0.2);
    EXPECT_GT(rms(m_harness.received(double(shown) / SoundHarness::kRate)), 0.05);
    const qint64 before = m_harness.engine().framesWritten();
    m_track.setHidden(true);
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    m_track.addVideoAudioSource(clip, nullptr, 2.5);
    m_harness.run(0.2);
    EXPECT_EQ(rms(m_harness.received(double(before) / SoundHarness::kRate)), 0.0);
}

TEST_F(TrackAudioTest, PicturesAndClipsWithoutASoundPathAreSilent)
{
    const auto picture = OVImageSource::init();
    picture->setImageType(2);
    const auto noPath = trackClip(0);
    noPath->setAudioFilePath(QString());
    m_track.play(picture, noPath, 2);
    EXPECT_TRUE(m_track.isPlay());
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    EXPECT_EQ(m_track.audioItem(Slot::Second), nullptr);
}

TEST_F(TrackAudioTest, DroppingASetSilencesItsItemOnly)
{
    const auto a = trackClip(0);
    const auto b = trackClip(0);
    m_track.play(a, b, 1);
    ASSERT_NE(m_track.audioItem(Slot::Second), nullptr);
    ASSERT_EQ(m_track.currentAudioItem(), m_track.audioItem(Slot::Second));
    m_track.dropItem(Slot::Second);
    EXPECT_EQ(m_track.currentAudioItem(), nullptr);
    EXPECT_NE(m_track.audioItem(Slot::First), nullptr);
    // A clip entering the freed set sounds again.
    m_track.addVideoAudioSource(a, b, 1.5);
    EXPECT_NE(m_track.audioItem(Slot::Second), nullptr);
    m_track.dropAll();
    EXPECT_EQ(m_track.audioItem(Slot::First), nullptr);
    EXPECT_EQ(m_track.audioItem(Slot::Second), nullptr);
}

} // namespace
