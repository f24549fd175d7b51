// The layer's plain rules: where added annotations go (y up, in project
// pixels), the z-value of a new view, which files a drag carries, and the
// picture size guard on crafted headers.

#include "app/annotations/layer/LayerDropReader.h"
#include "app/annotations/layer/LayerPlacement.h"
#include "app/annotations/layer/LayerStacking.h"
#include "platform/foundation/PictureSizeGuard.h"
#include "app/model/sources/StickerDragRecord.h"
#include "tests/annotations-layer/CraftedPictures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

using namespace annotations;
using quiblet::test::gifHeader;
using quiblet::test::pngHeader;

namespace {

// The canvas in layer points, y down: it spans x 40 to 1000 and y 30 to 570, so its centre is
// (520, 300). Project frames count y upwards from that bottom edge at 570.
const QRectF kCanvas(40, 30, 960, 540);
constexpr double kScale = 0.5;

TEST(LayerPlacement, AddedFramesInProjectPixelsYUp)
{
    struct Row {
        const char *name;
        QRectF frame;
        QRectF expected;
    };
    // A layer point turns into project pixels as ((x - 40) / 0.5, (570 - y) / 0.5), so (240, 130)
    // gives (400, 880). The picture is 200 pixels square, so its corner lies 100 lower on both
    // axes, at (300, 780). The text hangs below its point instead: 20 points high is 40 pixels,
    // and 880 - 40 gives 840.
    const Row rows[] = {
        {"picture centred on the point", addedPictureFrame(QPointF(240, 130), kCanvas, {1040, 600}, kScale),
         {300, 780, 200, 200}},
        {"picture at (0, 0) is a real point", addedPictureFrame(QPointF(0, 0), kCanvas, {1040, 600}, kScale),
         {-180, 1040, 200, 200}},
        {"picture without a point: the layer's centre",
         addedPictureFrame(std::nullopt, kCanvas, {1040, 600}, kScale), {860, 440, 200, 200}},
        {"text with its top-left at the point", addedTextFrame({240, 130}, {150, 20}, kCanvas, kScale),
         {400, 840, 300, 40}},
        {"sketch over the whole picture", addedSketchFrame(kCanvas, kScale), {0, 0, 1920, 1080}},
        {"no scale counts as 1", addedSketchFrame(kCanvas, 0), {0, 0, 960, 540}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.frame, row.expected) << row.name;
}

// The expected z-values leave the shown views where they are: the new view gets a value in the gap
// under its neighbour, or one step beyond the end of the stack.
TEST(LayerStacking, ANewViewGoesDirectlyBelowTheNearestLaterRank)
{
    struct Row {
        const char *name;
        std::vector<StackedView> shown;
        qsizetype rank;
        double expected;
    };
    // With later ranks shown, the nearest one gives the upper bound and the next lower z the
    // other. For rank 2 among z 0, 4 and 2, rank 3 at z 4 is nearest and 2 is next below it, so
    // the result is 3. With nothing beneath, the result is one less than the bound; with no later
    // rank it is the highest z plus one, as 5 gives 6.
    const Row rows[] = {
        {"nothing shown", {}, 3, 0},
        {"only earlier ranks: on top", {{0, 0}, {1, 5}}, 2, 6},
        {"below the only later one", {{2, 0}}, 0, -1},
        {"between", {{0, 0}, {2, 1}}, 1, 0.5},
        {"the nearest later rank, not the lowest z", {{5, 0}, {3, 4}, {1, 2}}, 2, 3},
        {"a user add on top is not a later rank", {{-1, 9}, {0, 0}}, 1, 10},
        {"equal rank does not count as later", {{1, 0}}, 1, 1},
    };
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(zForRank(row.shown, row.rank), row.expected) << row.name;
    // Ranks play no part here: the highest z is 7, so the answer is 8 although the other view has
    // the later rank.
    EXPECT_DOUBLE_EQ(zOnTop(std::vector<StackedView>{{4, -2}, {1, 7}}), 8);
}

class LayerFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // The file is closed when `file` goes out of scope, so the bytes are on disk before a caller
    // uses the returned path. The open is checked with EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

TEST_F(LayerFiles, TheDropReaderTakesLocalRegularFilesOnly)
{
    const QString png = write(QStringLiteral("a.png"), "x");
    const QString second = write(QStringLiteral("b.png"), "y");
    QDir().mkpath(path(QStringLiteral("folder")));
    // A FIFO exists and has a path like a file, but a plain blocking open for reading waits until
    // a writer appears. The reader therefore has to tell it from a regular file without opening
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The link's row expects the link's own path back, not the path of the file it leads to.
    ASSERT_TRUE(QFile::link(png, path(QStringLiteral("link.png"))));
    struct Row {
        const char *name;
        QStringList urls;
        QStringList expected;
    };
    const QString file = QUrl::fromLocalFile(png).toString();
    const Row rows[] = {
        {"two files in order", {QUrl::fromLocalFile(second).toString(), file}, {second, png}},
        {"a link to a file", {QUrl::fromLocalFile(path("link.png")).toString()}, {path("link.png")}},
        {"the others are left out",
         {"https://example.com/a.png", file, QUrl::fromLocalFile(path("folder")).toString(),
          QUrl::fromLocalFile(path("pipe")).toString(), "concat:" + png, "file://host/a.png"},
         {png}},
        {"a missing file", {QUrl::fromLocalFile(path("none.png")).toString()}, {}},
    };
    for (const Row &row : rows) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &url : row.urls)
            urls << QUrl(url);
        data.setUrls(urls);
        // The offer holds for each row, even where no usable file remains, so a true answer here
        // does not promise that filesOf returns anything.
        EXPECT_TRUE(LayerDropReader::isOffered(data)) << row.name;
        EXPECT_EQ(LayerDropReader::filesOf(data), row.expected) << row.name;
    }
    QMimeData text;
    text.setText(png);
    EXPECT_FALSE(LayerDropReader::isOffered(text)) << "plain text is not a file";
    EXPECT_TRUE(LayerDropReader::filesOf(text).isEmpty());
    QMimeData sticker;
    ASSERT_TRUE(StickerDragRecord(second).writeToMimeData(sticker));
    // This replaces the URL that the record wrote beside itself. The record now names b.png and
    // the URL a.png, so the result shows which of the two was used.
    sticker.setUrls({QUrl::fromLocalFile(png)});
    EXPECT_EQ(LayerDropReader::filesOf(sticker), QStringList{second}) << "the record decides alone";
}

TEST_F(LayerFiles, ThePictureGuardReadsOnlyTheHeader)
{
    QImage real(30, 20, QImage::Format_ARGB32);
    real.fill(Qt::green);
    ASSERT_TRUE(real.save(path(QStringLiteral("real.png"))));
    struct Row {
        const char *name;
        QString file;
        bool accepted;
    };
    // The limits are tested on both sides. 8192 x 8192 is 67,108,864 pixels, exactly 64 x 1024 x
    // 1024. For animations the logical screen counts, not the 1 x 1 frames: 4096 x 4096 at 4 bytes
    // is 64 MiB a frame, so 8 frames make 512 MiB and 9 make 576. The crafted PNGs have no pixel
    // data, so accepting them means nothing was decoded.
    const Row rows[] = {
        {"a real picture", path("real.png"), true},
        {"largest side", write("side.png", pngHeader({16384, 1})), true},
        {"one pixel over the side", write("wide.png", pngHeader({16385, 1})), false},
        {"64 megapixels exactly", write("square.png", pngHeader({8192, 8192})), true},
        {"over 64 megapixels", write("bomb.png", pngHeader({16384, 16384})), false},
        {"zero width", write("zero.png", pngHeader({0, 5})), false},
        {"unreadable header", write("damaged.png", "\x89PNX not a picture"), false},
        {"missing", path("none.png"), false},
        {"animation of 512 MiB", write("fits.gif", gifHeader(4096, 8)), true},
        {"animation over 512 MiB", write("bomb.gif", gifHeader(4096, 9)), false},
        {"one large frame", write("one.gif", gifHeader(8192, 1)), true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(platform::isPictureSizeAcceptable(row.file), row.accepted) << row.name;
}

} // namespace
