#pragma once
// A picture (type 2): a picture on a track (imageType 2), a sketch drawn in
// the editor (imageType 1), or a picture or sticker over the video (0).
// Pictures are loaded in the background when the path is set and on first
// use otherwise; a sketch's picture is saved into the project folder as
// "<sourceID>.png" (TIFF data) at every save. Main thread only.

#include "app/model/sources/OVSource.h"

#include <QtCore/QList>
#include <QtGui/QImage>

#include <memory>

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
    // The frame shown at a fraction 0..1 of the animation; null without frames.
    QImage gifWithAspect(double aspect) const;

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
    const QList<QImage> &gifImageArray() const { return m_gifImageArray; }
    void setGifImageArray(const QList<QImage> &value) { m_gifImageArray = value; }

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
    void loadImageInBackground();
    void readGifFrames();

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
};
