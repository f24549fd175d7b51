// Pack icons: written only from a 2xx reply of at most 1 MiB that is a
// picture, never refreshed once there.

#include "tests/library/StickerFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>

using namespace stickers_test;

namespace {

// A PNG larger than 1 MiB (noise does not compress).
QByteArray largePng()
{
    // 700 x 700 pixels of 4 bytes are 1,960,000 raw bytes, so noise that hardly shrinks stays well
    // above 1,048,576. The fixed seed 7 yields the same picture on each run.
    QImage image(700, 700, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = random.generate();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

TEST_F(StickerFixture, IconsAreWrittenOnlyWhenTheyArePictures)
{
    useServiceAsHost();
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="red"/></svg>)";
    const QByteArray big = largePng();
    // If the encoder ever brought the picture below the limit, the japan row would no longer test
    // the size, so the test stops here.
    ASSERT_GT(big.size(), 1024 * 1024);
    struct Row {
        const char *iden;
        int status;
        QByteArray body;
        bool written;
    };
    // The label body is cut after 40 bytes: the 8-byte PNG signature and the 25-byte IHDR chunk
    // are complete but the pixel data is not, so a look at the leading bytes alone would let it
    // through.
    const Row rows[] = {
        {"sound", 200, pngBytes(Qt::red), true},
        {"brand", 200, svg, true},
        {"emotion", 404, pngBytes(Qt::red), false},
        {"xmas", 200, "<html>not a picture</html>", false},
        {"japan", 200, big, false},
        {"label", 200, pngBytes(Qt::red).left(40), false},
    };
    QJsonArray links;
    for (const Row &row : rows) {
        QJsonObject record = packRecord(row.iden, "1");
        record.insert("icon-link-mac", m_service.baseUrl() + "/icons/" + row.iden);
        links.append(record);
        serve(QStringLiteral("/icons/") + row.iden, row.body, {}, row.status);
    }
    // An icon already there is never fetched again.
    QJsonObject kept = packRecord("england", "1");
    kept.insert("icon-link-mac", m_service.baseUrl() + "/icons/england");
    links.append(kept);
    // Must be on disk before the fetch. The text is no picture, so its survival shows that the
    // presence of the file decides, not its content.
    ASSERT_TRUE(writeFile(m_manager->downLoadheadImagePathWithCategoryName("england"), "old icon"));
    serveCatalogue("1", links);
    fetchAndWait();
    // fetchAndWait() returns once the pack list is there; icons may still be on their way, so the
    // files are examined after settle().
    settle();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.iden);
        // Refused replies count as one request too: they are not asked for again within this run.
        EXPECT_EQ(requestsTo(QStringLiteral("/icons/") + row.iden), 1);
        const QString path = m_manager->downLoadheadImagePathWithCategoryName(row.iden);
        EXPECT_EQ(QFileInfo::exists(path), row.written);
        // The bytes are stored as served, the SVG included, although its file name ends in .pdf.
        if (row.written) {
            EXPECT_EQ(readFile(path), row.body);
        }
    }
    EXPECT_EQ(requestsTo("/icons/england"), 0);
    EXPECT_EQ(readFile(m_manager->downLoadheadImagePathWithCategoryName("england")), "old icon");
    // Nothing else in the icon folder (no temporary file).
    EXPECT_EQ(treeOf(m_documents + "/stampThumbnail"), (QStringList{"brand.pdf", "england.pdf", "sound.pdf"}));
}
