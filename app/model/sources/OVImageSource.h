#pragma once
// A picture (type 2): a picture on a track (imageType 2), a sketch drawn in
// the editor (imageType 1), or a picture or sticker over the video (0).
// Pictures are loaded in the background when the path is set (or, for a
// record of a project that is only read, when its project is opened:
// startMediaWork) and on first use otherwise. The frames of an animated
// picture are decoded in the background when they are first shown
// (gifWithAspect), on the calling thread when asked for as a list.
// A sketch's picture is saved into the project folder as "<sourceID>.png"
// (TIFF data) only when it changed since it was last written: every new
// picture (setImage) is a new picture generation. Main thread only.

#include "app/model/sources/OVSource.h"

#include <QtCore/QList>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace platform {
struct Error;
}

class SourceFactory;

class OVImageSource : public OVSource {
    Q_OBJECT
    friend class OVSource;

public:
    enum : qint32 { ImageOverlay = 0, ImageSketch = 1, ImageTrack = 2 };

    static std::shared_ptr<OVImageSource> init();
    static std::shared_ptr<OVImageSource> initWithFilePath(const QString &path,
                                                           const ProjectContextPtr &project = nullptr);
    static std::shared_ptr<OVImageSource> initWithSourceInfo(const QVariantMap &info);
    static std::shared_ptr<OVImageSource> initWithCoder(const SourceCoder &coder,
                                                        const ProjectContextPtr &project = nullptr);
    // Registers the kind for the type 2 and its class name.
    static void registerKind(SourceFactory &factory);

    void setFilePath(const QString &path) override;
    QVariantMap sourceInfoWithScale(float scale, const QString &projectPath) override;
    const RecordLayout &recordLayout() const override;
    void encodeWithCoder(SourceCoder &coder) const override;
    QString archiveClassName() const override;
    std::shared_ptr<OVSource> copy() const override;
    void reload() override;
    void replaceSourceWithFilePath(const QString &path) override;
    bool isTrackClip() const override;
    // "png", "jpg", "jpeg", "jpeg-2000", "OpenEXR", "tiff", and capitals.
    static QStringList supportedFileTypes();

    // The picture, loaded on first use when missing (null when unreadable).
    QImage image();
    void setImage(const QImage &value);
    // The picture scaled so that its shorter side is 100, made on first use.
    QImage thumbnailImage();
    void setThumbnailImage(const QImage &value) { m_thumbnailImage = value; }
    // A new picture scaled to cover `size`; nothing is kept.
    QImage thunbnailImageWithImageSize(const QSizeF &size);

    // Total frame time; sets gifcount.
    double durationForGifPath(const QString &path);
    // Decodes every frame into gifImageArray (empty when unreadable).
    void gifImageArrayForGifPath(const QString &path);
    // One frame's delay in seconds.
    double gifImageDeleyTime(const QString &path, qint64 index);
    // The frame shown at a fraction 0..1 of the animation; null without
    // frames. The first call for an animation whose frames are not decoded
    // starts decoding them in the background and answers null; imageChanged
    // tells when they are there.
    QImage gifWithAspect(double aspect);

    // ---- The sketch's picture file ----
    // One write of a sketch's picture: a shared copy of the picture, where
    // it goes and the generation it is.
    struct PictureWrite {
        QImage picture;
        QString path;
        quint64 generation = 0;
    };
    // The write a save of the project in `projectPath` needs for this
    // sketch: none when it is no sketch, has no picture, or its file there
    // holds this generation already (or is being written). Points the
    // source at its file "<sourceID>.png" in the folder.
    std::optional<PictureWrite> pictureWriteFor(const QString &projectPath);
    // Writes the picture's TIFF encoding atomically; any thread.
    static platform::Error writePicture(const PictureWrite &write);
    // Tells the source how a write it handed out ended.
    void pictureWriteEnded(const PictureWrite &write, bool written);
    // The generation of the picture in memory; a new picture counts up.
    quint64 pictureGeneration() const { return m_pictureGeneration; }
    void startMediaWork() override;

    qint32 imageType() const { return m_imageType; }
    // Whether the last save could not write the sketch's picture file.
    bool isPictureWriteFailed() const { return m_pictureWriteFailed; }
    void setImageType(qint32 value);
    bool isGif() const { return m_isGif; }
    void setIsGif(bool value) { m_isGif = value; }
    qint64 gifcount() const { return m_gifcount; }
    void setGifcount(qint64 value) { m_gifcount = value; }
    double gifDuration() const { return m_gifDuration; }
    void setGifDuration(double value) { m_gifDuration = value; }
    // The decoded frames; an animation decodes them here when it has not yet.
    const QList<QImage> &gifImageArray();
    void setGifImageArray(const QList<QImage> &value);
    // Whether the frames are decoded (or the picture is no animation).
    bool hasGifFrames() const { return !m_isGif || m_gifFrames == GifFrames::Decoded; }

signals:
    void imageChanged();
    void imageTypeChanged(qint32 value);

protected:
    OVImageSource() = default;
    void constructInit() override;
    void constructWithFilePath(const QString &path) override;
    void readSourceInfo(const QVariantMap &info) override;
    bool readCoder(const SourceCoder &coder) override;
    std::shared_ptr<OVSource> makeSameKind() const override;

private:
    enum class GifFrames { NotDecoded, Decoding, Decoded };

    void loadImageInBackground();
    void decodeGifFramesInBackground();
    void forgetGifFrames();

    qint32 m_imageType = 0;
    QImage m_image;
    QImage m_thumbnailImage;
    bool m_isGif = false;
    qint64 m_gifcount = 0;
    double m_gifDuration = 0;
    QList<QImage> m_gifImageArray;
    // Bumped by every path or picture change; a background load applies
    // only when it is unchanged at hand-over.
    quint64 m_imageGeneration = 0;
    bool m_pictureWriteFailed = false;
    // A load put off while media work was deferred.
    bool m_loadPending = false;
    GifFrames m_gifFrames = GifFrames::NotDecoded;
    // Sketch pictures: the generation in memory, the one in the file at
    // m_writtenPath, and the one a write handed out is writing.
    quint64 m_pictureGeneration = 1;
    quint64 m_writtenGeneration = 0;
    QString m_writtenPath;
    std::optional<quint64> m_inFlightGeneration;
};
