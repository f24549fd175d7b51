/*
 * Implements a video clip: its length, speed, rewind flag, extracted sound, first picture and
 * thumbnail strip. Setting a path probes a missing length and derives the path of a sound file in
 * the caches folder, which is extracted at once or, while media work is deferred, by
 * startMediaWork. Readers and copy therefore put a known sound path in place before the base class
 * sets the clip path. Pictures come from SourceMediaServices through callbacks, and a generation
 * counter separates the current strip from cancelled ones.
 */
#include "app/model/sources/OVVideoSource.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/RecordLayout.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/SourceFactory.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <cmath>

namespace {

// The class name of the archived form.
const QString kClassName = QStringLiteral("OVVideoSource");

const QString kAudioFilePath = QStringLiteral("audioFilePath");
const QString kSpeed = QStringLiteral("speed");
const QString kIsRewind = QStringLiteral("isRewind");
const QString kTrimLocation = QStringLiteral("trimLocation");
// Joined directly between the caches folder and the file name, so both slashes are needed.
const QString kComposeFolder = QStringLiteral("/AudioCompose/");
const QString kComposeExtension = QStringLiteral(".mp4");
constexpr qsizetype kComposeHashLength = 8;

constexpr qint64 kStripFramesPerSecond = 8;
const QSize kStripSize(60, 60);
const QSize kFirstThumbnailMaxSize(400, 400);

// Extractions under way, by export path: a second clip of the same file
// starts none of its own.
QSet<QString> &runningExtractions()
{
    // One set for all clips. startExtraction adds a path and its completion callback removes it; a
    // path left behind would block further extractions to that file.
    static QSet<QString> paths;
    return paths;
}

// Clip times are divided by the speed: a missing, zero, negative or
// unreadable stored speed reads as 1.0.
double usableSpeed(double stored)
{
    // NaN and infinity fail the finite test, so they too become 1.0; 0.5 stays 0.5, while 0 and -2
    // give 1.0.
    return std::isfinite(stored) && stored > 0 ? stored : 1.0;
}

const OVVideoSource &asVideo(const OVSource &source)
{
    return static_cast<const OVVideoSource &>(source);
}

bool fileExists(const QString &path)
{
    // A folder does not count as a file here.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A usable duration from the media backend, or nullopt.
std::optional<double> probedDuration(const QString &path)
{
    if (!fileExists(path)) return std::nullopt;
    const double seconds = SourceMediaServices::shared().videoDuration(path);
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    return seconds;
}

} // namespace

std::shared_ptr<OVVideoSource> OVVideoSource::init()
{
    return makeInit<OVVideoSource>();
}

std::shared_ptr<OVVideoSource> OVVideoSource::initWithFilePath(const QString &path, const ProjectContextPtr &project)
{
    return makeWithFilePath<OVVideoSource>(path, project);
}

std::shared_ptr<OVVideoSource> OVVideoSource::initWithSourceInfo(const QVariantMap &info)
{
    return makeWithSourceInfo<OVVideoSource>(info);
}

std::shared_ptr<OVVideoSource> OVVideoSource::initWithCoder(const SourceCoder &coder, const ProjectContextPtr &project)
{
    return makeWithCoder<OVVideoSource>(coder, project);
}

void OVVideoSource::constructInit()
{
    OVSource::constructInit();
    storeSourceType(TypeVideo);
    // A length of 0 also tells setFilePath to probe the medium once a path arrives.
    setDuration(0);
    storeOriginalDuration(0);
    setOrbitIndex(0);
    m_thumbnailsArray.clear();
    setTrimLocation(0);
    m_speed = 1.0;
}

void OVVideoSource::constructWithFilePath(const QString &path)
{
    OVSource::constructWithFilePath(path);
    storeSourceType(TypeVideo);
    // A clip that cannot be read keeps the default length of 2 s.
    if (const std::optional<double> seconds = probedDuration(path)) {
        // Cuts the length down to whole tenths in 32-bit arithmetic: 12.37 becomes 123.7, then
        // 123, then 12.3. The fraction is dropped, not rounded.
        const double tenths = double(float(qint64(float(*seconds) * 10.0f)) / 10.0f);
        setDuration(tenths);
        storeOriginalDuration(tenths);
    }
    setOrbitIndex(0);
    m_thumbnailsArray.clear();
    setTrimLocation(0);
    m_speed = 1.0;
    // Comes after the base call because the sound's name is built from filePath().
    getAudioFilePath();
}

// Fills in only what is absent: a length other than 0 and a known sound path are both kept. The
// probed length is stored as it is, not cut to tenths as in constructWithFilePath.
void OVVideoSource::setFilePath(const QString &path)
{
    storeFilePath(path);
    if (duration() == 0) {
        if (const std::optional<double> seconds = probedDuration(path)) setDuration(*seconds);
    }
    if (m_audioFilePath.isEmpty()) getAudioFilePath();
}

void OVVideoSource::readSourceInfo(const QVariantMap &info)
{
    // A stored sound path is known before the path setter runs, so it
    // starts no extraction of its own.
    const QString audioPath = StoredValue::stringValue(info.value(kAudioFilePath));
    if (!audioPath.isEmpty()) m_audioFilePath = audioPath;
    OVSource::readSourceInfo(info);
    m_thumbnailsArray.clear();
    // If the path setter has already derived the sound path, this repeat gives the same name, and
    // the set of running extractions prevents a second start.
    if (audioPath.isEmpty()) getAudioFilePath();
    m_speed = usableSpeed(StoredValue::narrowedDouble(info.value(kSpeed)));
    m_isRewind = StoredValue::boolValue(info.value(kIsRewind));
}

const RecordLayout &OVVideoSource::recordLayout() const
{
    using S = const OVSource &;
    static constexpr RecordField fields[] = {
        {&kAudioFilePath, [](S s) -> RecordValue { return asVideo(s).audioFilePath(); }, RecordField::UnlessNullText},
        {&kSpeed, [](S s) -> RecordValue { return asVideo(s).speed(); }},
        {&kIsRewind, [](S s) -> RecordValue { return asVideo(s).isRewind(); }},
    };
    static const RecordLayout layout(baseRecordFields(), fields);
    return layout;
}

void OVVideoSource::encodeWithCoder(SourceCoder &coder) const
{
    OVSource::encodeWithCoder(coder);
    // A null path leaves the key out, which readCoder treats as no known sound.
    if (!m_audioFilePath.isNull()) coder.encodeString(kAudioFilePath, m_audioFilePath);
    coder.encodeDouble(kSpeed, m_speed);
    coder.encodeDouble(kTrimLocation, trimLocation());
    coder.encodeBool(kIsRewind, m_isRewind);
}

bool OVVideoSource::readCoder(const SourceCoder &coder)
{
    const auto audioPath = coder.decodeString(kAudioFilePath);
    const auto speed = coder.decodeDouble(kSpeed);
    const auto trim = coder.decodeDouble(kTrimLocation);
    const auto rewind = coder.decodeBool(kIsRewind);
    // Wrongly typed values end the read here, before any member has changed.
    if (!coder.isValid()) return false;
    // The stored sound path is known before the path setter runs, so no
    // extraction starts for a clip that has one.
    if (audioPath && !audioPath->isEmpty()) m_audioFilePath = *audioPath;
    if (!OVSource::readCoder(coder)) return false;
    // The speed is narrowed to 32 bits, as in the record form. A missing one becomes 0 and so 1.0.
    m_speed = usableSpeed(double(float(speed.value_or(0))));
    setTrimLocation(trim.value_or(0));
    m_isRewind = rewind.value_or(false);
    return true;
}

QString OVVideoSource::archiveClassName() const
{
    return kClassName;
}

void OVVideoSource::registerKind(SourceFactory &factory)
{
    SourceFactory::Kind kind = SourceFactory::kindOf<OVVideoSource>(TypeVideo, kClassName);
    kind.fileTypes = supportedFileTypes;
    kind.onTrack = true;
    factory.registerKind(kind);
}

std::shared_ptr<OVSource> OVVideoSource::makeSameKind() const
{
    return OVVideoSource::init();
}

std::shared_ptr<OVSource> OVVideoSource::copy() const
{
    std::shared_ptr<OVVideoSource> duplicate = OVVideoSource::init();
    // The sound path is known, so the path setter starts no extraction.
    duplicate->m_audioFilePath = m_audioFilePath;
    copyBaseInto(*duplicate);
    // Set again after the base copy: if the original has no sound path, the path setter may have
    // derived one meanwhile, and the duplicate should match the original.
    duplicate->m_audioFilePath = m_audioFilePath;
    duplicate->setTrimLocation(trimLocation());
    duplicate->m_thumbnailsArray = m_thumbnailsArray;
    duplicate->m_speed = m_speed;
    duplicate->m_isRewind = m_isRewind;
    return duplicate;
}

void OVVideoSource::reload()
{
    // Dropping the cached picture makes the next call fetch a new one; the empty callback is
    // enough because the fetch fills the cache itself.
    m_thumbnailImage = QImage();
    getFirstThumbnailImage([](QImage) {});
}

void OVVideoSource::replaceSourceWithFilePath(const QString &path)
{
    // The new medium has its own sound and length: derive and probe afresh.
    m_audioFilePath.clear();
    storeOriginalDuration(0);
    OVSource::replaceSourceWithFilePath(path);
    reload();
}

QStringList OVVideoSource::supportedFileTypes()
{
    return {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("3GP")};
}

// Stores the derived path rather than returning it, and sets it even before the file exists. For
// /media/trip/clip.mov the name is trip_clip_, eight hex digits of the hash, then .mp4. An empty
// clip path changes nothing.
void OVVideoSource::getAudioFilePath()
{
    const QString path = filePath();
    if (path.isEmpty()) return;
    const QFileInfo clip(path);
    // The folder and base names alone are shared by different files
    // (clip.mov and clip.mp4, or the same names in two folders): a short
    // hash of the whole path keeps their sounds apart.
    const QByteArray pathHash = QCryptographicHash::hash(clip.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(kComposeHashLength);
    const QString name = clip.dir().dirName() + QLatin1Char('_') + clip.completeBaseName() + QLatin1Char('_')
                         + QString::fromLatin1(pathHash);
    const QString audioPath = composeDir() + name + kComposeExtension;
    m_audioFilePath = audioPath;
    // Forgets a deferral that belonged to an earlier path.
    m_extractionPending = false;
    // The name depends only on the clip's path, so a sound extracted earlier is reused.
    if (QFileInfo::exists(audioPath)) return;
    // A project that is only being read extracts nothing before it opens.
    if (isMediaDeferred()) {
        m_extractionPending = true;
        return;
    }
    startExtraction();
}

void OVVideoSource::startExtraction()
{
    const QString audioPath = m_audioFilePath;
    m_extractionPending = false;
    // Looks again for the file, because another clip may have produced it between the deferral and
    // this start.
    if (QFileInfo::exists(audioPath) || runningExtractions().contains(audioPath)) return;
    // Entered before the request, so that even a callback that runs at once finds the entry to
    // remove.
    runningExtractions().insert(audioPath);
    // The callback captures only the path text, not the clip, so it does not depend on the clip
    // still existing.
    SourceMediaServices::shared().extractAudio(filePath(), audioPath, nullptr,
                                               [audioPath] { runningExtractions().remove(audioPath); });
}

void OVVideoSource::startMediaWork()
{
    // Acts only on a deferred extraction; startExtraction clears the flag, so a second call does
    // nothing.
    if (m_extractionPending && !m_audioFilePath.isEmpty()) startExtraction();
}

QString OVVideoSource::composeDir()
{
    const QString folder = platform::StandardFolders::cachesDirectory() + kComposeFolder;
    // Creates missing parent folders too. The folder is returned whether or not that succeeds.
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    return folder;
}

// With a cached picture or a missing file the callback runs before this method returns; otherwise
// it runs when the service answers. A null image means no picture was obtained, and the callback
// itself may be empty.
void OVVideoSource::getFirstThumbnailImage(std::function<void(QImage)> callback)
{
    if (!m_thumbnailImage.isNull() && !m_thumbnailImage.size().isEmpty()) {
        if (callback) callback(m_thumbnailImage);
        return;
    }
    if (!fileExists(filePath())) {
        if (callback) callback(QImage());
        return;
    }
    SourceMediaServices::shared().videoFrameImage(filePath(), 0.0, kFirstThumbnailMaxSize, this,
                                                  [this, callback = std::move(callback)](QImage image) {
                                                      // A failed fetch leaves the cache as it was, so a
                                                      // later call can try again.
                                                      if (!image.isNull()) m_thumbnailImage = image;
                                                      if (callback) callback(image);
                                                  });
}

void OVVideoSource::beginGenerationThumbnailImage()
{
    // A strip under way is left to finish; cancel it first to start over.
    if (m_isGenerating) return;
    m_thumbnailsArray.clear();
    m_isGenerating = true;
    // Each strip takes a new number, which its callback captures and compares with the current
    // one.
    const quint64 generation = ++m_stripGeneration;
    // Clip times are media times divided by the speed, so multiplying gives media seconds: trim 1,
    // length 4 and speed 2 end at 10. The strip starts at 0, so it also covers the trimmed
    // beginning.
    const float end = float((trimLocation() + duration()) * m_speed);
    m_thumbnailStream = SourceMediaServices::shared().startThumbnailStream(
        filePath(), 0.0f, end, kStripFramesPerSecond, false, kStripSize, this,
        [this, generation](const QVariantMap &record, const platform::Error &error) {
            if (generation != m_stripGeneration) return;   // a cancelled strip
            // Any error ends the strip and allows a new one; the records collected so far stay.
            if (!error.isNull()) {
                m_thumbnailStream.reset();
                m_isGenerating = false;
                return;
            }
            // The listener gets the record before it joins the array, so it must use its argument
            // and not look for it there.
            if (m_generatorNewImageBlock) m_generatorNewImageBlock(record);
            m_thumbnailsArray.append(record);
        });
}

void OVVideoSource::cancelGenerationThumbnailImage()
{
    if (m_thumbnailStream) m_thumbnailStream->cancelFetch();
    m_thumbnailStream.reset();
    m_isGenerating = false;
    // Outdates the number held by the cancelled strip's callback, so late records are ignored.
    // Those already collected stay until the next strip begins.
    ++m_stripGeneration;
}

// Multiplies the keyframe times of the five lists named here by the factor, in place: a keyframe
// at 4 s with factor 0.5 moves to 2 s. A positive factor keeps the ascending order that the lists
// must have.
void OVVideoSource::modifyKeyFramesPositionWhenSpeedChange(float factor)
{
    OVSourceParameter *p = parameter();
    if (!p) return;
    const QString timeKey = QStringLiteral("time");
    for (QVariantList *list : {&p->anchorPointArray(), &p->positionArray(), &p->scaleArray(), &p->rotateArray(),
                               &p->opacityAry()}) {
        for (QVariant &record : *list) {
            QVariantMap map = record.toMap();
            const float time = StoredValue::floatValue(map.value(timeKey));
            map.insert(timeKey, double(time * factor));
            // toMap gave a copy, so the changed map has to be put back; its other keys are carried
            // along.
            record = map;
        }
    }
}

// Leaves the keyframe times alone; moving them is up to modifyKeyFramesPositionWhenSpeedChange.
// The signal is sent for an equal value too.
void OVVideoSource::setSpeed(double value)
{
    m_speed = value;
    emit speedChanged(value);
}

void OVVideoSource::setIsRewind(bool value)
{
    m_isRewind = value;
    emit isRewindChanged(value);
}
