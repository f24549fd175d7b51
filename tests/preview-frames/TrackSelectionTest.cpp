// A selected clip on the real track view: its overlay shows the still frame
// in place of the views (the same picture within 40 dB, black where the
// clip's box leaves the canvas), the views come back when the playhead
// leaves the clip or the clip is deselected, and in a cross-fade each clip's
// frame comes from its own player, checked against ffmpeg's extracts.

#include "tests/media/support/MediaSamples.h"
#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/preview/ClipSelection.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace preview_frames_test {
namespace {

using quiblet::test::MediaSamples;

// The canvas inside a larger track view, so the overlay can reach past it.
constexpr QSize kTrackSize(240, 180);
constexpr QRect kCanvasRect(QPoint(40, 30), kCanvas);

QImage opaque(const QImage &image, const QRect &region)
{
    return image.copy(region).convertToFormat(QImage::Format_RGB32);
}

class TrackSelection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        project = std::make_shared<VideoDataManager>(m_folder.path());
        project->setScale(1);
    }

    // A track view larger than its canvas, on the project, and a 24 fps
    // clip over 0-2 s whose box has the canvas's size.
    PlayPixovaView &openTrack()
    {
        window = std::make_unique<TrackWindow>(1, nullptr, kTrackSize, kCanvasRect);
        window->track().setProject(project.get());
        const QString path = makeClip(24);
        EXPECT_FALSE(path.isEmpty());
        clip = videoClip(path, 0, 2);
        clip->setExportSize(QSizeF(kCanvas));
        return window->track();
    }

    std::shared_ptr<VideoDataManager> project;
    std::unique_ptr<TrackWindow> window;
    std::shared_ptr<OVVideoSource> clip;

private:
    QTemporaryDir m_folder;
};

TEST_F(TrackSelection, TheStillFrameReplacesTheViewsPicture)
{
    PlayPixovaView &track = openTrack();
    // The box lies 40 px right of the canvas's origin, so its last 40
    // columns fall outside the canvas.
    clip->setBaseFrame(QRectF(QPointF(40, 0), QSizeF(kCanvas)));
    window->setClips(0, {clip});
    ASSERT_TRUE(window->showAt(1.25));
    const QImage before = window->composite();

    track.setIsSeleted(true);
    EXPECT_TRUE(track.isMove());
    EXPECT_EQ(track.firstSet().alpha(), 0);
    ASSERT_TRUE(track.selection().isOverlayShown());
    const QImage selected = window->composite();
    EXPECT_TRUE(TrackWindow::saveScreenshot(selected, QStringLiteral("selected-still-frame")));

    // The clip's part of the canvas, clear of the box's outline and handles.
    const QRect inside(kCanvasRect.x() + 50, kCanvasRect.y() + 10, 70, kCanvas.height() - 20);
    EXPECT_GE(MediaSamples::psnr(opaque(selected, inside), opaque(before, inside)), 40.0);
    // Past the canvas the views show nothing and the overlay paints black.
    for (const QPoint outside : {QPoint(215, 60), QPoint(215, 120)}) {
        SCOPED_TRACE(testing::Message() << outside.x() << "," << outside.y());
        EXPECT_EQ(qAlpha(before.pixel(outside)), 0);
        EXPECT_EQ(selected.pixel(outside), qRgba(0, 0, 0, 255));
    }

    track.setIsSeleted(false);
    EXPECT_FALSE(track.isMove());
    EXPECT_EQ(track.firstSet().alpha(), 1);
    const QImage deselected = window->composite();
    EXPECT_GE(MediaSamples::psnr(opaque(deselected, inside), opaque(before, inside)), 40.0);
    EXPECT_EQ(qAlpha(deselected.pixel(QPoint(215, 60))), 0);
}

TEST_F(TrackSelection, TheNextClipShowsWhileThePlayheadIsOutsideTheSelectedOne)
{
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip, pictureClip(solid(Qt::red), 2, 2)});
    ASSERT_TRUE(window->showAt(1));
    track.setIsSeleted(true);

    struct Step {
        double time;
        bool overlay;
    };
    for (const Step step : {Step{3, false}, Step{1.5, true}, Step{3.5, false}}) {
        SCOPED_TRACE(step.time);
        ASSERT_TRUE(window->showAt(step.time));
        EXPECT_EQ(track.selection().isOverlayShown(), step.overlay);
        EXPECT_EQ(track.isMove(), step.overlay);
        EXPECT_EQ(track.firstSet().alpha() + track.secondSet().alpha(), step.overlay ? 0 : 1);
        const QColor centre = pixelAt(window->composite(), {0.5, 0.5});
        if (!step.overlay) {
            EXPECT_EQ(centre, QColor(255, 0, 0, 255));
        }
    }
}

TEST_F(TrackSelection, EachClipOfACrossFadeGivesItsOwnFrame)
{
    const QString pathA = makeClip(24);
    const QString pathB = makeClip(30);
    ASSERT_FALSE(pathA.isEmpty());
    ASSERT_FALSE(pathB.isEmpty());
    TrackWindow fading;
    // A (0-2 s) dissolves into B over 1-2 s.
    auto a = videoClip(pathA, 0, 2);
    auto b = videoClip(pathB, 1, 2);
    b->setStartTime(2);
    setTransition(*a, "tail", 3, 1);
    setTransition(*b, "first", 3, 1);
    fading.setClips(0, {a, b});
    const double time = 1.5;
    ASSERT_TRUE(fading.showAt(time));

    const auto reference = [time](const OVSource &source, const QString &path, int fps) {
        const double mediaTime = ClipMediaTime::mediaTimeOf(source, time);
        return MediaSamples::numberedFrame(path, int(std::floor(mediaTime * fps + 1e-6)))
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage ownA = reference(*a, pathA, 24);
    const QImage ownB = reference(*b, pathB, 30);
    ASSERT_FALSE(ownA.isNull());
    ASSERT_FALSE(ownB.isNull());
    const QImage frameA = fading.track().clipFrame(a).convertToFormat(QImage::Format_RGB32);
    const QImage frameB = fading.track().clipFrame(b).convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(MediaSamples::psnr(frameA, ownA), 35.0);
    EXPECT_GE(MediaSamples::psnr(frameB, ownB), 35.0);
    // The two clips' frames differ, so each check tells its clip's frame.
    EXPECT_LT(MediaSamples::psnr(frameA, ownB), 35.0);
    EXPECT_LT(MediaSamples::psnr(frameB, ownA), 35.0);
}

} // namespace
} // namespace preview_frames_test
