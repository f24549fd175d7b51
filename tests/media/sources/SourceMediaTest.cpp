// The source kinds on real media: durations, thumbnails, strips, clip sound,
// GIF frames and track orientation, with FFmpegSourceMediaServices
// installed, checked against ffprobe and ffmpeg's own frames.

#include "app/model/sources/Model.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/AudioExportManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "platform/foundation/StandardFolders.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

// Sets up the FFmpeg-backed services before each test and clears the shared pointer afterwards, so
// no test depends on what an earlier one left installed.
class SourceMedia : public testing::Test {
protected:
    void SetUp() override { FFmpegSourceMediaServices::install(); }
    void TearDown() override { SourceMediaServices::setShared(nullptr); }
};

// A copy of `path` named `name` inside the sub-folder `folder` of the scratch folder.
QString placedCopy(const QString &path, const QString &folder, const QString &name)
{
    const QString dir = MediaSamples::folder() + QLatin1Char('/') + folder;
    QDir().mkpath(dir);
    const QString target = dir + QLatin1Char('/') + name;
    // QFile::copy fails when the target exists, so a copy from an earlier run has to go first.
    QFile::remove(target);
    return QFile::copy(path, target) ? target : QString();
}

double truncated(double seconds, float unit)
{
    return double(float(qint64(float(seconds) * unit)) / unit);
}

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TEST_F(SourceMedia, VideoDurationIsTruncatedToTenths)
{
    VideoRecipe recipe;
    recipe.seconds = 12.37;
    // At 100 frames a second, 12.37 s is exactly 1237 frames. At 25 a second the length could only
    // be a multiple of 0.04 s, such as 12.36 or 12.40.
    recipe.frameRate = 100;
    recipe.withAudio = false;
    recipe.size = QSize(64, 48);
    const QString path = MediaSamples::video(recipe);
    const double probed = MediaSamples::probedDuration(path);
    ASSERT_NEAR(probed, 12.37, 1e-6);

    auto clip = OVVideoSource::initWithFilePath(path);
    EXPECT_EQ(clip->duration(), truncated(probed, 10.0f));
    // The literal pins the result independently of the helper; rounding instead of cutting would
    // give 12.4.
    EXPECT_EQ(clip->duration(), double(12.3f));
    EXPECT_EQ(clip->originalDuration(), double(12.3f));
    EXPECT_EQ(clip->sourceType(), OVSource::TypeVideo);

    // A clip read back from a record with no duration gets the full one.
    auto empty = OVVideoSource::init();
    empty->setFilePath(path);
    // Read this way the duration is not cut to tenths: 12.37 here against 12.3 above.
    EXPECT_NEAR(empty->duration(), probed, 1e-6);
}

TEST_F(SourceMedia, AudioDurationIsTruncatedToHundredths)
{
    const QString path = MediaSamples::audio(12.379, QStringLiteral("wav"));
    const double probed = MediaSamples::probedDuration(path);
    ASSERT_NEAR(probed, 12.379, 1e-3);
    auto sound = OVAudioSource::initWithFilePath(path);
    // The third decimal is a 9, so rounding would give 12.38 and fail here.
    EXPECT_EQ(sound->duration(), double(12.37f));
    EXPECT_EQ(sound->originalDuration(), double(12.37f));

    auto missing = OVAudioSource::initWithFilePath(MediaSamples::folder() + QStringLiteral("/none.wav"));
    // A missing sound has a length of 0, unlike a missing clip, which reports 2.0.
    EXPECT_EQ(missing->duration(), 0.0);
    EXPECT_EQ(missing->originalDuration(), 0.0);
}

TEST_F(SourceMedia, NonMediaAndTruncatedFilesGiveTheFailureResults)
{
    const QString text = MediaSamples::file(QStringLiteral("letter.mov"), QByteArray("Dear reader,\n").repeated(80));
    const QString cut = MediaSamples::truncatedCopy(MediaSamples::video(VideoRecipe{}), 0.4, QStringLiteral("cut.mp4"));
    for (const QString &path : {text, cut}) {
        SCOPED_TRACE(path.toStdString());
        auto clip = OVVideoSource::initWithFilePath(path);
        EXPECT_EQ(clip->duration(), 2.0);
        // The uncut recipe also lasts 2 s, so the duration of 2.0 alone could pass for a real
        // reading. The 0 here shows that nothing was read.
        EXPECT_EQ(clip->originalDuration(), 0.0);
        bool called = false;
        QImage thumbnail;
        clip->getFirstThumbnailImage([&](QImage image) {
            called = true;
            thumbnail = image;
        });
        // The callback writes to locals of this loop pass, so the test must not go on until it has
        // run.
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return called; }));
        EXPECT_TRUE(thumbnail.isNull());
        clip->beginGenerationThumbnailImage();
        // The generating state has to end after a failure too, although no thumbnail ever arrives
        // to mark progress.
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return !clip->isGeneratingThumbnails(); }));
        EXPECT_TRUE(clip->thumbnailsArray().isEmpty());

        auto sound = OVAudioSource::initWithFilePath(path);
        EXPECT_EQ(sound->duration(), 0.0);
        // 0 stands for no usable video track; an upright track has the code 3.
        EXPECT_EQ(Model::orientationForTrack(path), 0);
    }
}

TEST_F(SourceMedia, MissingClipKeepsItsDefaults)
{
    const QString path = MediaSamples::folder() + QStringLiteral("/trip/gone.mov");
    auto clip = OVVideoSource::initWithFilePath(path);
    EXPECT_EQ(clip->duration(), 2.0);
    EXPECT_EQ(clip->originalDuration(), 0.0);
    // The sound path is derived even though there is no clip to extract from.
    EXPECT_TRUE(clip->audioFilePath().startsWith(OVVideoSource::composeDir()));
    bool called = false;
    clip->getFirstThumbnailImage([&](QImage image) {
        called = true;
        EXPECT_TRUE(image.isNull());
    });
    // The check inside the callback proves nothing if the callback is never run, so the flag is
    // tested as well. There is no wait before it, unlike for a file that exists but cannot be
    // decoded.
    EXPECT_TRUE(called); // at once
    clip->beginGenerationThumbnailImage();
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return !clip->isGeneratingThumbnails(); }));
    EXPECT_TRUE(clip->thumbnailsArray().isEmpty());
}

TEST_F(SourceMedia, FirstThumbnailIsUprightAndAtMost400)
{
    for (int rotate : {0, 90, 180, 270}) {
        VideoRecipe recipe;
        recipe.size = QSize(640, 480);
        recipe.rotateTag = rotate;
        const QString path = MediaSamples::video(recipe);
        auto clip = OVVideoSource::initWithFilePath(path);
        QImage thumbnail;
        bool called = false;
        bool mainThread = false;
        clip->getFirstThumbnailImage([&](QImage image) {
            called = true;
            mainThread = onMainThread();
            thumbnail = image;
        });
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return called; }));
        EXPECT_TRUE(mainThread);
        // 640 x 480 scaled to a longest side of 400 is 400 x 300. For 90 and 270 the remainder is
        // not zero and the sides swap.
        const QSize expected = rotate % 180 ? QSize(300, 400) : QSize(400, 300);
        ASSERT_EQ(thumbnail.size(), expected) << rotate;
        EXPECT_LT(MediaSamples::meanDifference(thumbnail, MediaSamples::referenceFrame(path, expected)), 6.0) << rotate;
        // The clip also keeps the picture it handed to the callback.
        EXPECT_EQ(clip->thumbnailImage(), thumbnail);
    }
}

TEST_F(SourceMedia, OrientationCodesTurnFramesLikeFfmpeg)
{
    struct Row {
        int rotateTag;
        int code;
    };
    for (const Row &row : {Row{0, 3}, Row{90, 2}, Row{180, 4}, Row{270, 1}}) {
        VideoRecipe recipe;
        recipe.rotateTag = row.rotateTag;
        const QString path = MediaSamples::video(recipe);
        // The stored frame, not turned, as ffmpeg decodes it without rotation.
        const QString stored = MediaSamples::folder() + QStringLiteral("/stored_%1.png").arg(row.rotateTag);
        // The option stands before -i because it applies to the input. Without it ffmpeg would
        // turn the frame itself, and Model::image would then turn it a second time.
        ASSERT_TRUE(MediaSamples::ffmpeg({QStringLiteral("-noautorotate"), QStringLiteral("-i"), path,
                                          QStringLiteral("-frames:v"), QStringLiteral("1"), stored}));
        const qint32 code = Model::orientationForTrack(path);
        EXPECT_EQ(code, row.code) << row.rotateTag;
        const QImage upright = Model::image(QImage(stored), code);
        // Both pictures come from ffmpeg at full size and differ only in who turned them, so the
        // limit is much tighter than for scaled thumbnails.
        EXPECT_LT(MediaSamples::meanDifference(upright, MediaSamples::referenceFrame(path)), 1.0) << row.rotateTag;
    }
    // A file with sound only has no video track to take an orientation from.
    EXPECT_EQ(Model::orientationForTrack(MediaSamples::audio(1.0)), 0);
}

TEST_F(SourceMedia, ThumbnailStripRunsOnceAtEightPerSecond)
{
    const QString path = MediaSamples::video(VideoRecipe{}); // 2 s at 25 frames a second
    auto clip = OVVideoSource::initWithFilePath(path);
    ASSERT_EQ(clip->duration(), 2.0);
    int told = 0;
    bool toldOnMain = true;
    clip->setGeneratorNewImageBlock([&](const QVariantMap &record) {
        ++told;
        // The flag is combined with its old value, so one call on the wrong thread or with an
        // empty image is remembered to the end.
        toldOnMain = toldOnMain && onMainThread() && !record.value(QStringLiteral("image")).value<QImage>().isNull();
    });
    clip->beginGenerationThumbnailImage();
    clip->beginGenerationThumbnailImage(); // a strip runs: no second one
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return clip->thumbnailsArray().size() >= 16; }));
    // Leaves time for surplus records: had the second call started a strip of its own, the count
    // would go beyond 16.
    MediaSamples::spin(500);
    ASSERT_EQ(clip->thumbnailsArray().size(), 16); // a step of 3.125: frames 0, 4, 7, 10, ... 47
    EXPECT_EQ(told, 16);
    EXPECT_TRUE(toldOnMain);
    // Below zero so that the first frame, at time 0, passes the strict comparison. Strictly rising
    // times also rule out a frame delivered twice.
    double previous = -1;
    for (const QVariant &entry : clip->thumbnailsArray()) {
        const QVariantMap record = entry.toMap();
        EXPECT_GT(record.value(QStringLiteral("time")).toDouble(), previous);
        previous = record.value(QStringLiteral("time")).toDouble();
        EXPECT_EQ(record.value(QStringLiteral("image")).value<QImage>().size(), QSize(60, 60));
        EXPECT_EQ(record.value(QStringLiteral("fps")).toDouble(), 25.0);
    }

    // Cancelling stops a running strip.
    VideoRecipe longer;
    longer.seconds = 10;
    longer.withAudio = false;
    auto longClip = OVVideoSource::initWithFilePath(MediaSamples::video(longer));
    longClip->beginGenerationThumbnailImage();
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return !longClip->thumbnailsArray().isEmpty(); }));
    longClip->cancelGenerationThumbnailImage();
    const qsizetype atCancel = longClip->thumbnailsArray().size();
    MediaSamples::spin(500);
    // The whole strip would be 10 s x 8 = 80 thumbnails, so fewer than that means it was cut
    // short.
    EXPECT_LT(longClip->thumbnailsArray().size(), 80);
    // The count was taken at the moment of the cancel, so up to two thumbnails already under way
    // are allowed.
    EXPECT_LE(longClip->thumbnailsArray().size(), atCancel + 2);
}

TEST_F(SourceMedia, ClipSoundIsExtractedOnceAndReused)
{
    VideoRecipe recipe;
    recipe.seconds = 3;
    const QString clipPath = placedCopy(MediaSamples::video(recipe), QStringLiteral("trip"), QStringLiteral("beach.mov"));
    ASSERT_FALSE(clipPath.isEmpty());
    auto clip = OVVideoSource::initWithFilePath(clipPath);
    const QString audioPath = clip->audioFilePath();
    // absolutePath has no slash at the end but composeDir does, so one is added before comparing.
    EXPECT_EQ(QFileInfo(audioPath).absolutePath() + QLatin1Char('/'), OVVideoSource::composeDir());
    EXPECT_EQ(OVVideoSource::composeDir(), platform::StandardFolders::cachesDirectory() + QStringLiteral("/AudioCompose/"));
    EXPECT_TRUE(QFileInfo(audioPath).fileName().startsWith(QStringLiteral("trip_beach")));
    EXPECT_TRUE(audioPath.endsWith(QStringLiteral(".mp4")));
    // Both conditions are needed: the file may exist before it is finished, and an export that is
    // no longer running may have produced nothing, as for the silent clip below.
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return QFileInfo::exists(audioPath) && !AudioExportManager::isExporting(audioPath); }));

    const QJsonArray streams = MediaSamples::probe(audioPath).value(QStringLiteral("streams")).toArray();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // AAC is stored in blocks of 1024 samples, a little over 20 ms at common rates, so the length
    // need not match exactly.
    EXPECT_NEAR(MediaSamples::probedDuration(audioPath), 3.0, 0.05);

    // A second clip of the same file reuses it without a new extraction.
    const QDateTime written = QFileInfo(audioPath).lastModified();
    auto again = OVVideoSource::initWithFilePath(clipPath);
    EXPECT_EQ(again->audioFilePath(), audioPath);
    // Checked right after the clip is made, with no wait, so a newly started extraction would show
    // here. The unchanged modification time covers one that had already finished.
    EXPECT_FALSE(AudioExportManager::isExporting(audioPath));
    EXPECT_EQ(QFileInfo(audioPath).lastModified(), written);

    // A clip without sound gets its derived path but no file.
    VideoRecipe mute;
    mute.withAudio = false;
    const QString silentPath = placedCopy(MediaSamples::video(mute), QStringLiteral("trip"), QStringLiteral("quiet.mov"));
    auto silent = OVVideoSource::initWithFilePath(silentPath);
    ASSERT_FALSE(silent->audioFilePath().isEmpty());
    // The attempt has to end before the absence of a file means anything.
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return !AudioExportManager::isExporting(silent->audioFilePath()); }));
    EXPECT_FALSE(QFileInfo::exists(silent->audioFilePath()));
}

TEST_F(SourceMedia, GifFramesAndDelaysMatchFfprobe)
{
    const QString path = placedCopy(MediaSamples::gif(10, 10), QStringLiteral("gifs"), QStringLiteral("spin.gif"));
    const QJsonArray packets =
        MediaSamples::probe(path, {QStringLiteral("-show_packets")}).value(QStringLiteral("packets")).toArray();
    // Each packet holds one GIF frame, so the packet count and the sum of their durations serve as
    // references for the picture's own numbers.
    double probedTotal = 0;
    for (const QJsonValue packet : packets)
        probedTotal += packet.toObject().value(QStringLiteral("duration_time")).toString().toDouble();

    auto picture = OVImageSource::initWithFilePath(path);
    EXPECT_TRUE(picture->isGif());
    EXPECT_EQ(picture->gifcount(), packets.size());
    EXPECT_NEAR(picture->gifDuration(), probedTotal, 1e-9);
    ASSERT_EQ(picture->gifImageArray().size(), 10);
    EXPECT_NEAR(picture->gifImageDeleyTime(path, 3), 0.1, 1e-9);
    // The argument is a fraction of the whole loop. With ten equal delays of 0.1 s, 0.95 falls in
    // frame 9 and 0.35 in frame 3. A value of 1.0 would point to index 10, one past the end, and
    // must give the last frame.
    EXPECT_EQ(picture->gifWithAspect(0.95), picture->gifImageArray().at(9));
    EXPECT_EQ(picture->gifWithAspect(1.0), picture->gifImageArray().last());
    EXPECT_EQ(picture->gifWithAspect(0.0), picture->gifImageArray().at(0));
    EXPECT_EQ(picture->gifWithAspect(0.35), picture->gifImageArray().at(3));

    // Only the exact extension "gif" is an animation.
    const QString capitals = placedCopy(path, QStringLiteral("gifs"), QStringLiteral("SPIN.GIF"));
    auto still = OVImageSource::initWithFilePath(capitals);
    EXPECT_FALSE(still->isGif());
    EXPECT_EQ(still->gifcount(), 0);
    EXPECT_TRUE(still->gifImageArray().isEmpty());

    // A damaged GIF has no frames, a count of 0 and no duration.
    const QString broken = MediaSamples::file(QStringLiteral("broken.gif"), QByteArray("GIF89a") + QByteArray(40, '\0'));
    auto damaged = OVImageSource::initWithFilePath(broken);
    // The kind follows from the extension, not from the content, so a file that yields no frames
    // still counts as a GIF.
    EXPECT_TRUE(damaged->isGif());
    EXPECT_EQ(damaged->gifcount(), 0);
    EXPECT_EQ(damaged->gifDuration(), 0.0);
    // With no frames to choose from, the answer is a null image, so callers have to check for one.
    EXPECT_TRUE(damaged->gifWithAspect(0.5).isNull());
}
