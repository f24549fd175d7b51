// Shared helpers: time rounding and texts, colours, media kinds, RC4 and
// the null filter.
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/NullFilter.h"
#include "platform/foundation/RC4.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::NullFilter;
using platform::RC4;
using quiblet::test::runTool;

namespace {

// The same rounding exists in two classes, and the rows hold both to one result. Halves move away
// from zero, so 1.25 becomes 1.3 and -1.25 becomes -1.3.
TEST(PrecisionTime, RoundsToTenthsInSinglePrecision)
{
    struct Row {
        float in;
        float out;
    };
    // 1.15 gives 1.2 only when computed in single precision.
    const Row rows[] = {
        {1.25f, 1.3f}, {1.249f, 1.2f}, {-1.25f, -1.3f}, {0.05f, 0.1f}, {0.04f, 0.0f},
        {1.15f, 1.2f}, {0.0f, 0.0f},   {12.34f, 12.3f}, {2.96f, 3.0f},
    };
    for (const Row &row : rows) {
        EXPECT_FLOAT_EQ(OVSource::precisionTime(row.in), row.out) << row.in;
        EXPECT_FLOAT_EQ(GeneralModel::precisionTime(row.in), row.out) << row.in;
    }
    // Values that are not finite become 0, so they cannot spread into later times.
    EXPECT_EQ(OVSource::precisionTime(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(OVSource::precisionTime(std::numeric_limits<float>::infinity()), 0.0f);
}

// The time is rounded to a tenth before it is split into fields. 59.96 becomes 60.0 and shows as
// one minute; rounding the seconds afterwards would show 60 in their field. 3599.96 carries
// through minutes into the hour.
TEST(TimeText, CarriesTheRoundedTenth)
{
    struct Row {
        double seconds;
        const char *text;
    };
    const Row rows[] = {
        {0, "00:00:00.0"},     {59.96, "00:01:00.0"}, {62.5, "00:01:02.5"}, {3725.04, "01:02:05.0"},
        {2.96, "00:00:03.0"},  {1.04, "00:00:01.0"},  {1.26, "00:00:01.3"}, {3599.96, "01:00:00.0"}, {3599.95, "00:59:59.9"},
        {36000, "10:00:00.0"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(GeneralModel::timeStringWithSeconds(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
    // The workspace's label format and formats that ask for more than given.
    EXPECT_EQ(Model::timeIntervalToString(62.5f, QStringLiteral("%02d:%02d:%02d.%0d")), QStringLiteral("00:01:02.5"));
    // The values are used up in the order hours, minutes, seconds, tenths: 0, 1, 2 and 5. The
    // fifth %d finds none left and prints 0, %s stays as text without using one up, and %% prints
    // a single sign.
    EXPECT_EQ(Model::timeIntervalToString(62.5f, QStringLiteral("%d %s %d %d %d %d %%")),
              QStringLiteral("0 %s 1 2 5 0 %"));
}

// Text without exactly three fields, such as 1:2 or 00:01:02:03.4, gives 0, and so do letters. A
// stray character behind the tenths is ignored. The expected 7.9f shows that the sum is made in
// single precision, as the double 7.9 would not compare equal.
TEST(TimeText, SecondsFromTimeString)
{
    struct Row {
        const char *text;
        double seconds;
    };
    const Row rows[] = {
        {"00:01:02.5", 62.5},  {"01:02:05.0", 3725.0}, {"1:2", 0},           {"", 0},
        {"01:00:00", 3600.0},  // no "." means no tenths (not the hours)
        {"00:00:07.9", 7.9f},  {"00:00:07.9x", 7.9f},  {"a:b:c.d", 0},       {"00:01:02:03.4", 0},
    };
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(GeneralModel::secondsFromTimeString(QString::fromLatin1(row.text)), row.seconds) << row.text;
}

TEST(TimeText, FramesOfATime)
{
    // Started at -1, which is no possible result, so an output that is never written fails the
    // test.
    qint64 hour = -1, minute = -1, second = -1, frame = -1;
    Model::getTimeWithSecord(3725.5, 30, &hour, &minute, &second, &frame);
    EXPECT_EQ(hour, 1);
    EXPECT_EQ(minute, 2);
    EXPECT_EQ(second, 5);
    // The half second left after 1 h, 2 min and 5 s is 0.5 * 30 = 15 frames.
    EXPECT_EQ(frame, 15);
}

// Channels are cut off and not rounded: 0.5 * 255 = 127.5 is written as 7F, where rounding would
// give 80.
TEST(Colours, WriteHexWithAlpha)
{
    struct Row {
        QColor color;
        const char *rgb;
        const char *rgba;
    };
    const Row rows[] = {
        {QColor::fromRgbF(1, 0, 0, 1), "#FF0000", "#FF0000FF"},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f), "#7F7F7F", "#7F7F7F7F"},
        {QColor(204, 204, 204), "#CCCCCC", "#CCCCCCFF"},
        {QColor(1, 2, 3, 4), "#010203", "#01020304"},
        {QColor::fromHsvF(0, 1, 1), "#FF0000", "#FF0000FF"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(Model::hexStringWithColor(row.color), QString::fromLatin1(row.rgb));
        EXPECT_EQ(Model::hexStringWithAlphaColor(row.color), QString::fromLatin1(row.rgba));
    }
    // An invalid colour gives a null text, so it cannot be mistaken for black.
    EXPECT_TRUE(Model::hexStringWithAlphaColor(QColor()).isNull());
    EXPECT_EQ(Model::colorStringWithValue(0.5), QStringLiteral("7F"));
    // 0.02 * 255 = 5.1 gives 5, padded to two digits so that the fields of a colour keep their
    // places. Values above 1 stop at FF.
    EXPECT_EQ(Model::colorStringWithValue(0.02), QStringLiteral("05"));
    EXPECT_EQ(Model::colorStringWithValue(2.0), QStringLiteral("FF"));
}

// Surrounding white space and a leading # or 0x are dropped before the digits are counted. Too few
// digits make the colour invalid, whereas wrong digits in a text of the right length count as 0,
// so #GG0000 reads as black. An eighth digit completes the alpha pair: 44 is 68.
TEST(Colours, ReadHex)
{
    struct Row {
        const char *text;
        bool valid;
        int r, g, b, a;
    };
    const Row rows[] = {
        {"#00ff00", true, 0, 255, 0, 255},     {"0x00FF00", true, 0, 255, 0, 255},
        {" 00FF00\n", true, 0, 255, 0, 255},   {"#12345644", true, 0x12, 0x34, 0x56, 68},
        {"#1234567", true, 0x12, 0x34, 0x56, 255},  // seven digits: alpha 1
        {"#FFF", false, 0, 0, 0, 0},           {"", false, 0, 0, 0, 0},
        {"#12345", false, 0, 0, 0, 0},         {"#GG0000", true, 0, 0, 0, 255},
    };
    for (const Row &row : rows) {
        const QColor color = Model::colorWithHexString(QString::fromLatin1(row.text));
        ASSERT_EQ(color.isValid(), row.valid) << row.text;
        // An invalid colour has no channels worth comparing.
        if (!row.valid) continue;
        EXPECT_EQ(color.red(), row.r) << row.text;
        EXPECT_EQ(color.green(), row.g) << row.text;
        EXPECT_EQ(color.blue(), row.b) << row.text;
        EXPECT_EQ(color.alpha(), row.a) << row.text;
    }
    // Every 8-bit value survives a write and a read.
    for (int v = 0; v < 256; ++v) {
        // The channels run in opposite directions, so a mix-up of neighbours shows. Since writing
        // cuts off fractions, a channel that came back slightly too low would lose a whole step
        // here.
        const QString text = Model::hexStringWithAlphaColor(QColor(v, 255 - v, v, 255 - v));
        EXPECT_EQ(Model::hexStringWithAlphaColor(Model::colorWithHexString(text)), text);
    }
}

TEST(Model, HexByDecimal)
{
    EXPECT_EQ(Model::getHexByDecimal(0), QStringLiteral("0"));
    EXPECT_EQ(Model::getHexByDecimal(255), QStringLiteral("FF"));
    // Ten digits go in and nine come out: the result is limited to nine digits and loses the
    // leading 1.
    EXPECT_EQ(Model::getHexByDecimal(0x123456789A), QStringLiteral("23456789A"));
}

// The extension decides, whatever its case. A known type that is not media, such as txt, gives 0,
// but an unknown or missing extension is taken for a video and gives 1.
TEST(Model, MediaTypeOfAFile)
{
    struct Row {
        const char *path;
        qint32 type;
    };
    const Row rows[] = {
        {"/a/clip.mov", 1}, {"/a/clip.mp4", 1}, {"/a/b.3GP", 1},   {"/a/p.png", 2},  {"/a/p.JPG", 2},
        {"/a/p.tiff", 2},   {"/a/s.mp3", 3},    {"/a/s.wav", 3},   {"/a/s.m4a", 3},  {"/a/s.aiff", 3},
        {"/a/notes.txt", 0}, {"/a/x.qzqzqz", 1}, {"/a/noextension", 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Model::sourceTypeWithFilePath(QString::fromLatin1(row.path)), row.type) << row.path;
}

TEST(Model, PictureTurning)
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // A single marked corner shows the direction of a turn, which the size alone cannot: both
    // quarter turns of a 4 x 2 picture measure 2 x 4.
    picture.setPixelColor(0, 0, Qt::blue);   // top left
    EXPECT_EQ(Model::image(picture, 3).size(), QSize(4, 2));
    const QImage quarter = Model::image(picture, 1);
    EXPECT_EQ(quarter.size(), QSize(2, 4));
    // A quarter turn clockwise moves the top-left corner to the top right.
    EXPECT_EQ(quarter.pixelColor(1, 0), QColor(Qt::blue));
    const QImage other = Model::image(picture, 2);
    EXPECT_EQ(other.size(), QSize(2, 4));
    // The marked corner has moved from the top left to the bottom left, so value 2 is the quarter
    // turn counterclockwise.
    EXPECT_EQ(other.pixelColor(0, 3), QColor(Qt::blue));
    const QImage half = Model::image(picture, 4);
    EXPECT_EQ(half.size(), QSize(4, 2));
    EXPECT_EQ(half.pixelColor(3, 1), QColor(Qt::blue));
    // Value 0 still turns the picture, as its swapped sides show; the value that leaves it upright
    // at 4 x 2 without moving the sides is not this one.
    EXPECT_EQ(Model::image(picture, 0).size(), QSize(2, 4));
    EXPECT_TRUE(Model::image(QImage(), 1).isNull());
}

TEST(Model, PictureHelpers)
{
    // Fractions of a pixel are dropped, so 3.7 x 2.2 makes a picture of 3 x 2.
    const QImage filled = Model::imageWithColor(QColor(10, 20, 30), QSizeF(3.7, 2.2));
    ASSERT_EQ(filled.size(), QSize(3, 2));
    EXPECT_EQ(filled.pixelColor(2, 1), QColor(10, 20, 30));
    // Scaling fills the requested size and does not keep the proportions. A size with a zero or
    // negative side gives a null picture, as the next checks show.
    EXPECT_EQ(Model::generationImageWithImage(filled, QSizeF(8, 1)).size(), QSize(8, 1));
    EXPECT_TRUE(Model::generationImageWithImage(filled, QSizeF(0, 1)).isNull());
    EXPECT_TRUE(Model::createContextWithSize(QSizeF(-5, 3)).isNull());
    EXPECT_TRUE(Model::imageCompressionWithFilePath(QStringLiteral("/nonexistent/p.png"), {}).isNull());

    // The decoded picture is used as it is, without a lossy re-encoding.
    QTemporaryDir dir;
    QImage opaque(16, 16, QImage::Format_RGB32);
    // Neighbouring pixels differ throughout, so a lossy step would change some of them. The
    // factors keep the channels within 0 to 255: the largest are 15 * 16 = 240 and 15 * 15 = 225.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) opaque.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(opaque.save(path));
    // The limit of 1080 is far above 16, and the picture is not enlarged to meet it.
    const QImage loaded = Model::imageCompressionWithFilePath(path, QSizeF(1080, 1080));
    ASSERT_EQ(loaded.size(), opaque.size());
    // Comparing images also compares their formats, and the loader may choose another one than was
    // saved, hence the conversion first.
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), opaque);
}

// The case of the extension is ignored, but the whole of it has to match, so pdfx is not taken for
// pdf.
TEST(Model, PdfTest)
{
    EXPECT_TRUE(Model::isPDFFile(QStringLiteral("/a/b.PDF")));
    EXPECT_FALSE(Model::isPDFFile(QStringLiteral("/a/b.pdfx")));
}

TEST(RC4, MatchesRfc6229)
{
    struct Row {
        QByteArray key;
        const char *first32;
    };
    const Row rows[] = {
        {QByteArray::fromHex("0102030405"),
         "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {QByteArray::fromHex("0102030405060708"),
         "97ab8a1bf0afb96132f2f67258da15a88263efdb45c4a18684ef87e6b19e5b09"},
        {QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10"),
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const Row &row : rows) {
        // Latin-1 turns each key byte into one character of the same value, which is how binary
        // keys pass through a text parameter.
        const QString key = QString::fromLatin1(row.key);
        // The keystream is what encrypting zero bytes gives.
        EXPECT_EQ(RC4::rc4WithKey(QByteArray(32, '\0'), key).toHex(), QByteArray(row.first32));
        // Only the low byte of each key unit counts.
        QString wide;
        // Setting bits above the low byte turns 0x01 into 0x4101. The keystream has to stay the
        // same as with the narrow key.
        for (QChar c : key) wide += QChar(char16_t(c.unicode() | 0x4100));
        EXPECT_EQ(RC4::rc4WithKey(QByteArray(32, '\0'), wide).toHex(), QByteArray(row.first32));
    }
}

TEST(RC4, RoundTripsAndLeavesEmptyAlone)
{
    // The size is given because the data contains a zero byte, where a plain C string would end.
    // The 14 characters of text plus the two bytes make 16.
    const QByteArray data("member record \x00\xff", 16);
    const QString key = QStringLiteral("secret");
    const QByteArray sealed = RC4::rc4WithKey(data, key);
    EXPECT_NE(sealed, data);
    // Encrypting and decrypting are the same operation, since the keystream is combined by
    // exclusive or and a second pass cancels the first.
    EXPECT_EQ(RC4::rc4WithKey(sealed, key), data);
    // An empty key gives no keystream, and the data is returned as it came.
    EXPECT_EQ(RC4::rc4WithKey(data, QString()), data);
    EXPECT_EQ(RC4::rc4WithKey(QByteArray(), key), QByteArray());

    const QString text = QStringLiteral("Hello \u00e9");
    const QString sealedText = RC4::rc4WithKey(text, key);
    EXPECT_EQ(sealedText.size(), text.size());
    // Encrypted text holds one byte per character, which is why its length equals that of the
    // input and no unit exceeds 0xFF.
    for (QChar c : sealedText) EXPECT_LE(c.unicode(), 0xFF);
    EXPECT_EQ(RC4::rc4WithKey(sealedText, key), text);
    // Characters above U+00FF keep only their low byte.
    EXPECT_EQ(RC4::rc4WithKey(RC4::rc4WithKey(QStringLiteral("\u0141"), key), key), QStringLiteral("\u0041"));
    EXPECT_EQ(RC4::rc4WithKey(text, QString()), text);
}

// A null map entry goes together with its key and a null list item closes up. A map emptied in
// this way stays as an empty map, so the list in b still has two items.
TEST(NullFilter, DropsNullsRecursively)
{
    const QVariant null = QVariant::fromValue(nullptr);
    const QVariantMap input{
        {QStringLiteral("a"), null},
        {QStringLiteral("b"), QVariantList{1, null, QVariantMap{{QStringLiteral("c"), null}}}},
    };
    const QVariantMap expected{{QStringLiteral("b"), QVariantList{1, QVariantMap()}}};
    EXPECT_EQ(NullFilter::filterNullObject(input), QVariant(expected));
    EXPECT_TRUE(NullFilter::isNSNULL(null));
    // Zero is a value and not a null, so filtering must not drop it.
    EXPECT_FALSE(NullFilter::isNSNULL(QVariant(0)));
    EXPECT_EQ(NullFilter::filterNullObject(QVariant(5)), QVariant(5));
}

} // namespace
