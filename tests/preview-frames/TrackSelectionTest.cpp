// A selected clip on the real track view: its overlay shows the still frame
// in place of the views (the same picture within 40 dB, black where the
// clip's box leaves the canvas), the views come back when the playhead
// leaves the clip or the clip is deselected, a look applied while selected
// reaches the still frame though it rebuilds the clip's player, and in a
// cross-fade each clip's frame comes from its own player, checked against
// ffmpeg's extracts. Mouse presses go through the window system onto the
// track's views: the press that selects the clip drags it on. "Auto Fit"
// and a pan of the canvas run on the real track too, with the overlay's
// layer followed.

#include "tests/media/support/MediaSamples.h"
#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/preview/ClipFramePlayer.h"
#include "app/preview/ClipSelection.h"
#include "app/preview/PlayItemView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

// Waits until the still frame the selection asked for shows.
bool stillFrameShown(PlayPixovaView &track)
{
    return QTest::qWaitFor([&track] { return !track.selection().isStillFramePending(); }, 20000);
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
    ASSERT_TRUE(stillFrameShown(track));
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

// The largest difference between the channels of a pixel: 0 for grey.
int colourfulness(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            most = std::max(most, std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    return most;
}

// A look applied while the clip is selected rebuilds the clip's chain and
// player right after the still frame is asked for: the still frame comes
// all the same, through the new look (look 3 is black and white).
TEST_F(TrackSelection, ALookAppliedWhileSelectedShowsInTheStillFrame)
{
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip});
    ASSERT_TRUE(window->showAt(1.25));
    track.setIsSeleted(true);
    ASSERT_TRUE(stillFrameShown(track));
    EXPECT_GT(colourfulness(track.selection().overlay()->contentImage()), 100);
    const PixovaViewSet &set = track.firstSet().shows(clip) ? track.firstSet() : track.secondSet();
    const QPointer<ClipFramePlayer> before(set.player());
    ASSERT_TRUE(before);

    clip->parameter()->setIsSupportFilter(true);
    clip->parameter()->setFilterType(3);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("selectedItem"));
    EXPECT_FALSE(before) << "the look rebuilt the clip's player";
    ASSERT_TRUE(stillFrameShown(track));
    const QImage still = track.selection().overlay()->contentImage();
    ASSERT_EQ(still.size(), kCanvas);
    EXPECT_LT(colourfulness(still), 8);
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

// The box of the clip covers the canvas, (40, 30) to (200, 150) in the
// track view.
TEST_F(TrackSelection, APressSelectsOnlyOnTheClipInsideItsWindow)
{
    const struct {
        const char *name;
        double time;
        QPoint press;
        bool selects;
    } rows[] = {
        {"outside the box", 1, {20, 20}, false},
        {"past the box's right edge", 1, {215, 90}, false},
        {"playhead after the clip", 2.5, {100, 90}, false},
        {"on the clip", 1, {100, 90}, true},
        {"on the clip's last point", 2, {199, 149}, true},
    };
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        track.setIsSeleted(false);
        project->setCurrentSource(nullptr);
        ASSERT_TRUE(window->showAt(row.time));
        QTest::mouseClick(&track, Qt::LeftButton, {}, row.press);
        EXPECT_EQ(project->currentSource() == clip, row.selects);
        EXPECT_EQ(track.isMove(), row.selects);
        EXPECT_EQ(track.selection().isOverlayShown(), row.selects);
        EXPECT_EQ(track.isOverlayLayerShown(), row.selects);
    }
}

TEST_F(TrackSelection, ThePressThatSelectsTheClipDragsIt)
{
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip});
    ASSERT_TRUE(window->showAt(1));
    project->setCurrentSource(nullptr);

    QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(100, 90));
    ASSERT_TRUE(track.selection().isOverlayShown());
    EXPECT_TRUE(track.isOverlayLayerShown());
    EXPECT_EQ(track.firstSet().alpha(), 0);
    QTest::mouseMove(&track, QPoint(110, 85));
    QTest::mouseMove(&track, QPoint(125, 80));
    QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(125, 80));
    // 25 points right and 10 up at scale 1 (stored y counts upwards).
    EXPECT_EQ(clip->baseFrame(), QRectF(QPointF(25, 10), QSizeF(kCanvas)));
    EXPECT_EQ(project->currentSource(), clip);
    EXPECT_TRUE(track.selection().isOverlayShown());

    // The next press on the overlay drags the clip on.
    QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(130, 80));
    QTest::mouseMove(&track, QPoint(120, 80));
    QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(120, 80));
    EXPECT_EQ(clip->baseFrame(), QRectF(QPointF(15, 10), QSizeF(kCanvas)));
}

TEST_F(TrackSelection, AutoFitFitsTheClipAndHidesTheOverlayLayer)
{
    const struct {
        QSizeF exportSize;
        QRectF frame;
    } rows[] = {
        {{320, 120}, {0, 30, 160, 60}},
        {{90, 120}, {35, 0, 90, 120}},
        {{1920, 1080}, {0, 15, 160, 90}},
    };
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.exportSize.width());
        clip->setBaseFrame(QRectF(QPointF(), QSizeF(kCanvas)));
        ASSERT_TRUE(window->showAt(1));
        clip->setExportSize(row.exportSize);
        track.setIsSeleted(true);
        ASSERT_TRUE(track.isOverlayLayerShown());
        track.autoFitFrame(QSizeF(kCanvas));
        EXPECT_EQ(clip->baseFrame(), row.frame);
        EXPECT_FALSE(track.isMove());
        EXPECT_FALSE(track.selection().isOverlayShown());
        EXPECT_FALSE(track.isOverlayLayerShown());
        EXPECT_EQ(track.firstSet().alpha(), 1);
    }
}

TEST_F(TrackSelection, APanShowsTheStillFrameUntilTheNextLayout)
{
    const struct {
        const char *name;
        bool selected;
        qint32 gesture;
    } rows[] = {
        {"unselected", false, PlayItemView::Idle},
        {"selected", true, PlayItemView::Selected},
    };
    PlayPixovaView &track = openTrack();
    window->setClips(0, {clip});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        track.setIsSeleted(row.selected);
        ASSERT_TRUE(window->showAt(1));
        track.movePixovaView(QPointF(60, 40));
        EXPECT_EQ(track.playContentView()->pos(), QPoint(60, 40));
        ASSERT_TRUE(stillFrameShown(track));
        ASSERT_TRUE(track.selection().isOverlayShown());
        EXPECT_EQ(track.selection().overlay()->gestureType(), row.gesture);
        EXPECT_FALSE(track.selection().overlay()->contentImage().isNull());
        EXPECT_TRUE(track.isOverlayLayerShown());
        EXPECT_TRUE(track.isMove());
        EXPECT_EQ(track.firstSet().alpha() + track.secondSet().alpha(), 0);

        track.resetFrame(QRectF(kCanvasRect));
        EXPECT_EQ(track.selection().isOverlayShown(), row.selected);
        EXPECT_EQ(track.isOverlayLayerShown(), row.selected);
        EXPECT_EQ(track.isMove(), row.selected);
        EXPECT_EQ(track.firstSet().alpha() + track.secondSet().alpha(), row.selected ? 0 : 1);
    }
}

} // namespace
} // namespace preview_frames_test
