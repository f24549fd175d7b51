/*
 * Fixes which sizes and targets the movie encoder accepts and what stays on disk when no movie is
 * completed. The size rule is tested on its own; after that, create() is refused for bad settings
 * or paths, and an encoder is dropped in the middle of a movie. Both disk tests list a folder of
 * their own, hidden files included, and expect it to be empty.
 */
#include "platform/media/MediaError.h"
#include "platform/media/MovieEncoder.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using platform::media::MediaErrorCode;
using platform::media::MovieEncoder;
using quiblet::test::MediaSamples;

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(MovieEncoder, SizesTheEncoderTakes)
{
    struct Row {
        QSize given;
        QSize taken;
    };
    // Odd sides go up to the next even number: 1281 becomes 1282 and 1 becomes 2. A zero or
    // negative side gives {}, the invalid default QSize.
    const Row rows[] = {
        {{1280, 720}, {1280, 720}}, {{1281, 721}, {1282, 722}}, {{1, 1}, {2, 2}},
        {{0, 720}, {}},             {{1280, 0}, {}},            {{-2, 4}, {}},
    };
    for (const Row &row : rows) EXPECT_EQ(MovieEncoder::encodableSize(row.given), row.taken) << row.given.width();
}

TEST(MovieEncoder, RefusalsLeaveNothingBehind)
{
    const QString folder = MediaSamples::folder() + QStringLiteral("/refusals");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Row {
        const char *name;
        QString path;
        QSize size;
        double fps;
    };
    // The rows have one fault apiece, so a refusal can be put down to it. The last one passes the
    // folder made above as the movie's own path.
    const Row rows[] = {
        {"zero width", folder + QStringLiteral("/a.mov"), {0, 240}, 30},
        {"zero frame rate", folder + QStringLiteral("/b.mov"), {320, 240}, 0},
        {"no such folder", folder + QStringLiteral("/missing/c.mov"), {320, 240}, 30},
        {"a folder in the way", folder, {320, 240}, 30},
    };
    for (const Row &row : rows) {
        MovieEncoder::Settings settings;
        settings.size = row.size;
        settings.fps = row.fps;
        auto made = MovieEncoder::create(row.path, settings);
        ASSERT_FALSE(made.ok()) << row.name;
        EXPECT_TRUE(platform::media::isMediaError(made.error(), MediaErrorCode::WriteFailed)) << row.name;
    }
    EXPECT_TRUE(entriesOf(folder).isEmpty()) << entriesOf(folder).join(u' ').toStdString();
}

TEST(MovieEncoder, AnAbandonedMovieLeavesNothingBehind)
{
    const QString folder = MediaSamples::folder() + QStringLiteral("/abandoned");
    ASSERT_TRUE(QDir().mkpath(folder));
    MovieEncoder::Settings settings;
    settings.size = QSize(64, 48);
    {
        // The result owns the encoder, so the end of this block destroys it with five frames
        // appended and no call to finish the movie. The listing has to come after that.
        auto made = MovieEncoder::create(folder + QStringLiteral("/movie.mov"), settings);
        ASSERT_TRUE(made.ok());
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE((*made)->append(picture, i));
    }
    EXPECT_TRUE(entriesOf(folder).isEmpty());
}
