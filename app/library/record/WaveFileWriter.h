#pragma once
// Writes a voice recording as a RIFF/WAVE file: PCM, 16-bit little-endian,
// 44,100 Hz, mono (byte rate 88,200, block align 2). The header goes out
// with zero sizes when the file opens; `finish` writes the real RIFF and
// data sizes once the last sample is in. Any thread, one at a time.

#include "platform/foundation/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

class WaveFileWriter {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 1;
    static constexpr int kBitsPerSample = 16;
    static constexpr int kBlockAlign = kChannels * kBitsPerSample / 8;
    static constexpr int kByteRate = kSampleRate * kBlockAlign;
    static constexpr int kHeaderBytes = 44;

    WaveFileWriter() = default;
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    // Creates (or empties) the file and writes the header.
    platform::Error open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Appends whole 16-bit samples (a trailing odd byte is dropped).
    platform::Error write(const QByteArray &samples);
    // Writes the sizes into the header and closes the file.
    platform::Error finish();
    // Closes the file without finishing it.
    void abandon();

    QString path() const { return m_file.fileName(); }
    qint64 sampleCount() const { return m_dataBytes / kBlockAlign; }

    // The 44-byte header of a file holding `dataBytes` of samples.
    static QByteArray header(quint32 dataBytes);

private:
    QFile m_file;
    qint64 m_dataBytes = 0;
};
