// The pure pieces of the export: what a request refuses and the progress
// it reports, and how the layers of a frame are laid (a frame that one
// opaque clip covers is that clip's decoded picture, not a copy).

#include "app/export/ExportFrameLayers.h"
#include "app/export/ExportRequest.h"

#include <gtest/gtest.h>

namespace export_test {
namespace {

// check() is given the project's size as well as the request, and a null error means that the
// request is accepted.
TEST(ExportRequest, RefusesWhatCannotMakeAMovie)
{
    const QSizeF project(320, 180);
    struct Row {
        const char *what;
        ExportRequest request;
        bool refused;
    };
    // The values are begin and end in frames, the format, the size and the frame rate. Each
    // refused row departs from the accepted ones in one respect, so its name tells which rule
    // failed.
    const Row rows[] = {
        {"mp4", {0, 48, 0, {320, 180}, 24}, false},
        {"mov", {0, 48, 1, {320, 180}, 24}, false},
        {"format 2", {0, 48, 2, {320, 180}, 24}, true},
        {"format -1", {0, 48, -1, {320, 180}, 24}, true},
        {"end at begin", {48, 48, 0, {320, 180}, 24}, true},
        {"end before begin", {48, 10, 0, {320, 180}, 24}, true},
        {"no frame rate", {0, 48, 0, {320, 180}, 0}, true},
        {"width below one pixel", {0, 48, 0, {0.9, 180}, 24}, true},
        {"no height", {0, 48, 0, {320, 0}, 24}, true},
    };
    for (const Row &row : rows) {
        const platform::Error error = row.request.check(project);
        EXPECT_EQ(!error.isNull(), row.refused) << row.what;
        if (row.refused) {
            EXPECT_EQ(error.domain, QString::fromLatin1(ExportRequest::kErrorDomain)) << row.what;
        }
    }
    const ExportRequest fine{0, 48, 0, {320, 180}, 24};
    // The request is the accepted one, so the refusal can only come from the project's width of
    // 0.5.
    EXPECT_FALSE(fine.check(QSizeF(0.5, 180)).isNull()); // the project's own size
    EXPECT_EQ(ExportRequest::pathWithExtension("/a/b", 0), QStringLiteral("/a/b.mp4"));
    EXPECT_EQ(ExportRequest::pathWithExtension("/a/b", 1), QStringLiteral("/a/b.mov"));
    // An unknown format has no extension and gives an empty path, not the bare one.
    EXPECT_TRUE(ExportRequest::pathWithExtension("/a/b", 2).isEmpty());
}

// The expected value is (time x rate - begin) / (end - begin) x 0.98, held at zero from below. At
// 3.0 s and 24 frames a second that is (72 - 48) / 48 x 0.98 = 0.49.
TEST(ExportRequest, ProgressIsTheShareOfTheRangeNeverBelowZero)
{
    struct Row {
        ExportRequest request;
        double time;
        double expected;
    };
    // With begin at 62.5, frame 62 would give -0.5 / 37.5 and is raised to 0; frame 63 is the
    // first with a share, 0.5 / 37.5.
    const Row rows[] = {
        {{48, 96, 0, {1, 1}, 24}, 2.0, 0.0},
        {{48, 96, 0, {1, 1}, 24}, 95 / 24.0, 47.0 / 48.0 * 0.98},
        {{48, 96, 0, {1, 1}, 24}, 3.0, 0.49},
        // 2.5 s x 25: the first frame asked for (62 / 25) lies before 2.5 s.
        {{62.5, 100, 0, {1, 1}, 25}, 62 / 25.0, 0.0},
        {{62.5, 100, 0, {1, 1}, 25}, 63 / 25.0, 0.5 / 37.5 * 0.98},
    };
    for (const Row &row : rows) EXPECT_NEAR(row.request.progressAt(row.time), row.expected, 1e-12) << row.time;
}

QImage solid(QSize size, QColor colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

TEST(ExportFrameLayers, ACoveringOpaqueClipIsTheFrameAsDecoded)
{
    const QSize size(32, 18);
    const QRectF full{QPointF(), QSizeF(size)};
    const ExportLayer clip{solid(size, Qt::red), full, 1.0, true};
    const QImage alone = ExportFrameLayers::compose(size, Qt::black, {clip});
    // Equal pixel addresses prove sharing. constBits() is used because bits() would detach the
    // image and make the addresses differ.
    EXPECT_EQ(alone.constBits(), clip.image.constBits()); // no copy
    EXPECT_EQ(alone.format(), QImage::Format_ARGB32_Premultiplied);

    // Whatever lies below it is not painted; what lies above is.
    const ExportLayer below{solid(size, Qt::green), full, 1.0, true};
    const ExportLayer half{solid(QSize(8, 8), Qt::white), QRectF(0, 0, 8, 8), 0.5, true};
    // Layers are listed from the bottom up. The half-white square lies over the clip, so the frame
    // can no longer be the clip's own image and needs pixels of its own.
    const QImage stacked = ExportFrameLayers::compose(size, Qt::black, {below, clip, half});
    EXPECT_EQ(stacked.pixelColor(20, 10), QColor(Qt::red));
    // Half white over red leaves red at 255 and lifts green to about 128. Had the green layer
    // below shown through, red would be lower.
    const QColor mixed = stacked.pixelColor(4, 4);
    EXPECT_NEAR(mixed.red(), 255, 1);
    EXPECT_NEAR(mixed.green(), 128, 1);
    EXPECT_EQ(clip.image.pixelColor(4, 4), QColor(Qt::red)); // the decoded picture is left as it was
}

TEST(ExportFrameLayers, TheBackgroundShowsWhereNothingCoversTheFrame)
{
    const QSize size(32, 18);
    struct Row {
        const char *what;
        ExportLayer layer;
    };
    // Each row breaks one condition for handing the clip through: full opacity, an opaque picture,
    // and a box that fills the frame.
    const Row rows[] = {
        {"at opacity 0.5", {solid(size, Qt::red), QRectF(QPointF(), QSizeF(size)), 0.5, true}},
        {"not opaque", {solid(size, QColor(255, 0, 0, 128)), QRectF(QPointF(), QSizeF(size)), 1.0, false}},
        {"placed smaller", {solid(QSize(16, 9), Qt::red), QRectF(0, 0, 16, 9), 1.0, true}},
    };
    for (const Row &row : rows) {
        const QImage frame = ExportFrameLayers::compose(size, Qt::blue, {row.layer});
        EXPECT_EQ(frame.size(), size) << row.what;
        EXPECT_NE(frame.constBits(), row.layer.image.constBits()) << row.what;
        // The last pixel is outside the 16 x 9 box, where blue stays 255; under the two
        // half-transparent layers about 127 of it remains. The limit of 100 admits all three
        // cases.
        EXPECT_GT(frame.pixelColor(31, 17).blue(), 100) << row.what;
    }
}

} // namespace
} // namespace export_test
