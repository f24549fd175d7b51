// The media-derived work of the kinds, against a media backend that answers
// from tables: clip sound, thumbnails, speed changes, GIF frames, sketches.
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "platform/foundation/StandardFolders.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

using modeltest::FakeMedia;

namespace {

// Drives image and video sources through the work they derive from their files and checks both the
// results and the requests they make. The fixture gives a FakeMedia to the shared services and
// keeps a raw pointer to it: a test fills its tables before making a source, then reads what the
// source asked for. Extractions and thumbnail deliveries are callbacks that the test fires itself,
// so their order is explicit. Picture and GIF decoding runs in the background and hands over
// through the event loop, which a test must pump. A last test drops the fake and holds the
// built-in GIF reader against ffprobe.
class SourceKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeMedia>();
        // Taken before the move, because the unique_ptr is empty afterwards. The services own the
        // object from then on, so the pointer is good until TearDown.
        media = fake.get();
        SourceMediaServices::setShared(std::move(fake));
    }
    void TearDown() override { SourceMediaServices::setShared(nullptr); }
    // Makes an empty file, with its parent folders, and returns the path. Empty is enough because
    // the fake's durations and frames are looked up by path, not read from the file.
    QString touch(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    FakeMedia *media = nullptr;
    // Has a new random path for each test. That also changes the path hash in the clip sound test,
    // so a cache file left by an earlier run normally does not match.
    QTemporaryDir dir;
};

// Walks one clip through the three states of its sound file: not there yet, being extracted, and
// present. The extraction count has to stay at one throughout.
TEST_F(SourceKinds, ClipSoundIsExtractedOncePerFile)
{
    const QString clip = touch(QStringLiteral("trip/beach.mov"));
    const auto first = OVVideoSource::initWithFilePath(clip);
    // "<folder>_<name>_<first 8 hex digits of the SHA-1 of the full path>.mp4"
    const QString pathHash = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(clip).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    // The folder and base name alone are ambiguous: two clips called trip/beach.mov in different
    // places both start with "trip_beach_", and the hash of the full path keeps them apart.
    const QString expected =
        platform::StandardFolders::cachesDirectory() + QStringLiteral("/AudioCompose/trip_beach_") + pathHash + QStringLiteral(".mp4");
    // The path is known at once, while the extraction is still pending, so a path on the source
    // does not mean that the file can be read already.
    EXPECT_EQ(first->audioFilePath(), expected);
    EXPECT_TRUE(QFileInfo(OVVideoSource::composeDir()).isDir());
    EXPECT_EQ(media->extractions, QStringList{expected});

    // A second clip of the same file while the first extraction runs.
    const auto second = OVVideoSource::initWithFilePath(clip);
    EXPECT_EQ(second->audioFilePath(), expected);
    // The file does not exist yet at this point, so the second clip can only be spared an
    // extraction because the running one is remembered.
    EXPECT_EQ(media->extractions.size(), 1);

    // Once the extraction is over and its file exists, it is reused.
    for (auto &finished : media->pendingExtractions) finished();
    media->pendingExtractions.clear();
    // An empty file will do, as reuse here goes by the file being there. The temporary QFile
    // closes it at the end of the statement.
    QFile(expected).open(QIODevice::WriteOnly);
    const auto third = OVVideoSource::initWithFilePath(clip);
    EXPECT_EQ(third->audioFilePath(), expected);
    // The count is the real proof of reuse, since the path would be the same if the sound had been
    // extracted again.
    EXPECT_EQ(media->extractions.size(), 1);

    // Replacing the medium derives the new clip's own sound.
    const QString other = touch(QStringLiteral("trip/dunes.mov"));
    // Must be in the table before the replacement, which takes over the new length during the
    // call.
    media->videoDurations.insert(other, 9.0);
    third->replaceSourceWithFilePath(other);
    EXPECT_TRUE(QFileInfo(third->audioFilePath()).fileName().startsWith(QStringLiteral("trip_dunes_")));
    EXPECT_TRUE(third->audioFilePath().endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(third->originalDuration(), 9.0);
}

TEST_F(SourceKinds, DurationsAreTruncated)
{
    const QString clip = touch(QStringLiteral("a/clip.mp4"));
    // Cut to tenths and not rounded: 12.37 becomes 12.3, where rounding would give 12.4. The
    // checks compare as float because 12.3 has no exact binary form.
    media->videoDurations.insert(clip, 12.37);
    const auto video = OVVideoSource::initWithFilePath(clip);
    EXPECT_FLOAT_EQ(float(video->duration()), 12.3f);
    EXPECT_FLOAT_EQ(float(video->originalDuration()), 12.3f);
    const auto missing = OVVideoSource::initWithFilePath(dir.filePath(QStringLiteral("a/none.mp4")));
    // A file that cannot be found still gets a usable length of 2 seconds, while originalDuration
    // stays 0, so the two values must not be taken as equal.
    EXPECT_EQ(missing->duration(), 2.0);
    EXPECT_EQ(missing->originalDuration(), 0);
    // The sound path is filled in even for a missing clip, so a non-empty path is no sign that
    // there is any sound.
    EXPECT_FALSE(missing->audioFilePath().isEmpty());
}

TEST_F(SourceKinds, ThumbnailStrip)
{
    const QString clip = touch(QStringLiteral("a/strip.mov"));
    media->videoDurations.insert(clip, 4.0);
    const auto video = OVVideoSource::initWithFilePath(clip);
    video->setSpeed(2.0);
    video->setTrimLocation(1.0);
    QList<QVariantMap> told;
    video->setGeneratorNewImageBlock([&](const QVariantMap &record) { told.append(record); });
    video->beginGenerationThumbnailImage();
    // A second call while a stream is running is ignored; the count below stays at 1.
    video->beginGenerationThumbnailImage();
    EXPECT_EQ(media->streamsStarted, 1);
    // The end asked for covers trim and length, both scaled by speed: (1 + 4) * 2 = 10.
    EXPECT_FLOAT_EQ(media->lastEnd, 10.0f);
    const QVariantMap record{{QStringLiteral("time"), 0.5}};
    media->lastContent(record, {});
    media->lastContent(record, {});
    // The same record delivered twice is stored twice and announced twice: deliveries are not
    // filtered for duplicates.
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(video->thumbnailsArray().size(), 2);
    // An error ends the strip; a later call starts afresh.
    media->lastContent({}, platform::Error{QStringLiteral("get thumbnail image"), 0, {}});
    EXPECT_FALSE(video->isGeneratingThumbnails());
    video->beginGenerationThumbnailImage();
    EXPECT_EQ(media->streamsStarted, 2);
    // The two records from the failed run are gone: a restart empties the array, so old and new
    // strips do not mix.
    EXPECT_TRUE(video->thumbnailsArray().isEmpty());
    // After a cancel, records still queued are dropped.
    const auto stream = media->lastStream;
    // Copied before the cancel so that it can be called afterwards, as a delivery already on its
    // way would be.
    auto late = media->lastContent;
    video->cancelGenerationThumbnailImage();
    EXPECT_TRUE(stream->cancelled);
    // The array was emptied by the restart above, so if the cancelled stream were still heard,
    // this record would show up in it.
    late(record, {});
    EXPECT_TRUE(video->thumbnailsArray().isEmpty());
}

TEST_F(SourceKinds, SpeedChangeRescalesKeyframes)
{
    const auto video = OVVideoSource::init();
    OVSourceParameter *p = video->parameter();
    const QVariantMap at4{{QStringLiteral("time"), 4.0}, {QStringLiteral("value"), 1.0}};
    // The accessors return references to the live lists, so the loop can fill them through their
    // addresses. The six lists share the same starting time of 4.
    for (QVariantList *list : {&p->rotateArray(), &p->opacityAry(), &p->audioLevelArray(), &p->positionArray(),
                               &p->scaleArray(), &p->anchorPointArray()})
        list->append(at4);
    // The argument is a factor on the keyframe times: 4.0 * 0.5 = 2.0.
    video->modifyKeyFramesPositionWhenSpeedChange(0.5f);
    for (const QVariantList *list : {&p->rotateArray(), &p->opacityAry(), &p->positionArray(), &p->scaleArray(),
                                     &p->anchorPointArray()})
        EXPECT_EQ(list->at(0).toMap().value(QStringLiteral("time")).toDouble(), 2.0);
    // Audio level keyframes are the exception and keep their time of 4 through a speed change.
    EXPECT_EQ(p->audioLevelArray().at(0).toMap().value(QStringLiteral("time")).toDouble(), 4.0);
}

TEST_F(SourceKinds, GifFrames)
{
    const QString gif = touch(QStringLiteral("g/anim.gif"));
    const QString capitals = touch(QStringLiteral("g/anim.GIF"));
    QList<QImage> frames;
    for (int i = 0; i < 10; ++i) {
        QImage frame(4, 4, QImage::Format_ARGB32);
        // The red channel encodes the frame number, 20 per frame, so one pixel tells which frame
        // was returned: 180 is frame 9.
        frame.fill(QColor(i * 20, 0, 0));
        frames.append(frame);
    }
    media->gifs.insert(gif, frames);
    media->gifs.insert(capitals, frames);
    // Ten delays of 0.1 add up to just under 1.0 in binary, hence the tolerance on gifDuration
    // below. The capitals file gets frames but no delays.
    media->gifDelays.insert(gif, QList<double>(10, 0.1));
    const auto animated = OVImageSource::initWithFilePath(gif);
    EXPECT_TRUE(animated->isGif());
    EXPECT_EQ(animated->gifcount(), 10);
    EXPECT_NEAR(animated->gifDuration(), 1.0, 1e-9);
    // The frames are decoded in the background when first shown, and
    // handed over on the main thread.
    EXPECT_FALSE(animated->hasGifFrames());
    int changes = 0;
    QObject::connect(animated.get(), &OVImageSource::imageChanged, [&] { ++changes; });
    // The first request returns a null image and sets the decoding going, so whoever draws must
    // cope with null and ask again on imageChanged.
    EXPECT_TRUE(animated->gifWithAspect(0.5).isNull());
    // Waits for at least two seconds (400 rounds with a 5 ms sleep) before giving up. Pumping
    // events is essential: the frames are handed over on this thread, so sleeping alone would
    // never see them.
    for (int i = 0; i < 400 && !animated->hasGifFrames(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    ASSERT_TRUE(animated->hasGifFrames());
    EXPECT_GE(changes, 1);
    struct Row {
        double aspect;
        int frame;
    };
    // The aspect is a position within the loop. With ten frames, 0.5 gives frame 5 and 0.95 gives
    // frame 9; 1.0 would give 10, one past the end, and is held at 9, as is 7.
    for (const Row &row : {Row{0, 0}, Row{0.95, 9}, Row{1.0, 9}, Row{0.5, 5}, Row{7, 9}})
        EXPECT_EQ(animated->gifWithAspect(row.aspect).pixelColor(0, 0).red(), row.frame * 20) << row.aspect;
    // The suffix test is case-sensitive: anim.GIF is treated as a still picture although the
    // backend has frames for it.
    EXPECT_FALSE(OVImageSource::initWithFilePath(capitals)->isGif());
    EXPECT_TRUE(OVImageSource::init()->gifWithAspect(0.5).isNull());

    // A copy keeps animating.
    const auto copy = std::dynamic_pointer_cast<OVImageSource>(animated->copy());
    EXPECT_EQ(copy->gifImageArray().size(), 10);
    // The copy answers without events being pumped in between, so it does not go through the null
    // first answer of a freshly loaded GIF.
    EXPECT_EQ(copy->gifWithAspect(0.95).pixelColor(0, 0).red(), 180);
}

TEST_F(SourceKinds, SketchPictureIsSavedAsTiffUnderItsIdentifier)
{
    const auto sketch = OVImageSource::init();
    sketch->setImageType(1);
    QImage drawn(8, 6, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(QColor(0, 0, 255, 128));
    sketch->setImage(drawn);
    // Asking for the info has a side effect: it writes the picture into the given folder and
    // reports the path in the result.
    const QVariantMap info = sketch->sourceInfoWithScale(1, dir.path());
    const QString path = dir.filePath(sketch->sourceID() + QStringLiteral(".png"));
    EXPECT_EQ(info.value(QStringLiteral("filePath")).toString(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    // The TIFF signature: "II" for little-endian or "MM" for big-endian, followed by 42 in that
    // byte order. The length 4 is spelled out because both literals contain a zero byte, at which
    // QByteArray would otherwise stop.
    EXPECT_TRUE(head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4));
    QImageReader reader(path);
    // Recognised by content in spite of the .png suffix. Reading it back needs Qt's TIFF image
    // plugin.
    EXPECT_EQ(reader.format(), QByteArray("tiff"));
    EXPECT_EQ(reader.read().size(), QSize(8, 6));
    // The picture in memory stays.
    QCoreApplication::processEvents();
    EXPECT_EQ(sketch->image().size(), QSize(8, 6));

    // Saved again after a change: the same name, the new picture.
    QImage more(5, 5, QImage::Format_ARGB32_Premultiplied);
    more.fill(Qt::green);
    sketch->setImage(more);
    sketch->sourceInfoWithScale(1, dir.path());
    EXPECT_EQ(QImageReader(path).read().size(), QSize(5, 5));
    // Saving again overwrites the file; a count of 2 would mean that each change leaves another
    // picture behind.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), 1);

    // The copy of an unsaved sketch carries its picture.
    const auto unsaved = OVImageSource::init();
    unsaved->setImageType(1);
    unsaved->setImage(drawn);
    // There is no file to reload from, so the picture itself has to go into the copy.
    const auto copy = std::dynamic_pointer_cast<OVImageSource>(unsaved->copy());
    EXPECT_EQ(copy->image().size(), QSize(8, 6));

    // A stored identifier that is no plain name is replaced before saving.
    const auto hostile = std::dynamic_pointer_cast<OVImageSource>(OVSource::sourceWithInfo(
        {{QStringLiteral("type"), 2}, {QStringLiteral("imageType"), 1}, {QStringLiteral("sourceID"), QStringLiteral("../x")}}));
    hostile->setImage(drawn);
    hostile->sourceInfoWithScale(1, dir.path());
    // Used as it stands, "../x" would place the file one folder above dir. The new identifier has
    // 36 characters, the length of a UUID without braces.
    EXPECT_EQ(hostile->sourceID().size(), 36);
    EXPECT_EQ(QFileInfo(hostile->filePath()).dir().absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(SourceKinds, PictureLoadingAndThumbnails)
{
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    ASSERT_TRUE(wide.save(path));
    const auto picture = OVImageSource::initWithFilePath(path);
    // The background load hands over the whole picture on the main thread.
    bool changed = false;
    // Connecting after the load has started misses nothing, because the result is delivered only
    // once events are processed on this thread.
    QObject::connect(picture.get(), &OVImageSource::imageChanged, [&] { changed = true; });
    for (int i = 0; i < 400 && !changed; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(picture->image().size(), QSize(400, 200));
    EXPECT_EQ(picture->thumbnailImage().size(), QSize(200, 100));
    // The size is a box to cover, not to fit into: 400 x 200 shrinks until its shorter side is
    // 100, giving 200 x 100, where fitting would give 100 x 50.
    EXPECT_EQ(picture->thunbnailImageWithImageSize(QSizeF(100, 100)).size(), QSize(200, 100));
    // A picture set meanwhile wins over a load still under way.
    picture->replaceSourceWithFilePath(path);
    QImage drawn(3, 3, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    // Set before events are pumped again, so the result of the load just started can only arrive
    // after it and must be discarded.
    picture->setImage(drawn);
    // Runs the full 40 rounds, at least 200 ms, since there is no signal for "nothing happened";
    // stopping early could miss a late load.
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(picture->image().size(), QSize(3, 3));
    const auto missing = OVImageSource::initWithFilePath(dir.filePath(QStringLiteral("none.png")));
    EXPECT_TRUE(missing->image().isNull());
    EXPECT_TRUE(missing->thumbnailImage().isNull());
}

} // namespace

namespace {

// Stands outside the fixture because it needs real decoding. ffmpeg and ffprobe must be installed;
// their results are the reference for frame count and delays.
TEST(DefaultMedia, GifFramesAndDelaysMatchFfprobe)
{
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("anim.gif"));
    // 5 frames per second for 1.2 seconds make 6 frames of 0.2 seconds each, the numbers checked
    // further down.
    const auto made = quiblet::test::runTool(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=32x24:rate=5"), QStringLiteral("-t"),
                                   QStringLiteral("1.2"), gif});
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // With count_frames ffprobe decodes the stream to count its frames, and the csv option strips
    // the output to the bare number that toInt needs.
    const auto probe = quiblet::test::runTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                    QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                    QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), gif});
    ASSERT_TRUE(probe.ok());
    const int frames = probe.out.trimmed().toInt();
    // toInt gives 0 for output it cannot parse, so the count is pinned before it serves as the
    // reference.
    ASSERT_EQ(frames, 6);

    SourceMediaServices::setShared(nullptr);   // the built-in picture readers
    const auto picture = OVImageSource::initWithFilePath(gif);
    EXPECT_TRUE(picture->isGif());
    EXPECT_EQ(picture->gifcount(), frames);
    // Unlike gifWithAspect, the array is complete without the event loop being run, so this call
    // may take as long as the decoding does.
    EXPECT_EQ(picture->gifImageArray().size(), frames);
    EXPECT_EQ(picture->gifImageArray().first().size(), QSize(32, 24));
    EXPECT_NEAR(picture->gifDuration(), 1.2, 1e-9);
    EXPECT_NEAR(picture->gifImageDeleyTime(gif, 2), 0.2, 1e-9);
    EXPECT_EQ(picture->exportSize(), QSizeF(32, 24));
    // A damaged file has no frames.
    QFile damaged(dir.filePath(QStringLiteral("bad.gif")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // This overload of write takes a C string and stops at the zero byte, so the file holds the
    // GIF signature and one more byte, far short of a full header.
    damaged.write("GIF89a\x10\x00");
    // Closing flushes the bytes, so the reader below sees them on disk.
    damaged.close();
    const auto bad = OVImageSource::initWithFilePath(damaged.fileName());
    EXPECT_EQ(bad->gifcount(), 0);
    EXPECT_EQ(bad->gifDuration(), 0);
    EXPECT_TRUE(bad->gifWithAspect(0.5).isNull());
}

} // namespace
