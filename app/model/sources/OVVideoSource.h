#pragma once
// A video clip (type 1): speed, reversal, the extracted sound of the clip
// (in the "AudioCompose" folder of the Caches folder) and thumbnails.
// Media work goes through SourceMediaServices. Main thread only; callbacks
// arrive on the main thread.

#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"

#include <QtCore/QVariantList>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class SourceFactory;

class OVVideoSource : public OVSource {
    Q_OBJECT
    friend class OVSource;

public:
    static std::shared_ptr<OVVideoSource> init();
    static std::shared_ptr<OVVideoSource> initWithFilePath(const QString &path,
                                                           const ProjectContextPtr &project = nullptr);
    static std::shared_ptr<OVVideoSource> initWithSourceInfo(const QVariantMap &info);
    static std::shared_ptr<OVVideoSource> initWithCoder(const SourceCoder &coder,
                                                        const ProjectContextPtr &project = nullptr);
    // Registers the kind for the type 1 and its class name.
    static void registerKind(SourceFactory &factory);

    void setFilePath(const QString &path) override;
    const RecordLayout &recordLayout() const override;
    void encodeWithCoder(SourceCoder &coder) const override;
    QString archiveClassName() const override;
    std::shared_ptr<OVSource> copy() const override;
    void reload() override;
    void replaceSourceWithFilePath(const QString &path) override;
    // "mov", "mp4", "3GP".
    static QStringList supportedFileTypes();

    // Derives audioFilePath ("<folder>_<name>_<path hash>.mp4" in composeDir)
    // and starts the extraction when that file is missing (once per path at
    // a time).
    void getAudioFilePath();
    // Starts the sound extraction put off while the project was only read.
    void startMediaWork() override;
    // The folder of extracted clip audio, created when needed.
    static QString composeDir();
    // Hands over the first-frame thumbnail (at most 400 x 400), making it
    // when needed; a null picture when the clip cannot be read.
    void getFirstThumbnailImage(std::function<void(QImage)> callback);
    // Starts the thumbnail strip (8 a second, 60 x 60) unless one runs.
    void beginGenerationThumbnailImage();
    void cancelGenerationThumbnailImage();
    bool isGeneratingThumbnails() const { return m_isGenerating; }
    // Multiplies the keyframe times (not the audio-level ones) by `factor`.
    void modifyKeyFramesPositionWhenSpeedChange(float factor);

    QString audioFilePath() const { return m_audioFilePath; }
    void setAudioFilePath(const QString &value) { m_audioFilePath = value; }
    double speed() const { return m_speed; }
    void setSpeed(double value);
    bool isRewind() const { return m_isRewind; }
    void setIsRewind(bool value);
    // Thumbnail frame records {"time", "image", "fps"} in arrival order.
    const QVariantList &thumbnailsArray() const { return m_thumbnailsArray; }
    void setThumbnailsArray(const QVariantList &value) { m_thumbnailsArray = value; }
    using GeneratorNewImageBlock = std::function<void(const QVariantMap &record)>;
    GeneratorNewImageBlock generatorNewImageBlock() const { return m_generatorNewImageBlock; }
    void setGeneratorNewImageBlock(GeneratorNewImageBlock block) { m_generatorNewImageBlock = std::move(block); }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    void setThumbnailImage(const QImage &value) { m_thumbnailImage = value; }

signals:
    void speedChanged(double value);
    void isRewindChanged(bool value);

protected:
    OVVideoSource() = default;
    void constructInit() override;
    void constructWithFilePath(const QString &path) override;
    void readSourceInfo(const QVariantMap &info) override;
    bool readCoder(const SourceCoder &coder) override;
    std::shared_ptr<OVSource> makeSameKind() const override;

private:
    void startExtraction();

    QString m_audioFilePath;
    // The extraction waits for the project to open.
    bool m_extractionPending = false;
    double m_speed = 0;
    bool m_isRewind = false;
    QVariantList m_thumbnailsArray;
    GeneratorNewImageBlock m_generatorNewImageBlock;
    QImage m_thumbnailImage;
    std::shared_ptr<SourceMediaServices::ThumbnailStream> m_thumbnailStream;
    bool m_isGenerating = false;
    quint64 m_stripGeneration = 0;
};
