// Picture helpers: decoding, encoding and point boxing.

#include "strokara/canvas/ImageOperations.h"
#include "strokara/canvas/PointValue.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using strokara::ImageOperations;

namespace {

// Alpha is 255 throughout, so premultiplication leaves the colours unchanged and exact comparisons
// are possible. The remainder keeps channels within 0 to 255: at x = 299 red is 43.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, 128, 255));
    return image;
}

TEST(ImageOperations, BitmapsBecomePicturesOfTheirSize)
{
    // Starting from a different pixel format makes the format check below prove that a conversion
    // took place.
    const QImage bitmap = sample(300, 200).convertToFormat(QImage::Format_ARGB32);
    const QImage picture = ImageOperations::imageWithCGImage(bitmap);
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(ImageOperations::CGImage(picture).size(), QSize(300, 200));
    EXPECT_TRUE(ImageOperations::imageWithCGImage(QImage()).isNull());
}

TEST(ImageOperations, BadDataAndMissingFilesGiveNoPicture)
{
    EXPECT_TRUE(ImageOperations::imageWithData(QByteArray("no picture at all")).isNull());
    EXPECT_TRUE(ImageOperations::imageWithData(QByteArray()).isNull());
    EXPECT_TRUE(ImageOperations::imageWithContentsOfFile(QStringLiteral("/nonexistent/picture.png")).isNull());
    EXPECT_TRUE(ImageOperations::dataOfPNGFile(QImage()).isEmpty());
}

TEST(ImageOperations, PngRoundTripsAndReadsInPython)
{
    // Width and height differ, so swapping them anywhere along the way would show.
    const QImage picture = sample(30, 20);
    const QByteArray png = strokara::UIImagePNGRepresentation(picture);
    EXPECT_EQ(png, ImageOperations::dataOfPNGFile(picture));
    // QImage equality covers size and format as well as pixels, so decoding must also return the
    // premultiplied RGBA format that sample() uses.
    EXPECT_EQ(ImageOperations::imageWithData(png), picture);

    QTemporaryDir dir;
    // The space and the non-ASCII character also have to survive the file lookup and the argument
    // passed to Python.
    const QString path = dir.filePath(QStringLiteral("图 1.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    // Closing flushes buffered bytes; without it the two readers below could see a truncated file.
    file.close();
    EXPECT_EQ(ImageOperations::imageWithContentsOfFile(path), picture);

    // The PNG header as Python's struct reads it.
    const auto result = quiblet::test::runPython(QStringLiteral(R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
w, h = struct.unpack('>II', data[16:24])
print(w, h)
)PY"),
                                                 {path});
    // The script skips the 8-byte signature, a 4-byte chunk length and a 4-byte chunk type, so
    // bytes 16 to 23 hold width and height as big-endian integers. On failure the message shows
    // Python's error output.
    ASSERT_TRUE(result.ok()) << result.err.constData();
    EXPECT_EQ(result.out.trimmed(), QByteArray("30 20"));
}

TEST(ImageOperations, JpegAndTiffEncodings)
{
    const QImage picture = sample(16, 8);
    const QByteArray jpeg = ImageOperations::dataOfJPEGFile(picture);
    // This has to be fatal, because the next lines index the first two bytes.
    ASSERT_GE(jpeg.size(), 2);
    // Plain char may be signed, in which case 0xFF would compare as -1 without the cast. FF D8 is
    // the marker that opens a JPEG stream.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    // JPEG is lossy, so just the size is compared here, while the TIFF below must give back the
    // exact pixels.
    EXPECT_EQ(ImageOperations::imageWithData(jpeg).size(), QSize(16, 8));
    const QByteArray tiff = ImageOperations::dataOfImageType(picture, ImageOperations::FileType::Tiff);
    ASSERT_FALSE(tiff.isEmpty());
    EXPECT_EQ(ImageOperations::imageWithData(tiff), picture);
}

TEST(PointValue, PointsRoundTripThroughValues)
{
    const QVariantList points{strokara::PointValue::valueWithCGPoint(QPointF(1.5, -2)),
                              strokara::PointValue::valueWithCGPoint(QPointF(3, 4))};
    EXPECT_EQ(strokara::PointValue::CGPointValue(points[0]), QPointF(1.5, -2));
    EXPECT_EQ(strokara::PointValue::CGPointValue(points[1]), QPointF(3, 4));
    // A variant that holds no point gives the default point (0, 0) and not an error.
    EXPECT_EQ(strokara::PointValue::CGPointValue(QVariant(QStringLiteral("x"))), QPointF());
}

} // namespace
