// The pane on the track compositor: a 320 x 180 project of two ffmpeg-made
// clips with a 1 s cross-fade, shown at 1 s (A alone), 5.5 s (half of each)
// and 9 s (B alone), against composites of ffmpeg's own frames worked out
// on the CPU; PSNR as ffmpeg measures it. Screenshots go to screenshots/ in
// the build folder.

#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPixovaView.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/preview-pane/PaneHarness.h"
#include "tests/preview/SoundHarness.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quiblet::test::MediaSamples;
using quiblet::test::ProjectBuilder;
using quiblet::test::SoundHarness;
using quiblet::test::VideoRecipe;

constexpr double kMinimumPsnr = 35.0;

QString clipFile(double seconds)
{
    VideoRecipe recipe;
    recipe.seconds = seconds;
    recipe.size = QSize(320, 180);
    recipe.frameRate = 30;
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

QVariantMap clipKeys(const QString &path)
{
    return {{QStringLiteral("filePath"), path},
            {QStringLiteral("audioFilePath"), QString()},
            {QStringLiteral("baseFrame"), QStringLiteral("{{0, 0}, {320, 180}}")},
            {QStringLiteral("opacity"), 1.0}};
}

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

TEST(PaneFrames, ReferenceProjectMatchesCpuCompositesOfFfmpegFrames)
{
    const QString a = clipFile(6);
    const QString b = clipFile(5);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    ProjectBuilder builder;
    builder.clip(0, "A", 0, 6).with("A", clipKeys(a));
    builder.clip(0, "B", 6, 5).with("B", clipKeys(b));
    builder.transition(0, {0, 1}, 3, 3, {1.0});
    builder.set(QStringLiteral("videoSize"), QStringLiteral("{320, 180}"));
    builder.set(QStringLiteral("frameRate"), QStringLiteral("30"));

    SoundHarness sound;
    const std::shared_ptr<VideoDataManager> project(
        builder.load(quiblet::test::scratchFolder(QStringLiteral("frames"))).release());
    // The clips' running starts (B from 5 s, under the cross-fade).
    project->resetPlayDuration();
    OVQuibletManager::defaultManager().setCurrentVideo(project);
    PlayPreviewView pane(PixovaTrackView::factory(&sound.engine()), nullptr, &sound.engine());
    pane.resize(320, 180);
    pane.showPreview();
    pane.show();
    pane.setVideoDataManger(project);
    ASSERT_EQ(pane.canvasFrame(), QRectF(0, 0, 320, 180));
    ASSERT_FALSE(pane.playView()->playItemsArray().empty());
    auto *track = static_cast<PixovaTrackView *>(pane.playView()->playItemsArray().front());

    struct Row {
        double time;
        const char *name;
        QImage expected;
    };
    const std::vector<Row> rows = {
        {1.0, "pane-1s", MediaSamples::seekFrame(a, 1.0)},
        {5.5, "pane-5.5s", dissolve(MediaSamples::seekFrame(a, 5.5), MediaSamples::seekFrame(b, 0.5), 0.5)},
        {9.0, "pane-9s", MediaSamples::seekFrame(b, 4.0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.expected.isNull());
        QSignalSpy drawn(track->pixovaView(), &PlayPixovaView::framesDrawn);
        project->setCurrentTime(row.time);
        ASSERT_TRUE(MediaSamples::waitUntil(
            [&] {
                for (const QList<QVariant> &signal : drawn)
                    if (signal.at(0).toDouble() == row.time) return true;
                return false;
            },
            10000));
        QImage shown(320, 180, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::black);
        pane.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(saveScreenshot(shown, QString::fromUtf8(row.name)));
        EXPECT_GE(MediaSamples::psnr(shown.convertToFormat(QImage::Format_RGB32),
                                     row.expected.convertToFormat(QImage::Format_RGB32)),
                  kMinimumPsnr);
    }
}

} // namespace
