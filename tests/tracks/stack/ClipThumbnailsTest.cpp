// The thumbnail strip of a reversed clip at speed 2 shows the media times
// trimLocation + speed x (duration - e): each tile against ffmpeg's own
// frame at that time, by PSNR. The clip's frames are solid colours that
// change slowly with time, so a tile a little off in time still matches
// and a tile from the wrong direction does not.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/ThumbnailImageView.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "tests/support/ExternalTool.h"
#include "tests/tracks/stack/TrackStackFixture.h"

#include <QtTest/QTest>

#include <cmath>

namespace {

constexpr int kSide = 60;

// ffmpeg's frame at `seconds`, scaled to kSide x kSide, as RGB bytes.
QByteArray ffmpegFrame(const QString &movie, double seconds)
{
    const auto result = quiblet::test::runTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(seconds, 'f', 3),
         QStringLiteral("-i"), movie, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
         QStringLiteral("scale=%1:%1").arg(kSide), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    return result.ok() ? result.out : QByteArray();
}

double psnr(const QImage &tile, const QByteArray &reference)
{
    const QImage image = tile.convertToFormat(QImage::Format_RGB888).scaled(kSide, kSide, Qt::IgnoreAspectRatio,
                                                                             Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < kSide * 3; ++x) {
            const double d = double(line[x]) - double(uchar(reference.at(y * kSide * 3 + x)));
            sum += d * d;
        }
    }
    const double mse = sum / (kSide * kSide * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

class ClipThumbnailsTest : public TrackStackFixture {};

TEST_F(ClipThumbnailsTest, AReversedClipAtSpeed2ShowsItsMediaBackwards)
{
    FFmpegSourceMediaServices::install();
    const QString movie = m_folder.filePath(QStringLiteral("ramp.mp4"));
    const auto made = quiblet::test::runTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=black:s=160x90:r=25:d=4,format=rgb24,geq=r='10*T':g='20*T':b='150-15*T'"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie});
    ASSERT_TRUE(made.ok()) << made.err.toStdString();

    open(quiblet::test::ProjectBuilder().clip(0, "V", 0, 2).with(
        "V", {{QStringLiteral("filePath"), movie}, {QStringLiteral("speed"), 2.0}, {QStringLiteral("isRewind"), true}}));
    MaterialView *view = row(0)->materialListView()->materialViewOfSource(named("V"));
    ASSERT_TRUE(view);
    auto *video = dynamic_cast<OVVideoSource *>(named("V").get());
    ASSERT_TRUE(video);
    ASSERT_NEAR(video->originalDuration(), 4, 0.05);

    // Tiles of 48 points at 100 points a second: 0.48 s of the clip each.
    QTRY_VERIFY_WITH_TIMEOUT(video->thumbnailsArray().size() >= 30, 30000);
    QTRY_VERIFY(!video->isGeneratingThumbnails() || video->thumbnailsArray().size() >= 32);
    m_rail->resetItemSize(QSizeF(kScale, kClipHeight), 48);
    const auto tiles = view->thumbnails();
    ASSERT_GE(tiles.size(), 5u);
    int compared = 0;
    for (ThumbnailImageView *tile : tiles) {
        const double e = tile->index() * 0.48;
        const double media = 2 * std::max(0.0, 2 - e);
        SCOPED_TRACE(testing::Message() << "tile " << tile->index() << " at media " << media);
        if (media >= 4) continue; // past the media: no picture
        ASSERT_FALSE(tile->image().isNull());
        EXPECT_NEAR(tile->location(), media, 0.15);
        const QByteArray reference = ffmpegFrame(movie, media);
        ASSERT_EQ(reference.size(), kSide * kSide * 3);
        EXPECT_GE(psnr(tile->image(), reference), 35);
        ++compared;
    }
    EXPECT_GE(compared, 4);
    // Tiles sit at y 20, the clip height less 30 high.
    EXPECT_EQ(tiles.front()->y(), 20);
    EXPECT_EQ(tiles.front()->height(), int(kClipHeight) - 30);
}

TEST_F(ClipThumbnailsTest, AClipViewThatOutlivesItsRowNoLongerAsksIt)
{
    // A view discarded by its row waits for its deferred deletion outside
    // the row; when the row goes first (the tracks rebuilt in the same
    // turn), a late thumbnail must not reach back into it.
    open(quiblet::test::ProjectBuilder().clip(0, "V", 0, 2));
    MaterialListView *row0 = row(0)->materialListView();
    std::unique_ptr<MaterialView> view(row0->materialViewOfSource(named("V")));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->delegate(), row0);
    view->setParent(nullptr);
    m_window.reset();
    EXPECT_EQ(view->delegate(), nullptr);
}
