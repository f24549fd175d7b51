// The pane on the track compositor: the 320 x 180 reference project (two
// ffmpeg-made clips with a 1 s cross-fade, look 16 on B, a keyed RGBA
// picture on track 1) shown at 1 s (A alone), 5.5 s (half of each) and 9 s
// (B alone), against composites worked out on the CPU from ffmpeg's own
// frames: B through the look's lookup table, the picture painted by
// QPainter at its keyed place and opacity; PSNR as ffmpeg measures it.
// Screenshots go to screenshots/ in the build folder.

#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/ClipSelection.h"
#include "app/preview/PlayPixovaView.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "bench/preview/ReferenceProject.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/preview-pane/PaneHarness.h"
#include "tests/preview/SoundHarness.h"
#include "tests/render-looks/LookTestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using quiblet::test::MediaSamples;
using quiblet::test::SoundHarness;

constexpr double kMinimumPsnr = 35.0;
constexpr QSize kVideo(320, 180);

// (1 - x) a + x b per channel of two opaque pictures.
QImage dissolve(const QImage &a, const QImage &b, double x)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32);
    QImage out(pa.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x0 = 0; x0 < out.width(); ++x0) {
            const QRgb p = pa.pixel(x0, y);
            const QRgb q = pb.pixel(x0, y);
            const auto mix = [x](int u, int v) { return int(std::lround((1 - x) * u + x * v)); };
            out.setPixel(x0, y, qRgb(mix(qRed(p), qRed(q)), mix(qGreen(p), qGreen(q)), mix(qBlue(p), qBlue(q))));
        }
    }
    return out;
}

bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(QUIBLET_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The keyed picture painted over `base` as it stands at project time `time`
// (linear between its two keys, held after the last).
QImage withPicture(const QImage &base, const ReferenceProject &reference, double time)
{
    const double x = std::clamp((time - ReferenceProject::kFirstKeyTime)
                                    / (ReferenceProject::kLastKeyTime - ReferenceProject::kFirstKeyTime),
                                0.0, 1.0);
    const QPointF first = reference.scaledPosition(ReferenceProject::kFirstPosition);
    const QPointF last = reference.scaledPosition(ReferenceProject::kLastPosition);
    const QPointF at = first + (last - first) * x;
    const double opacity =
        ReferenceProject::kFirstOpacity + (ReferenceProject::kLastOpacity - ReferenceProject::kFirstOpacity) * x;
    const QSizeF box = reference.pictureBoxSize();
    QImage out = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    // Stored places count y up from the canvas's bottom edge.
    painter.drawImage(QRectF(QPointF(at.x(), out.height() - at.y() - box.height()), box),
                      QImage(reference.picture));
    painter.end();
    return out;
}

// The pane on the reference project, on the track compositor.
class PaneFrames : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reference.make(quiblet::test::scratchFolder(QStringLiteral("frames")), kVideo, 1.0));
        project = std::make_shared<VideoDataManager>(reference.projectFolder);
        // The clips' running starts (B from 5 s, under the cross-fade).
        project->resetPlayDuration();
        OVQuibletManager::defaultManager().setCurrentVideo(project);
        pane = std::make_unique<PlayPreviewView>(PixovaTrackView::factory(&sound.engine()), nullptr,
                                                 &sound.engine());
        pane->resize(kVideo);
        pane->showPreview();
        pane->show();
        pane->setVideoDataManger(project);
        ASSERT_EQ(pane->canvasFrame(), QRectF(QPointF(), QSizeF(kVideo)));
        ASSERT_EQ(pane->playView()->playItemsArray().size(), 2u);
    }
    void TearDown() override
    {
        pane.reset();
        OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    }

    PlayPixovaView &track(int index) const
    {
        return *static_cast<PixovaTrackView *>(pane->playView()->playItemsArray().at(size_t(index)))->pixovaView();
    }

    // Moves the playhead and waits until every track has drawn its frames.
    bool showAt(double time)
    {
        std::vector<std::unique_ptr<QSignalSpy>> drawn;
        for (int index = 0; index < 2; ++index)
            drawn.push_back(std::make_unique<QSignalSpy>(&track(index), &PlayPixovaView::framesDrawn));
        project->setCurrentTime(time);
        return MediaSamples::waitUntil(
            [&] {
                return std::all_of(drawn.begin(), drawn.end(), [&](const std::unique_ptr<QSignalSpy> &spy) {
                    return std::any_of(spy->begin(), spy->end(), [&](const QList<QVariant> &signal) {
                        return signal.at(0).toDouble() == time;
                    });
                });
            },
            10000);
    }

    SoundHarness sound;
    ReferenceProject reference;
    std::shared_ptr<VideoDataManager> project;
    std::unique_ptr<PlayPreviewView> pane;
};

TEST_F(PaneFrames, ReferenceProjectMatchesCpuCompositesOfFfmpegFrames)
{
    const QImage table = LookResources::picture(LookCatalog::lookupPicture(ReferenceProject::kLookOnB));
    ASSERT_FALSE(table.isNull());
    const auto frameA = [&](double at) { return MediaSamples::seekFrame(reference.clipA, at); };
    const auto frameB = [&](double at) {
        return looks::test::applyLookupOnCpu(MediaSamples::seekFrame(reference.clipB, at), table);
    };
    struct Row {
        double time;
        const char *name;
        QImage base;
    };
    const std::vector<Row> rows = {
        {1.0, "pane-1s", frameA(1.0)},
        {5.5, "pane-5.5s", dissolve(frameA(5.5), frameB(0.5), 0.5)},
        {9.0, "pane-9s", frameB(4.0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.base.isNull());
        ASSERT_TRUE(showAt(row.time));
        QImage shown(kVideo, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::black);
        pane->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(saveScreenshot(shown, QString::fromUtf8(row.name)));
        const QImage expected = withPicture(row.base, reference, row.time);
        EXPECT_TRUE(saveScreenshot(expected, QString::fromUtf8(row.name) + QStringLiteral("-expected")));
        EXPECT_GE(MediaSamples::psnr(shown.convertToFormat(QImage::Format_RGB32),
                                     expected.convertToFormat(QImage::Format_RGB32)),
                  kMinimumPsnr);
    }
}

// At 1 s the picture's box on track 1 lies at (30, 64) to (190, 154) in the
// pane; A fills the canvas below it.
TEST_F(PaneFrames, APressOnTheTopTrackSelectsThroughThePaneAndAutoFitFitsEveryTrack)
{
    ASSERT_TRUE(showAt(1.0));
    PlayPixovaView &top = track(1);
    const std::shared_ptr<OVSource> picture = top.source();
    ASSERT_TRUE(picture);
    project->setCurrentSource(nullptr);

    QTest::mousePress(&top, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(project->currentSource(), picture);
    EXPECT_TRUE(top.selection().isSeleted());
    EXPECT_TRUE(top.isOverlayLayerShown());
    EXPECT_FALSE(track(0).selection().isSeleted());
    QTest::mouseRelease(&top, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(top.selection().isOverlayShown());

    pane->menuAction(PlayPreviewView::kMenuAutoFit, QPoint());
    // Both the clip under the playhead and the picture fill the 16:9 canvas.
    EXPECT_EQ(track(0).source()->baseFrame(), QRectF(QPointF(), QSizeF(kVideo)));
    EXPECT_EQ(picture->baseFrame(), QRectF(QPointF(), QSizeF(kVideo)));
    EXPECT_FALSE(top.selection().isOverlayShown());
    EXPECT_FALSE(top.isOverlayLayerShown());
    EXPECT_FALSE(top.isMove());
}

// Every track view covers the whole stack: a press the top track passes on
// (outside its picture) picks the clip of the track below, and the drag
// that follows moves that clip.
TEST_F(PaneFrames, APressBesideTheTopTracksPictureSelectsAndDragsTheClipBelow)
{
    ASSERT_TRUE(showAt(1.0));
    PlayPixovaView &top = track(1);
    const std::shared_ptr<OVSource> clip = track(0).source();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->baseFrame(), QRectF(QPointF(), QSizeF(kVideo)));
    project->setCurrentSource(nullptr);

    QTest::mousePress(&top, Qt::LeftButton, {}, QPoint(250, 40));
    EXPECT_EQ(project->currentSource(), clip);
    EXPECT_TRUE(track(0).selection().isSeleted());
    EXPECT_FALSE(top.selection().isSeleted());
    QTest::mouseMove(&top, QPoint(255, 40));
    QTest::mouseMove(&top, QPoint(262, 40));
    QTest::mouseRelease(&top, Qt::LeftButton, {}, QPoint(262, 40));
    EXPECT_EQ(clip->baseFrame(), QRectF(QPointF(12, 0), QSizeF(kVideo)));
    EXPECT_EQ(project->currentSource(), clip);
}

} // namespace
