// Files that are not media, are truncated, or are not there: every entry
// point answers with an error value (or what it could read), never a crash
// or a hang.

#include "platform/media/AudioTranscoder.h"
#include "platform/media/GifReader.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/VideoFrameReader.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace platform::media;
using platform::Error;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

TEST(DamagedInput, MissingAndNonMediaFilesGiveErrors)
{
    // Used both as an input that is a directory and as the target folder of the refused
    // transcodes. The samples must not land in it, because the last check expects it to be empty.
    const QString folder = MediaSamples::folder() + QStringLiteral("/damaged");
    QDir().mkpath(folder);
    struct Row {
        QString path;
        MediaErrorCode code;
    };
    // 16 bytes repeated 50 times give 800 bytes of plain text behind a movie's extension, so the
    // answer has to come from the content and not from the name.
    const QString text = MediaSamples::file(QStringLiteral("notes.mp4"), QByteArray("just some words\n").repeated(50));
    const QString empty = MediaSamples::file(QStringLiteral("empty.mov"), QByteArray());
    const QString noise = MediaSamples::file(QStringLiteral("noise.gif"), QByteArray(4096, '\x7f'));
    // An absent file, a directory and an empty path count as not found; a file that exists but
    // cannot be read as media counts as a failed open. The noise file is not in the table since no
    // code is fixed for it: below, it just has to be refused as a GIF.
    for (const Row &row : {Row{MediaSamples::folder() + QStringLiteral("/absent.mp4"), MediaErrorCode::FileNotFound},
                           Row{folder, MediaErrorCode::FileNotFound}, Row{QString(), MediaErrorCode::FileNotFound},
                           Row{text, MediaErrorCode::OpenFailed}, Row{empty, MediaErrorCode::OpenFailed}}) {
        SCOPED_TRACE(row.path.toStdString());
        auto info = MediaProbe::probe(row.path);
        ASSERT_FALSE(info.ok());
        EXPECT_TRUE(isMediaError(info.error(), row.code)) << info.error().message().toStdString();
        EXPECT_FALSE(info.error().message().isEmpty());
        // For the other entry points any error will do; the exact code is fixed for the probe
        // alone.
        EXPECT_FALSE(VideoFrameReader::imageAt(row.path, 0).ok());
        EXPECT_FALSE(GifReader::read(row.path, true).ok());
        EXPECT_FALSE(AudioTranscoder::transcodeToAac(row.path, folder + QStringLiteral("/out.mp4")).isNull());
    }
    EXPECT_FALSE(GifReader::read(noise, true).ok());
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(DamagedInput, TruncatedMoviesNeverCrashOrHang)
{
    const QString whole = MediaSamples::video(VideoRecipe{});
    // A movie whose index sits at the front, so a cut keeps it readable.
    const QString front = MediaSamples::folder() + QStringLiteral("/front_index.mp4");
    // The streams are copied without encoding them again, so both sources hold the same media and
    // differ in where the index sits.
    ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-i"), whole, QStringLiteral("-c"), QStringLiteral("copy"),
                                      QStringLiteral("-movflags"), QStringLiteral("+faststart"), front}));
    const QString out = MediaSamples::folder() + QStringLiteral("/truncated_sound.m4a");
    for (const QString &source : {whole, front}) {
        for (double fraction : {0.02, 0.3, 0.6, 0.95}) {
            // Source and fraction go into the name, as in cut_front_0.6.mp4, so the eight cuts do
            // not overwrite one another.
            const QString cut = MediaSamples::truncatedCopy(
                source, fraction, QStringLiteral("cut_%1_%2.mp4").arg(source == whole ? "end" : "front").arg(fraction));
            SCOPED_TRACE(cut.toStdString());
            auto info = MediaProbe::probe(cut);
            // Whether the frame at 1.5 s survives depends on the cut, so both outcomes are
            // accepted. What fails is a success with a null image or a failure with a null error.
            auto image = VideoFrameReader::imageAt(cut, 1.5, QSize(60, 60));
            if (image.ok()) {
                EXPECT_FALSE(image->isNull());
            } else {
                EXPECT_FALSE(image.error().isNull());
            }
            const Error error = AudioTranscoder::transcodeToAac(cut, out);
            // Either nothing was readable, or what was read is a whole file.
            if (error.isNull()) {
                EXPECT_GT(MediaSamples::probedDuration(out), 0.0);
            }
            // Without this, the output of an earlier cut could satisfy the duration check of a
            // later one. Removing a file that is not there merely returns false.
            QFile::remove(out);
            // Nothing is asserted about the probe of a cut front-index file, which may succeed or
            // fail.
            if (source == whole) {
                EXPECT_FALSE(info.ok()); // the index at the end is lost
            }
        }
    }
}
