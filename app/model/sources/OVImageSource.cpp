/*
 * Loads, caches and saves the picture of a source, with extra paths for sketches and GIFs. A new
 * path starts a background load, or only marks one as pending while media work is deferred;
 * m_imageGeneration tells a finished load that it has been overtaken. A sketch is saved by
 * pictureWriteFor, writePicture and pictureWriteEnded in that order, with m_pictureGeneration
 * telling whether memory is newer than the file. GIF frames are decoded on demand, and
 * gifWithAspect picks one by a fraction of the frame count.
 */
#include "app/model/sources/OVImageSource.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/RecordLayout.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/SourceFactory.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/BackgroundBatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PictureSizeGuard.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>

#include <algorithm>

namespace {

// The class name of the archived form.
const QString kClassName = QStringLiteral("OVImageSource");

const QString kImageType = QStringLiteral("imageType");
const QString kIsGif = QStringLiteral("isGif");
const QString kGifDuration = QStringLiteral("gifDuration");
const QString kGifExtension = QStringLiteral("gif");
const QString kSketchExtension = QStringLiteral(".png");
const QSizeF kLoadSize(1080, 1080);
constexpr double kThumbnailSide = 100.0;

const OVImageSource &asImage(const OVSource &source)
{
    return static_cast<const OVImageSource &>(source);
}

// Also runs on a worker thread, so it takes the path as an argument and touches no source.
QImage loadPicture(const QString &path)
{
    return SourceMediaServices::shared().pictureImage(path, kLoadSize);
}

// The picture scaled by the larger of the two factors that make it cover
// (width x height).
QImage coverScaled(const QImage &picture, double width, double height)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    // A 400 x 200 picture for a 100 x 100 target gets the larger of 0.5 and 0.25 and becomes 200 x
    // 100: the target is covered and the overhang is not cropped.
    const float factor = float(std::max(height / picture.height(), width / picture.width()));
    return Model::generationImageWithImage(picture, QSizeF(picture.width() * double(factor),
                                                           picture.height() * double(factor)));
}


} // namespace

std::shared_ptr<OVImageSource> OVImageSource::init()
{
    return makeInit<OVImageSource>();
}

std::shared_ptr<OVImageSource> OVImageSource::initWithFilePath(const QString &path, const ProjectContextPtr &project)
{
    return makeWithFilePath<OVImageSource>(path, project);
}

std::shared_ptr<OVImageSource> OVImageSource::initWithSourceInfo(const QVariantMap &info)
{
    return makeWithSourceInfo<OVImageSource>(info);
}

std::shared_ptr<OVImageSource> OVImageSource::initWithCoder(const SourceCoder &coder, const ProjectContextPtr &project)
{
    return makeWithCoder<OVImageSource>(coder, project);
}

void OVImageSource::constructInit()
{
    // The base step comes first so that the picture type and orbit index set here stand.
    OVSource::constructInit();
    storeSourceType(TypePicture);
    setOrbitIndex(0);
}

void OVImageSource::constructWithFilePath(const QString &path)
{
    OVSource::constructWithFilePath(path);
    if (QFileInfo(path).suffix() == kGifExtension) {
        // The length is known at once; the frames are decoded when shown.
        m_isGif = true;
        // The call also stores the frame count in m_gifcount.
        m_gifDuration = durationForGifPath(path);
    } else {
        m_isGif = false;
    }
    storeSourceType(TypePicture);
    m_imageType = ImageTrack;
    // A picture from a file starts with 4 seconds, a GIF too; the GIF's own running time stays in
    // m_gifDuration.
    setDuration(4.0);
    setOrbitIndex(0);
}

void OVImageSource::setFilePath(const QString &path)
{
    // The comparison has to come before storeFilePath overwrites the old path. Setting the same
    // path again keeps the decoded frames.
    if (path != filePath()) forgetGifFrames();
    storeFilePath(path);
    if (isMediaDeferred()) {
        // The project is only being read: the picture waits for its
        // project to open, or for someone to ask for it.
        ++m_imageGeneration;
        // The raised counter makes a load already under way drop its result; startMediaWork later
        // acts on this flag.
        m_loadPending = true;
        return;
    }
    loadImageInBackground();
}

void OVImageSource::startMediaWork()
{
    // Nothing is loaded if a picture has arrived in the meantime, for example through image(). The
    // flag is cleared either way, so a second call does nothing.
    if (m_loadPending && m_image.isNull() && !filePath().isEmpty()) loadImageInBackground();
    m_loadPending = false;
}

void OVImageSource::loadImageInBackground()
{
    m_loadPending = false;
    // The number identifies this load. If it is 5 and setImage raises the counter to 6 before the
    // worker ends, the loaded picture is dropped. The path is copied so that the worker does not
    // read the member.
    const quint64 generation = ++m_imageGeneration;
    const QString path = filePath();
    platform::BackgroundBatch::dispatchThenMain(
        this, [path] { return loadPicture(path); },
        [this, generation](QImage picture) {
            // A newer path or picture wins over this load.
            if (generation != m_imageGeneration) return;
            m_image = picture;
            emit imageChanged();
        });
}

void OVImageSource::readSourceInfo(const QVariantMap &info)
{
    OVSource::readSourceInfo(info);
    m_imageType = qint32(StoredValue::integerValue(info.value(kImageType)));
    m_isGif = StoredValue::boolValue(info.value(kIsGif));
    m_gifDuration = StoredValue::narrowedDouble(info.value(kGifDuration));
    // A stored sketch's file holds the picture it will load.
    if (m_imageType == ImageSketch) {
        // Without these two marks the first save after reading would write a loaded sketch again
        // although it has not changed.
        m_writtenGeneration = m_pictureGeneration;
        m_writtenPath = filePath();
    }
}

void OVImageSource::forgetGifFrames()
{
    // List and state are reset together: an empty list still marked Decoded would keep the new
    // file's frames from being decoded.
    m_gifImageArray.clear();
    m_gifFrames = GifFrames::NotDecoded;
}

void OVImageSource::decodeGifFramesInBackground()
{
    // Set before the work is handed over, so that repeated gifWithAspect calls do not start a
    // second decoding.
    m_gifFrames = GifFrames::Decoding;
    const QString path = filePath();
    platform::BackgroundBatch::dispatchThenMain(
        this, [path] { return SourceMediaServices::shared().gifFrames(path); },
        [this, path](QList<QImage> frames) {
            // The path changed meanwhile, or the frames were decoded here.
            if (path != filePath() || m_gifFrames != GifFrames::Decoding) return;
            // This also moves the state to Decoded and takes the frame count from the list.
            setGifImageArray(frames);
            emit imageChanged();
        });
}

std::optional<OVImageSource::PictureWrite> OVImageSource::pictureWriteFor(const QString &projectPath)
{
    // Decides what has to be written and hands it out as a job holding picture, path and number,
    // so that the writing itself needs no source. For a sketch the identifier and the path may
    // change even when no job is returned.
    if (m_imageType != ImageSketch || projectPath.isEmpty()) return std::nullopt;
    // The sketch's picture lives in the project folder under its
    // identifier; an identifier that is no plain name is replaced.
    if (!StoredValue::isPlainFileName(sourceID() + kSketchExtension)) setSourceID(getUniqueStrByUUID());
    const QString path = QDir(projectPath).filePath(sourceID() + kSketchExtension);
    // The picture in memory is the newest: no reload from the file.
    storeFilePath(path);
    // One write at a time: a returned job must be closed with pictureWriteEnded, because until
    // then no further job is handed out for this sketch.
    if (m_image.isNull() || m_inFlightGeneration) return std::nullopt;
    // The file is current only if number and path both match and it still exists; a new project
    // folder or a deleted file leads to a new write.
    if (m_writtenGeneration == m_pictureGeneration && m_writtenPath == path && QFileInfo::exists(path))
        return std::nullopt;
    m_inFlightGeneration = m_pictureGeneration;
    m_pictureWriteFailed = false;
    // The number travels with the job. If job 3 ends after a new picture has raised the counter to
    // 4, the file counts as version 3 and the next call writes again.
    return PictureWrite{m_image, path, m_pictureGeneration};
}

platform::Error OVImageSource::writePicture(const PictureWrite &write)
{
    using Kind = platform::Error::Kind;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the earlier picture intact.
    QSaveFile file(write.path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(write.path));
    // Writing to a device needs the format named here; the content is TIFF whatever the file
    // name's extension says.
    QImageWriter writer(&file, "tiff");
    const bool encoded = writer.write(write.picture);
    if (encoded && file.commit()) return {};
    // The cause is read before cancelWriting, which puts an error of its own in its place.
    const bool full = file.error() == QFileDevice::ResourceError;
    file.cancelWriting();
    if (full)
        return platform::Error::make(Kind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(write.path));
    return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(write.path));
}

void OVImageSource::pictureWriteEnded(const PictureWrite &write, bool written)
{
    // Ends the job whether it succeeded or not. After a failure the written number and path stay
    // as they were, so the next save tries again.
    if (m_inFlightGeneration == write.generation) m_inFlightGeneration.reset();
    m_pictureWriteFailed = !written;
    if (!written) return;
    m_writtenGeneration = write.generation;
    m_writtenPath = write.path;
}

QVariantMap OVImageSource::sourceInfoWithScale(float scale, const QString &projectPath)
{
    // A lone record writes its changed picture here; the project writes its
    // sketches' pictures before it asks for their records.
    if (const std::optional<PictureWrite> write = pictureWriteFor(projectPath))
        pictureWriteEnded(*write, writePicture(*write).isNull());
    // The record is built last, after pictureWriteFor has settled the identifier and the path.
    return OVSource::sourceInfoWithScale(scale, projectPath);
}

const RecordLayout &OVImageSource::recordLayout() const
{
    using S = const OVSource &;
    // Only what readSourceInfo reads back is listed; frames, counters and write state belong to
    // the running session.
    static constexpr RecordField fields[] = {
        {&kImageType, [](S s) -> RecordValue { return qint64(quint32(asImage(s).imageType())); }},
        {&kIsGif, [](S s) -> RecordValue { return asImage(s).isGif(); }},
        {&kGifDuration, [](S s) -> RecordValue { return asImage(s).gifDuration(); }},
    };
    static const RecordLayout layout(baseRecordFields(), fields);
    return layout;
}

void OVImageSource::encodeWithCoder(SourceCoder &coder) const
{
    OVSource::encodeWithCoder(coder);
    coder.encodeInteger(kImageType, m_imageType);
    coder.encodeBool(kIsGif, m_isGif);
    coder.encodeDouble(kGifDuration, m_gifDuration);
}

bool OVImageSource::readCoder(const SourceCoder &coder)
{
    // As with the sound source, all values are decoded before the validity test, so a failed read
    // changes none of this class's fields.
    const auto imageType = coder.decodeInteger(kImageType);
    const auto isGif = coder.decodeBool(kIsGif);
    const auto gifDuration = coder.decodeDouble(kGifDuration);
    if (!coder.isValid() || !OVSource::readCoder(coder)) return false;
    m_imageType = qint32(imageType.value_or(0));
    m_isGif = isGif.value_or(false);
    // Reduced to float precision, so 0.1 comes back as about 0.1000000015.
    m_gifDuration = double(float(gifDuration.value_or(0)));
    // The frames are not carried: they are decoded again when shown.
    return true;
}

QString OVImageSource::archiveClassName() const
{
    return kClassName;
}

void OVImageSource::registerKind(SourceFactory &factory)
{
    SourceFactory::Kind kind = SourceFactory::kindOf<OVImageSource>(TypePicture, kClassName);
    // Every picture that enters from a file (a drop, an import, a library
    // add) is checked here once: within the size limits and decoding whole.
    kind.withFilePath = [](const QString &path, const ProjectContextPtr &project) -> std::shared_ptr<OVSource> {
        // The null result has to be handled by whoever creates the source through this kind.
        // Calling initWithFilePath directly skips the check.
        if (!platform::isPictureUsable(path)) return nullptr;
        return initWithFilePath(path, project);
    };
    kind.fileTypes = supportedFileTypes;
    kind.onTrack = true;
    factory.registerKind(kind);
}

std::shared_ptr<OVSource> OVImageSource::makeSameKind() const
{
    return OVImageSource::init();
}

std::shared_ptr<OVSource> OVImageSource::copy() const
{
    std::shared_ptr<OVImageSource> duplicate = OVImageSource::init();
    copyBaseInto(*duplicate);
    duplicate->m_imageType = m_imageType;
    duplicate->m_isGif = m_isGif;
    duplicate->m_gifDuration = m_gifDuration;
    // A sketch may not be saved yet: the copy starts from the picture in
    // memory, and an animated picture keeps its frames.
    if (!m_image.isNull()) duplicate->setImage(m_image);
    if (m_isGif) {
        duplicate->m_gifcount = m_gifcount;
        duplicate->m_gifImageArray = m_gifImageArray;
        // Only the finished state is passed on. A copy marked Decoding would wait for frames that
        // are delivered to the original alone.
        if (m_gifFrames == GifFrames::Decoded) duplicate->m_gifFrames = GifFrames::Decoded;
    }
    return duplicate;
}

void OVImageSource::reload()
{
    // Both caches are emptied and the counter raised, so that a running load cannot bring back the
    // old picture. The two calls at the end load again at once, on the calling thread, and no
    // imageChanged is emitted here.
    m_image = QImage();
    m_thumbnailImage = QImage();
    ++m_imageGeneration;
    image();
    thumbnailImage();
}

void OVImageSource::replaceSourceWithFilePath(const QString &path)
{
    // The base has to run first, because reload reads the picture from filePath().
    OVSource::replaceSourceWithFilePath(path);
    reload();
}

bool OVImageSource::isTrackClip() const
{
    if (sourceType() != TypePicture) return OVSource::isTrackClip();
    // Among pictures only the ImageTrack type counts as a track clip, so a sketch does not.
    return m_imageType == ImageTrack;
}

QStringList OVImageSource::supportedFileTypes()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("jpeg-2000"), QStringLiteral("OpenEXR"), QStringLiteral("tiff"),
            QStringLiteral("PNG"),  QStringLiteral("JPG"),  QStringLiteral("JPEG"),
            QStringLiteral("JPEG-2000"), QStringLiteral("TIFF")};
}

QImage OVImageSource::image()
{
    // Loads on the calling thread when no background load has delivered yet. A failed load leaves
    // the picture null, so the next call tries again.
    if (m_image.isNull() && !filePath().isEmpty()) m_image = loadPicture(filePath());
    return m_image;
}

void OVImageSource::setImage(const QImage &value)
{
    // The two counters serve different ends: m_imageGeneration discards loads under way, while
    // m_pictureGeneration marks the picture as newer than the saved file. The thumbnail is dropped
    // because it showed the old picture.
    m_image = value;
    m_thumbnailImage = QImage();
    ++m_imageGeneration;
    ++m_pictureGeneration;
    m_loadPending = false;
    emit imageChanged();
}

QImage OVImageSource::thumbnailImage()
{
    // Kept until setImage or reload clears it; a null result is computed again on the next call.
    if (m_thumbnailImage.isNull()) m_thumbnailImage = coverScaled(image(), kThumbnailSide, kThumbnailSide);
    return m_thumbnailImage;
}

QImage OVImageSource::thunbnailImageWithImageSize(const QSizeF &size)
{
    // Scaled anew on each call, unlike the cached thumbnail.
    return coverScaled(image(), size.width(), size.height());
}

double OVImageSource::durationForGifPath(const QString &path)
{
    SourceMediaServices &media = SourceMediaServices::shared();
    // Stores the frame count on the side, so asking for the length changes the source. Delays of
    // 0.1, 0.1 and 0.2 add up to 0.4; without delays the length is 0.
    m_gifcount = media.gifFrameCount(path);
    double total = 0;
    for (double delay : media.gifFrameDelays(path)) total += delay;
    return total;
}

void OVImageSource::gifImageArrayForGifPath(const QString &path)
{
    setGifImageArray(SourceMediaServices::shared().gifFrames(path));
}

const QList<QImage> &OVImageSource::gifImageArray()
{
    // Decodes on the calling thread even while a background decoding runs; the state is then
    // Decoded, and the late background result is dropped.
    if (m_isGif && m_gifFrames != GifFrames::Decoded && !filePath().isEmpty()) gifImageArrayForGifPath(filePath());
    return m_gifImageArray;
}

void OVImageSource::setGifImageArray(const QList<QImage> &value)
{
    m_gifImageArray = value;
    m_gifcount = value.size();
    // Set even for an empty list, so that a file without readable frames is not decoded over and
    // over.
    m_gifFrames = GifFrames::Decoded;
}

double OVImageSource::gifImageDeleyTime(const QString &path, qint64 index)
{
    return SourceMediaServices::shared().gifFrameDelay(path, index);
}

QImage OVImageSource::gifWithAspect(double aspect)
{
    // Until the frames arrive the result is a null image; imageChanged then tells the caller to
    // ask again.
    if (m_isGif && m_gifFrames == GifFrames::NotDecoded && !filePath().isEmpty()) decodeGifFramesInBackground();
    if (m_gifImageArray.isEmpty()) return {};
    // With 10 frames, 0.35 gives 3.5 and so frame 3, while 1.0 gives 10, past the end, and so the
    // last frame. Negative and non-finite positions fall back to frame 0.
    const double position = double(m_gifcount) * aspect;
    const qint64 index = std::isfinite(position) && position > -1 ? qint64(position) : 0;
    if (index >= 0 && index < m_gifImageArray.size()) return m_gifImageArray.at(index);
    return m_gifImageArray.last();
}

void OVImageSource::setImageType(qint32 value)
{
    // Emitted even when the type stays the same.
    m_imageType = value;
    emit imageTypeChanged(value);
}
