/*
 * Runs the audio extraction on generated clips and checks both the returned error and what is left
 * on disk. The tests work in separate subfolders of the shared sample folder, so a listing shows
 * exactly what the calls made, stray temporary files included. A successful run is judged from
 * outside, by probing the written file and, in the first test, by walking its raw boxes. A refused
 * or cancelled run is judged by its error and by a listing that has not changed.
 */
#include "platform/media/AudioTranscoder.h"
#include "platform/media/MediaError.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

using namespace platform::media;
using platform::Error;
using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// The top-level box types of an MP4/QuickTime file, in file order.
QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    QStringList boxes;
    qint64 offset = 0;
    // A box header takes 8 bytes, a big-endian 32-bit size and a four-letter type; a shorter tail
    // ends the walk.
    while (offset + 8 <= data.size()) {
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData() + offset);
        quint64 size = (quint64(bytes[0]) << 24) | (quint64(bytes[1]) << 16) | (quint64(bytes[2]) << 8) | bytes[3];
        boxes << QString::fromLatin1(data.mid(offset + 4, 4));
        // A size field of 1 means that the real size is the 64-bit number in the 8 bytes after the
        // type.
        if (size == 1 && offset + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | bytes[i];
        }
        // The size counts the header too, so a valid one is at least 8. Stopping here also ends
        // the walk at size 0, "up to the end of the file", which would otherwise leave the offset
        // where it is and loop forever.
        if (size < 8) break;
        offset += static_cast<qint64>(size);
    }
    return boxes;
}

// Hidden entries count, so a temporary file with a leading dot would show up; "." and ".." are
// left out, or an empty folder would not look empty.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AudioTranscoder, WritesAacWithTheIndexFirst)
{
    const QString folder = MediaSamples::folder() + QStringLiteral("/extract");
    ASSERT_TRUE(QDir().mkpath(folder));
    VideoRecipe recipe;
    recipe.seconds = 3.0;
    const QString video = MediaSamples::video(recipe);
    for (const QString &name : {QStringLiteral("clip.mp4"), QStringLiteral("clip.m4a"), QStringLiteral("odd name: é.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        const QString out = folder + QLatin1Char('/') + name;
        const Error error = AudioTranscoder::transcodeToAac(video, out);
        ASSERT_TRUE(error.isNull()) << error.message().toStdString();

        const QJsonObject probed = MediaSamples::probe(out);
        const QJsonArray streams = probed.value(QStringLiteral("streams")).toArray();
        // One stream means the picture track was not carried over; first() below also needs a
        // non-empty array.
        ASSERT_EQ(streams.size(), 1);
        const QJsonObject stream = streams.first().toObject();
        EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
        EXPECT_NEAR(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                    3.0, 0.05);

        const QStringList boxes = topLevelBoxes(out);
        // Both boxes must be there before their order is compared: indexOf() gives -1 for a
        // missing "moov", which would pass the check below.
        ASSERT_TRUE(boxes.contains(QStringLiteral("moov")) && boxes.contains(QStringLiteral("mdat"))) << boxes.join(' ').toStdString();
        EXPECT_LT(boxes.indexOf(QStringLiteral("moov")), boxes.indexOf(QStringLiteral("mdat")));
    }
    // No temporary file is left behind.
    EXPECT_EQ(folderEntries(folder).size(), 3) << folderEntries(folder).join(' ').toStdString();
}

TEST(AudioTranscoder, ReplacesAnOldFileOnlyWhenComplete)
{
    const QString folder = MediaSamples::folder() + QStringLiteral("/replace");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString out = folder + QStringLiteral("/sound.mp4");
    {
        // The inner block closes the file, so its bytes are on disk before the transcoder runs.
        QFile stale(out);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("half-written");
    }
    // A cancelled run keeps the old file as it was and leaves nothing else.
    const std::atomic_bool cancelled{true};
    const Error error = AudioTranscoder::transcodeToAac(MediaSamples::video(VideoRecipe{}), out, &cancelled);
    EXPECT_TRUE(isMediaError(error, MediaErrorCode::Cancelled));
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("sound.mp4")});
    // "half-written" is 12 bytes long, so this size means the old content is still there.
    EXPECT_EQ(QFileInfo(out).size(), 12);

    ASSERT_TRUE(AudioTranscoder::transcodeToAac(MediaSamples::audio(1.0, QStringLiteral("wav")), out).isNull());
    EXPECT_NEAR(MediaSamples::probedDuration(out), 1.0, 0.05);
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("sound.mp4")});
}

TEST(AudioTranscoder, SilentClipWritesNothing)
{
    const QString folder = MediaSamples::folder() + QStringLiteral("/silent");
    ASSERT_TRUE(QDir().mkpath(folder));
    VideoRecipe recipe;
    recipe.withAudio = false;
    const Error error = AudioTranscoder::transcodeToAac(MediaSamples::video(recipe), folder + QStringLiteral("/x.mp4"));
    EXPECT_TRUE(isMediaError(error, MediaErrorCode::NoAudioTrack));
    EXPECT_TRUE(folderEntries(folder).isEmpty());

    // The parent folder does not exist here. The listing must stay empty, so the call may not
    // create that folder either.
    const Error noFolder = AudioTranscoder::transcodeToAac(MediaSamples::video(VideoRecipe{}), folder + QStringLiteral("/missing/x.mp4"));
    EXPECT_FALSE(noFolder.isNull());
    EXPECT_TRUE(folderEntries(folder).isEmpty());
}
