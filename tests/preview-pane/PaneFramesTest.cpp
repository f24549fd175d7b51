// The pane on the track compositor: the 320 x 180 reference project (two
// ffmpeg-made clips with a 1 s cross-fade, look 16 on B, a keyed RGBA
// picture on track 1) shown at 1 s (A alone), 5.5 s (half of each) and 9 s
// (B alone), against composites worked out on the CPU from ffmpeg's own
// frames: B through the look's lookup table, the picture painted by
// QPainter at its keyed place and opacity; PSNR as ffmpeg measures it.
// Each clip's screenshot against ffmpeg's frame of that clip, and real play
// from 8 s to the end with the sound on a null output.
// Screenshots go to screenshots/ in the build folder.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/ClipSelection.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPixovaView.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "bench/preview/ReferenceProject.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/preview-pane/PaneHarness.h"
#include "tests/render-looks/LookTestSupport.h"
#include "tests/sound/SoundHarness.h"
#include "tests/support/TestPaths.h"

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
    const QString folder = quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR");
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
        GeneralModel::shared().setOpenProject(nullptr);
        pane.reset();
        OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    }

    PlayPixovaView &track(int index) const
    {
        return *static_cast<PixovaTrackView *>(pane->playView()->playItemsArray().at(size_t(index)))->pixovaView();
    }

    // Records the times every track draws its frames for from now on.
    class DrawnFrames {
    public:
        explicit DrawnFrames(const PaneFrames &test)
        {
            for (int index = 0; index < 2; ++index)
                m_spies.push_back(std::make_unique<QSignalSpy>(&test.track(index), &PlayPixovaView::framesDrawn));
        }
        // Waits until every track has drawn its frames for `time`.
        bool waitFor(double time) const
        {
            return MediaSamples::waitUntil(
                [&] {
                    return std::all_of(m_spies.begin(), m_spies.end(), [&](const std::unique_ptr<QSignalSpy> &spy) {
                        return std::any_of(spy->begin(), spy->end(), [&](const QList<QVariant> &signal) {
                            return signal.at(0).toDouble() == time;
                        });
                    });
                },
                10000);
        }

    private:
        std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    };

    // Moves the playhead and waits until every track has drawn its frames.
    bool showAt(double time)
    {
        const DrawnFrames drawn(*this);
        project->setCurrentTime(time);
        return drawn.waitFor(time);
    }

    // The pane as drawn, on black.
    QImage shownPicture() const
    {
        QImage shown(kVideo, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::black);
        pane->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        return shown;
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
        const QImage shown = shownPicture();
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

// Each clip's screenshot is the frame of its own player, also under the
// cross-fade at 5.5 s, where the pane shows the blend: A's frame at 5.5 s
// and B's at 0.5 s (a screenshot carries no look), each against ffmpeg's
// frame of its own clip and not like the other clip's.
TEST_F(PaneFrames, EachClipsScreenshotIsItsOwnFrame)
{
    const std::shared_ptr<OVSource> a = quiblet::test::sourceNamed(*project, "A");
    const std::shared_ptr<OVSource> b = quiblet::test::sourceNamed(*project, "B");
    ASSERT_TRUE(a && b);
    struct Clip {
        std::shared_ptr<OVSource> source;
        QString path;
        double length; // of the media (s)
        const char *name;
    };
    const Clip clipA{a, reference.clipA, ReferenceProject::kDurationA, "A"};
    const Clip clipB{b, reference.clipB, ReferenceProject::kDurationB, "B"};
    struct Row {
        double time;
        std::vector<Clip> shown;
        std::vector<Clip> notShown;
    };
    const Row rows[] = {
        {1.0, {clipA}, {clipB}},
        {5.5, {clipA, clipB}, {}},
        {9.0, {clipB}, {clipA}},
    };
    // The frame of `clip` at project time `time` (held inside the clip's
    // media), as ffmpeg decodes it.
    const auto ffmpegFrame = [](const Clip &clip, double time) {
        const double last = clip.length - 1 / ReferenceProject::kFrameRate;
        const double media = std::clamp(ClipMediaTime::mediaTimeOf(*clip.source, time), 0.0, last);
        return MediaSamples::seekFrame(clip.path, media).convertToFormat(QImage::Format_RGB32);
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(showAt(row.time)) << row.time;
        for (const Clip &clip : row.shown) {
            const QString name = QStringLiteral("screenshot-%1-%2s").arg(QLatin1String(clip.name)).arg(row.time);
            SCOPED_TRACE(name.toStdString());
            const QImage screenshot =
                quiblet::test::screenshotOf(*pane, clip.source).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(screenshot.size(), kVideo);
            EXPECT_TRUE(saveScreenshot(screenshot, name));
            const QImage own = ffmpegFrame(clip, row.time);
            const QImage others = ffmpegFrame(clip.source == a ? clipB : clipA, row.time);
            ASSERT_FALSE(own.isNull());
            ASSERT_FALSE(others.isNull());
            EXPECT_GE(MediaSamples::psnr(screenshot, own), kMinimumPsnr);
            EXPECT_LT(MediaSamples::psnr(screenshot, others), kMinimumPsnr);
        }
        for (const Clip &clip : row.notShown)
            EXPECT_TRUE(quiblet::test::screenshotOf(*pane, clip.source).isNull()) << clip.name << " at " << row.time;
    }
}

// Real play on the track compositor, the sound on the null output: from
// 8 s the clock runs to the project's end (11 s, where the picture on
// track 1 ends), then the time is 0, the clock and the tracks stop, the
// delegate hears one finish, and the stopped pane shows the first frame.
TEST_F(PaneFrames, PlayingFromEightSecondsEndsAtZeroWithOneFinish)
{
    quiblet::test::RecordingPaneDelegate delegate;
    pane->setDelegate(&delegate);
    // The clock ticks at the open project's frame rate.
    GeneralModel::shared().setOpenProject(project->projectContext());
    const double end = project->playDuration();
    ASSERT_DOUBLE_EQ(end, ReferenceProject::kDurationA + ReferenceProject::kDurationB);
    ASSERT_TRUE(showAt(8.0));
    delegate.times.clear();
    const DrawnFrames drawn(*this);
    pane->play();
    EXPECT_TRUE(pane->clock().isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.finishes > 0; }, 30000));
    EXPECT_DOUBLE_EQ(project->currentTime(), 0.0);
    EXPECT_FALSE(pane->clock().isRunning());
    for (int index = 0; index < 2; ++index) EXPECT_FALSE(track(index).isPlay()) << index;
    ASSERT_TRUE(drawn.waitFor(0.0));
    // A while longer: nothing ticks and nothing finishes again.
    QTest::qWait(200);
    EXPECT_EQ(delegate.finishes, 1);
    EXPECT_DOUBLE_EQ(project->currentTime(), 0.0);

    // The ticks moved forward from 8 s to the end, then to 0.
    const std::vector<double> &times = delegate.times;
    ASSERT_GE(times.size(), 2u);
    EXPECT_GT(times.front(), 8.0);
    for (std::size_t i = 1; i + 1 < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << i;
    EXPECT_DOUBLE_EQ(times.back(), 0.0);
    EXPECT_GE(times[times.size() - 2], end - 1e-9);

    // The stopped pane comes to show the project's first frame.
    const QImage expected =
        withPicture(MediaSamples::seekFrame(reference.clipA, 0.0), reference, 0.0).convertToFormat(QImage::Format_RGB32);
    QImage shown;
    EXPECT_TRUE(MediaSamples::waitUntil(
        [&] {
            shown = shownPicture().convertToFormat(QImage::Format_RGB32);
            return MediaSamples::psnr(shown, expected) >= kMinimumPsnr;
        },
        10000))
        << MediaSamples::psnr(shown, expected) << " dB";
    EXPECT_TRUE(saveScreenshot(shown, QStringLiteral("pane-after-play")));
}

} // namespace
