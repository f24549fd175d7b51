// How a track routes clips to its two view sets: a clip keeps its set (and
// its frame player) while it is current or next, the current clip's view
// lies on top, a gap or an empty track shows nothing, a selected clip's
// view is at alpha 0, `enabled` is only a flag, and sound starts only while
// playing a shown track.

#include "tests/preview-frames/FrameTestSupport.h"
#include "tests/sound/SoundHarness.h"

#include "app/model/sources/ClipMediaTime.h"
#include "app/preview/ClipFramePlayer.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "app/sound/AudioItem.h"

#include <gtest/gtest.h>

namespace preview_frames_test {
namespace {

using quiblet::test::SoundHarness;

// Whether the set's view lies above the other set's.
bool onTop(const PlayPixovaView &track, const PixovaViewSet &set)
{
    return track.playContentView()->children().constLast() == set.widget();
}

// Three clips A 0-4, B 4-8 (blended in from 3 s), C 8-12.
std::vector<std::shared_ptr<OVSource>> threeClips(const QString &path)
{
    auto a = videoClip(path, 0, 4);
    auto b = videoClip(path, 3, 5);
    b->setStartTime(4);
    auto c = videoClip(path, 8, 4);
    setTransition(*a, "tail", 3, 1);
    setTransition(*b, "first", 3, 1);
    return {a, b, c};
}

TEST(TrackViewSets, AClipKeepsItsSetWhileCurrentOrNext)
{
    const QString path = makeClip(25, 12);
    ASSERT_FALSE(path.isEmpty());
    TrackWindow window;
    const auto clips = threeClips(path);
    window.setClips(0, clips);
    PlayPixovaView &track = window.track();
    const PixovaViewSet &first = track.firstSet();
    const PixovaViewSet &second = track.secondSet();

    ASSERT_TRUE(window.showAt(1));
    EXPECT_EQ(first.source(), clips[0]);
    EXPECT_TRUE(second.isFree());
    const ClipFramePlayer *playerA = first.player();

    // In the blend A stays where it is and on top; B takes the free set.
    ASSERT_TRUE(window.showAt(3.5));
    EXPECT_EQ(first.source(), clips[0]);
    EXPECT_EQ(first.player(), playerA);
    EXPECT_EQ(second.source(), clips[1]);
    EXPECT_TRUE(onTop(track, first));
    const ClipFramePlayer *playerB = second.player();

    // B goes on in its set, now on top; A's set is freed for C.
    ASSERT_TRUE(window.showAt(4.5));
    EXPECT_EQ(track.source(), clips[1]);
    EXPECT_EQ(second.source(), clips[1]);
    EXPECT_EQ(second.player(), playerB);
    EXPECT_TRUE(first.isFree());
    EXPECT_TRUE(onTop(track, second));

    ASSERT_TRUE(window.showAt(9));
    EXPECT_EQ(first.source(), clips[2]);
    EXPECT_TRUE(second.isFree());
    EXPECT_TRUE(onTop(track, first));
}

TEST(TrackViewSets, NothingShowsOnAnEmptyTrackOrInAGap)
{
    TrackWindow window;
    PlayPixovaView &track = window.track();
    ASSERT_TRUE(window.showAt(2));
    EXPECT_EQ(track.firstSet().alpha(), 0);
    EXPECT_EQ(track.secondSet().alpha(), 0);

    const auto clip = pictureClip(solid(Qt::red), 0, 2);
    window.setClips(0, {clip, pictureClip(solid(Qt::blue), 5, 2)});
    ASSERT_TRUE(window.showAt(1));
    EXPECT_EQ(track.firstSet().alpha(), 1);
    // In the gap the set keeps its clip but shows nothing; the source stays.
    ASSERT_TRUE(window.showAt(3));
    EXPECT_EQ(track.firstSet().source(), clip);
    EXPECT_EQ(track.firstSet().alpha(), 0);
    EXPECT_EQ(track.source(), clip);
    EXPECT_EQ(pixelAt(window.composite(), {0.5, 0.5}).alpha(), 0);
}

TEST(TrackViewSets, ASelectedClipIsDrawnByItsOverlayInstead)
{
    TrackWindow window;
    PlayPixovaView &track = window.track();
    window.setClips(0, {pictureClip(solid(Qt::red), 0, 2)});
    ASSERT_TRUE(window.showAt(1));
    track.setIsMove(true);
    EXPECT_EQ(track.firstSet().alpha(), 0);
    ASSERT_TRUE(window.showAt(1.5));
    EXPECT_EQ(track.firstSet().alpha(), 0);
    track.setIsMove(false);
    EXPECT_EQ(track.firstSet().alpha(), 1);
}

TEST(TrackViewSets, EnabledIsAStoredFlag)
{
    TrackWindow window;
    PlayPixovaView &track = window.track();
    track.setEnabled(false);
    EXPECT_FALSE(track.enabled());
    EXPECT_TRUE(track.isEnabled());
}

TEST(TrackViewSets, SoundStartsOnlyWhilePlayingAShownTrack)
{
    SoundHarness harness;
    const QString path = quiblet::test::SoundSamples::videoWithTone();
    TrackWindow window(1, &harness.engine());
    PlayPixovaView &track = window.track();
    // Speed 2, trim 1 s: 1 s into the clip sounds from 1 + 1 / 2 on the
    // speed-scaled timeline.
    auto clip = videoClip(path, 10, 1, 2, 1);
    clip->setAudioFilePath(path);
    window.setClips(0, {clip});
    ASSERT_TRUE(window.showAt(11));

    track.hide();
    track.play();
    EXPECT_EQ(track.currentAudioItem(), nullptr);
    track.show();
    track.play();
    ASSERT_NE(track.currentAudioItem(), nullptr);
    EXPECT_DOUBLE_EQ(track.currentAudioItem()->currentTime(), 1.5);
    // Hiding silences at once.
    track.hide();
    EXPECT_EQ(track.currentAudioItem(), nullptr);
    track.show();
    track.stop();
    EXPECT_FALSE(track.isPlay());
    EXPECT_TRUE(track.firstSet().isFree());
}

// While playing, the clip that shows within a second is loaded into the
// free set ahead, hidden and silent, with the first frame it will show
// drawn; it keeps that set and player when it shows. Not while stopped.
TEST(TrackViewSets, WhilePlayingTheClipThatShowsNextIsLoadedHiddenASecondAhead)
{
    SoundHarness harness;
    const QString path = makeClip(25, 12);
    ASSERT_FALSE(path.isEmpty());
    TrackWindow window(1, &harness.engine());
    const auto clips = threeClips(path);
    for (const auto &clip : clips) std::static_pointer_cast<OVVideoSource>(clip)->setAudioFilePath(path);
    window.setClips(0, clips);
    PlayPixovaView &track = window.track();
    const PixovaViewSet &first = track.firstSet();
    const PixovaViewSet &second = track.secondSet();

    ASSERT_TRUE(window.showAt(2.5));
    EXPECT_TRUE(second.isFree()) << "nothing is loaded ahead while stopped";

    track.play();
    // B blends in from 3 s.
    ASSERT_TRUE(window.showAt(2.5));
    EXPECT_EQ(first.source(), clips[0]);
    ASSERT_EQ(second.source(), clips[1]);
    EXPECT_EQ(second.alpha(), 0);
    EXPECT_EQ(track.audio().audioItem(TrackAudio::Slot::Second), nullptr);
    ASSERT_NE(second.player(), nullptr);
    const ClipFramePlayer *playerB = second.player();
    second.player()->waitUntilAnswered();
    ASSERT_TRUE(second.player()->shownFrameTime().has_value());
    // B's clip time at 3 s, its first time shown.
    EXPECT_NEAR(*second.player()->shownFrameTime(), ClipMediaTime::mediaTimeOf(*clips[1], 3.0), 1.0 / 25);
    ASSERT_TRUE(window.showAt(2.6));
    EXPECT_EQ(second.alpha(), 0) << "still hidden on the next update";

    ASSERT_TRUE(window.showAt(3.5));
    EXPECT_EQ(second.player(), playerB);
    EXPECT_GT(second.alpha(), 0);

    // C starts at 8 without a blend: loaded once it is a second away.
    ASSERT_TRUE(window.showAt(6.5));
    EXPECT_TRUE(first.isFree());
    ASSERT_TRUE(window.showAt(7.2));
    EXPECT_EQ(first.source(), clips[2]);
    EXPECT_EQ(first.alpha(), 0);
    EXPECT_EQ(track.audio().audioItem(TrackAudio::Slot::First), nullptr);
    EXPECT_TRUE(onTop(track, second));

    // Back before it: the loaded clip goes again.
    ASSERT_TRUE(window.showAt(5));
    EXPECT_TRUE(first.isFree());
    track.stop();
    EXPECT_TRUE(first.isFree());
    EXPECT_TRUE(second.isFree());
}

TEST(TrackViewSets, AGapWhilePlayingSilencesTheTrackButKeepsItsClip)
{
    SoundHarness harness;
    const QString path = quiblet::test::SoundSamples::videoWithTone();
    TrackWindow window(1, &harness.engine());
    PlayPixovaView &track = window.track();
    auto clip = videoClip(path, 0, 2);
    clip->setAudioFilePath(path);
    window.setClips(0, {clip});
    ASSERT_TRUE(window.showAt(1));
    track.play();
    ASSERT_NE(track.currentAudioItem(), nullptr);

    ASSERT_TRUE(window.showAt(2.5));
    EXPECT_TRUE(track.isPlay());
    EXPECT_EQ(track.currentAudioItem(), nullptr);
    EXPECT_EQ(track.audio().audioItem(TrackAudio::Slot::First), nullptr);
    EXPECT_EQ(track.firstSet().source(), clip);
    EXPECT_EQ(track.firstSet().alpha(), 0);
}

} // namespace
} // namespace preview_frames_test
