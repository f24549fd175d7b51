/*
 * Exports the sound of a video file to a new file and checks what lands in the output folder. Each
 * test empties its folder first, starts the export through a temporary manager and then waits on
 * the static `isExporting`, which is keyed by the output path. The folder listing must match
 * exactly, so a leftover working file fails a test as surely as a missing result.
 */
#include "app/render/AudioExportManager.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <atomic>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a dot-named working file left behind would be seen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString freshFolder(const QString &name)
{
    const QString folder = MediaSamples::folder() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(AudioExportManager, ExtractsTheSoundInTheBackground)
{
    const QString folder = freshFolder(QStringLiteral("compose"));
    const QString out = folder + QStringLiteral("/trip_beach.mp4");
    VideoRecipe recipe;
    recipe.seconds = 4;
    const QString video = MediaSamples::video(recipe);
    std::atomic_int completions{0};
    // The manager is a temporary that is gone at the end of this statement, so the running export
    // and its callbacks must not depend on it.
    AudioExportManager().combineWithVideoPath(video, out, [&] { ++completions; });
    // It returns at once, and a second call while the first runs starts
    // nothing more but hears of the end too.
    EXPECT_TRUE(AudioExportManager::isExporting(out));
    AudioExportManager().combineWithVideoPath(video, out, [&] { ++completions; });
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return completions.load() == 2; }));
    EXPECT_FALSE(AudioExportManager::isExporting(out));

    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("trip_beach.mp4")});
    const QJsonObject probed = MediaSamples::probe(out);
    const QJsonArray streams = probed.value(QStringLiteral("streams")).toArray();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_NEAR(MediaSamples::probedDuration(out), 4.0, 0.05);
}

TEST(AudioExportManager, NoSoundOrNoFileWritesNothing)
{
    const QString folder = freshFolder(QStringLiteral("nothing"));
    VideoRecipe mute;
    mute.withAudio = false;
    const QString silentOut = folder + QStringLiteral("/silent.mp4");
    const QString missingOut = folder + QStringLiteral("/missing.mp4");
    AudioExportManager().combineWithVideoPath(MediaSamples::video(mute), silentOut);
    AudioExportManager().combineWithVideoPath(folder + QStringLiteral("/absent.mov"), missingOut);
    ASSERT_TRUE(MediaSamples::waitUntil(
        [&] { return !AudioExportManager::isExporting(silentOut) && !AudioExportManager::isExporting(missingOut); }));
    // Both exports share the folder, so one listing covers both; streaming it names the stray file
    // on failure.
    EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(' ').toStdString();
}
