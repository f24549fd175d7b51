/*
 * Adds an audio type, a start time and a volume to OVSource. Instances come from the static
 * factories, because the constructor is protected, and are held by shared pointers. The overrides
 * are where building, reading, writing and copying a source take in these three fields.
 */
#pragma once
// Music or a voice recording (type 3). Main thread only.

#include "app/model/sources/OVSource.h"

#include <memory>

class SourceFactory;

// The friend declaration gives OVSource access to the protected constructor and construction
// steps.
class OVAudioSource : public OVSource {
    Q_OBJECT
    friend class OVSource;

public:
    // These numbers are written to records and archives, so existing ones must keep their meaning.
    enum : qint32 { AudioRecording = 0, AudioMusic = 1 };

    static std::shared_ptr<OVAudioSource> init();
    static std::shared_ptr<OVAudioSource> initWithFilePath(const QString &path,
                                                           const ProjectContextPtr &project = nullptr);
    static std::shared_ptr<OVAudioSource> initWithSourceInfo(const QVariantMap &info);
    static std::shared_ptr<OVAudioSource> initWithCoder(const SourceCoder &coder,
                                                        const ProjectContextPtr &project = nullptr);
    // Registers the kind for the type 3 and its class name.
    static void registerKind(SourceFactory &factory);

    // Probes the file's length only while the duration is 0.
    void setFilePath(const QString &path) override;
    const RecordLayout &recordLayout() const override;
    void encodeWithCoder(SourceCoder &coder) const override;
    QString archiveClassName() const override;
    std::shared_ptr<OVSource> copy() const override;
    // "wav", "mp3", "aac", "ac3", "aiff", "aif", "aifc", "caf", "m4a", "snd", "au", "atds".
    static QStringList supportedFileTypes();

    qint32 audioType() const { return m_audioType; }
    void setAudioType(qint32 value);
    double audioStartTime() const { return m_audioStartTime; }
    // Sends no signal, unlike the setters of the type and the volume.
    void setAudioStartTime(double value) { m_audioStartTime = value; }
    double volume() const { return m_volume; }
    void setVolume(double value);

signals:
    void audioTypeChanged(qint32 value);
    void volumeChanged(double value);

protected:
    OVAudioSource() = default;
    void setup() override;
    void constructWithFilePath(const QString &path) override;
    void readSourceInfo(const QVariantMap &info) override;
    bool readCoder(const SourceCoder &coder) override;
    // Gives a fresh source with default values; copy is the one that carries the fields over.
    std::shared_ptr<OVSource> makeSameKind() const override;

private:
    // setup replaces the volume's 0 by 1.0.
    qint32 m_audioType = 0;
    double m_audioStartTime = 0;
    double m_volume = 0;
};
