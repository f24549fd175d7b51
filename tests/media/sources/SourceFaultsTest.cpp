// Faults mended in the video kind: the extracted-sound name is unique per
// clip file, and an unusable stored speed reads as 1.0.

#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceCoder.h"
#include "app/render/AudioExportManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <gtest/gtest.h>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// The media services are one shared object for the whole process, so they are cleared after each
// test and do not reach the tests that run next.
class SourceFaults : public testing::Test {
protected:
    void SetUp() override { FFmpegSourceMediaServices::install(); }
    void TearDown() override { SourceMediaServices::setShared(nullptr); }
};

// Copies a file to a path below the scratch folder, making the folders in between. QFile::copy
// refuses to overwrite, so a target left by an earlier run is removed first. An empty result means
// the copy failed.
QString placed(const QString &source, const QString &relative)
{
    const QString target = MediaSamples::folder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    return QFile::copy(source, target) ? target : QString();
}

} // namespace

TEST_F(SourceFaults, SoundNamesDifferForDifferentClipFiles)
{
    VideoRecipe recipe;
    recipe.seconds = 1;
    const QString video = MediaSamples::video(recipe);
    // Same folder name and base name, but different files.
    const QStringList clips{placed(video, QStringLiteral("a/trip/clip.mov")), placed(video, QStringLiteral("a/trip/clip.mp4")),
                            placed(video, QStringLiteral("b/trip/clip.mov"))};
    QSet<QString> names;
    for (const QString &clipPath : clips) {
        ASSERT_FALSE(clipPath.isEmpty());
        auto clip = OVVideoSource::initWithFilePath(clipPath);
        const QString name = QFileInfo(clip->audioFilePath()).fileName();
        // This readable part is the same for the three clips, so what follows it has to reflect
        // the extension (.mov against .mp4) and the folders further up (a against b).
        EXPECT_TRUE(name.startsWith(QStringLiteral("trip_clip_"))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp4"))) << name.toStdString();
        names.insert(clip->audioFilePath());
        // The same file always gets the same name.
        EXPECT_EQ(OVVideoSource::initWithFilePath(clipPath)->audioFilePath(), clip->audioFilePath());
    }
    // A set drops duplicates, so three entries mean three different paths.
    EXPECT_EQ(names.size(), 3);
    // Asking for a clip starts its extraction in the background; the files can be checked only
    // once that has ended.
    for (const QString &path : names)
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return !AudioExportManager::isExporting(path); }));
    for (const QString &path : names) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Nothing but the finished files in the folder.
    const QStringList left = QDir(OVVideoSource::composeDir()).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files; without that filter, a leftover with a leading dot would
    // go unseen on Unix and this check would prove nothing.
    for (const QString &name : left) EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

TEST_F(SourceFaults, UnusableSpeedReadsAsOne)
{
    struct Row {
        QVariant stored; // invalid: no "speed" key
        double expected;
    };
    const QString clipPath = MediaSamples::folder() + QStringLiteral("/absent/clip.mov");
    // Zero, negative and non-numeric values fall back to 1.0, as does a missing key; 0.5 and 2.0
    // are kept as stored.
    for (const Row &row : {Row{QVariant(), 1.0}, Row{0.0, 1.0}, Row{-2.0, 1.0}, Row{QStringLiteral("fast"), 1.0},
                           Row{0.5, 0.5}, Row{2.0, 2.0}}) {
        QVariantMap info{{QStringLiteral("filePath"), clipPath}, {QStringLiteral("sourceType"), 1}};
        if (row.stored.isValid()) info.insert(QStringLiteral("speed"), row.stored);
        auto clip = OVVideoSource::initWithSourceInfo(info);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->speed(), row.expected) << row.stored.toString().toStdString();
    }

    // The archived form too.
    for (const double stored : {0.0, -1.0, 0.25}) {
        auto clip = OVVideoSource::initWithFilePath(clipPath);
        clip->setSpeed(stored);
        SourceCoder coder;
        clip->encodeWithCoder(coder);
        auto decoded = OVVideoSource::initWithCoder(coder);
        ASSERT_TRUE(decoded);
        // After encoding and decoding, 0.0 and -1.0 come back as 1.0, while 0.25 survives. These
        // values are exact in binary, so plain equality works.
        EXPECT_EQ(decoded->speed(), stored > 0 ? stored : 1.0) << stored;
    }
}
