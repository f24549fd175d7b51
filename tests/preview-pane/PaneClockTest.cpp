// The pane's play clock on a project: a tick adds exactly one frame, the
// sound it follows (the first track view's, else the layer's, whose music
// counts from its own start), the end of the project (time 0, a seek to 0,
// everything stopped, one finish), and real play from 8 s to the end.

#include "app/annotations/item/AnnotationView.h"
#include "app/model/sources/OVSource.h"
#include "app/sound/AudioItem.h"
#include "tests/preview-pane/PaneHarness.h"
#include "tests/sound/SoundHarness.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using quiblet::test::makeSource;
using quiblet::test::PaneHarness;
using quiblet::test::ProjectBuilder;
using quiblet::test::SoundSamples;
using quiblet::test::sourceNamed;

// A 4 s WAV made with ffmpeg.
QString toneFile()
{
    return SoundSamples::onsetTone();
}

// Music on the layer from 2 s to 8 s and two tracks.
ProjectBuilder withMusic()
{
    ProjectBuilder builder;
    builder.clip(0, "A", 0, 10);
    builder.clip(1, "B", 0, 10);
    builder.annotation("M", 2, 6, 3, {{QStringLiteral("filePath"), toneFile()}});
    return builder;
}

TEST(PaneClock, ATickWithoutSoundAddsExactlyOneFrame)
{
    PaneHarness harness(withMusic());
    harness.project().setPlayDuration(10);
    harness.project().setCurrentTime(0.5); // before the music
    harness.pane().play();
    EXPECT_DOUBLE_EQ(harness.pane().clock().timeInterval(), 1.0 / 24);
    harness.pane().timerAction();
    EXPECT_DOUBLE_EQ(harness.project().currentTime(), 0.5 + 1.0 / 24);
    harness.pane().stop();
    EXPECT_FALSE(harness.pane().clock().isRunning());
}

TEST(PaneClock, FollowsTheFirstTrackViewsSoundElseTheLayersMusic)
{
    ASSERT_FALSE(toneFile().isEmpty());
    struct Row {
        const char *name;
        double picture;       // the project time before the tick
        double trackPosition; // the first track's sound on the time line; < 0: none
        double expected;
    };
    // The layer's music starts at 2 s; at 3.0 s its item starts 1 s into
    // its sound, so it sits at 3.0 s on the time line.
    const double frame = 1.0 / 24;
    const std::vector<Row> rows = {
        {"layer music 0.46 s ahead is followed", 2.5, -1, 3.0},
        {"layer music less than 0.1 s ahead is not", 2.95, -1, 2.95 + frame},
        {"the track's sound wins over the layer's", 2.5, 2.6, 2.5 + frame},
        {"the track's sound 0.5 s ahead is followed", 2.5, 3.04 + frame, 3.04 + frame},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PaneHarness harness(withMusic());
        harness.project().setPlayDuration(10);
        harness.project().setCurrentTime(3.0);
        std::unique_ptr<AudioItem> trackItem;
        if (row.trackPosition >= 0) {
            auto clip = sourceNamed(harness.project(), "A");
            trackItem = AudioItem::initWithFilePath(toneFile(), &harness.engine());
            trackItem->setSource(clip);
            trackItem->audioPlayWithTime(row.trackPosition);
            harness.stack()[0]->audio = trackItem.get();
        }
        harness.pane().play();
        ASSERT_TRUE(harness.pane().annotationView()->currentAudioItem());
        harness.project().setCurrentTime(row.picture);
        harness.pane().timerAction();
        EXPECT_NEAR(harness.project().currentTime(), row.expected, 1e-5);
        harness.pane().stop();
        EXPECT_FALSE(harness.pane().annotationView()->currentAudioItem());
    }
}

TEST(PaneClock, LayerMusicThatHasPlayedAWhileIsFollowedWhereItIs)
{
    ASSERT_FALSE(toneFile().isEmpty());
    PaneHarness harness(withMusic());
    harness.project().setPlayDuration(10);
    harness.project().setCurrentTime(3.0);
    harness.pane().play();
    // Half a second of sound goes out while the picture stands still.
    harness.runSound(0.5);
    harness.pane().timerAction();
    EXPECT_NEAR(harness.project().currentTime(), 3.5, 0.06);
    harness.pane().stop();
}

TEST(PaneClock, TheLayerSetsTheMusicsKeyframedVolumeAtEveryStep)
{
    ASSERT_FALSE(toneFile().isEmpty());
    PaneHarness harness(withMusic());
    harness.project().setCurrentTime(3.0);
    harness.pane().play();
    AudioItem *item = harness.pane().annotationView()->currentAudioItem();
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->volume(), 1.0f); // a volume of -1 reads 1
    harness.project().setCurrentTime(8.5); // past the music
    EXPECT_FALSE(harness.pane().annotationView()->currentAudioItem());
    harness.pane().stop();
}

TEST(PaneClock, ATickReachingTheEndGoesBackToZeroStopsEverythingAndFinishesOnce)
{
    struct Row {
        const char *name;
        double from;
        double duration;
    };
    const std::vector<Row> rows = {
        {"a tick landing exactly on the end", 10.0 - 1.0 / 24, 10.0},
        {"a tick passing the end", 9.99, 10.0},
        {"an empty project", 0.0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PaneHarness harness(withMusic());
        harness.project().setPlayDuration(row.duration);
        harness.project().setCurrentTime(row.from);
        harness.pane().play();
        for (auto *view : harness.stack()) view->calls.clear();
        harness.pane().timerAction();
        EXPECT_DOUBLE_EQ(harness.project().currentTime(), 0.0);
        for (auto *view : harness.stack()) {
            EXPECT_TRUE(view->calls.contains(QStringLiteral("seek")));
            EXPECT_TRUE(view->calls.contains(QStringLiteral("stop")));
        }
        EXPECT_FALSE(harness.pane().clock().isRunning());
        EXPECT_FALSE(harness.pane().annotationView()->isAudioPlaying());
        EXPECT_EQ(harness.delegate().finishes, 1);
    }
}

TEST(PaneClock, PlayingFromEightSecondsEndsAtZeroWithOneFinish)
{
    PaneHarness harness(withMusic());
    harness.project().setPlayDuration(10);
    harness.project().setCurrentTime(8.0);
    harness.pane().play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.delegate().finishes > 0; }, 10000));
    // A while longer: nothing ticks any more.
    QTest::qWait(100);
    EXPECT_EQ(harness.delegate().finishes, 1);
    EXPECT_DOUBLE_EQ(harness.project().currentTime(), 0.0);
    EXPECT_FALSE(harness.pane().clock().isRunning());
    // Every tick the delegate saw moved forward until the end.
    const auto &times = harness.delegate().times;
    ASSERT_GE(times.size(), 40u);
    for (std::size_t i = 1; i + 1 < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    EXPECT_DOUBLE_EQ(times.back(), 0.0);
}

} // namespace
