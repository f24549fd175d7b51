/*
 * Keeps the header and the sample bytes in one file consistent: a placeholder header goes out
 * first, samples are appended behind it and counted, and finishing seeks back to overwrite the
 * header with sizes from that count. The calls go open, write as often as needed, finish; writing
 * or finishing without an open file returns an error. Destruction closes the file but leaves the
 * placeholder sizes.
 */
#include "app/library/record/WaveFileWriter.h"

#include <QtCore/QtEndian>

#include <limits>

namespace {

platform::Error writeFailed(const QFile &file)
{
    return platform::Error::make(platform::Error::Kind::WriteFailed,
                                 QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

void appendLittle32(QByteArray &bytes, quint32 value)
{
    char word[4];
    qToLittleEndian(value, word);
    bytes.append(word, 4);
}

void appendLittle16(QByteArray &bytes, quint16 value)
{
    char half[2];
    qToLittleEndian(value, half);
    bytes.append(half, 2);
}

} // namespace

WaveFileWriter::~WaveFileWriter()
{
    abandon();
}

QByteArray WaveFileWriter::header(quint32 dataBytes)
{
    QByteArray bytes;
    bytes.reserve(kHeaderBytes);
    bytes.append("RIFF", 4);
    // The RIFF size leaves out the 8 bytes of its own tag and size field: 1,000 data bytes give
    // 1,000 + 44 - 8 = 1,036.
    appendLittle32(bytes, dataBytes + kHeaderBytes - 8);
    bytes.append("WAVE", 4);
    bytes.append("fmt ", 4);
    // The length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16.
    appendLittle32(bytes, 16);
    appendLittle16(bytes, 1); // PCM
    appendLittle16(bytes, kChannels);
    appendLittle32(bytes, kSampleRate);
    appendLittle32(bytes, kByteRate);
    appendLittle16(bytes, kBlockAlign);
    appendLittle16(bytes, kBitsPerSample);
    bytes.append("data", 4);
    appendLittle32(bytes, dataBytes);
    return bytes;
}

platform::Error WaveFileWriter::open(const QString &path)
{
    // A writer can be reused: the previous file must be closed before QFile takes a new name.
    abandon();
    m_dataBytes = 0;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return writeFailed(m_file);
    if (m_file.write(header(0)) != kHeaderBytes) {
        // The error is captured before closing, which can reset the file's error text.
        const platform::Error error = writeFailed(m_file);
        abandon();
        return error;
    }
    return {};
}

platform::Error WaveFileWriter::write(const QByteArray &samples)
{
    if (!m_file.isOpen()) return platform::Error::make(platform::Error::Kind::WriteFailed, QStringLiteral("no open file"));
    // With 2-byte blocks, 5 bytes become 4, and a single byte becomes 0, which succeeds without
    // writing.
    const qint64 whole = samples.size() - samples.size() % kBlockAlign;
    // The sizes in the header are 32-bit.
    if (m_dataBytes + whole > std::numeric_limits<quint32>::max() - kHeaderBytes)
        return platform::Error::make(platform::Error::Kind::TooLarge, QStringLiteral("%1: recording too long").arg(path()));
    if (whole == 0) return {};
    if (m_file.write(samples.constData(), whole) != whole) return writeFailed(m_file);
    m_dataBytes += whole;
    return {};
}

platform::Error WaveFileWriter::finish()
{
    if (!m_file.isOpen()) return platform::Error::make(platform::Error::Kind::WriteFailed, QStringLiteral("no open file"));
    // The cast cannot truncate, as write keeps the count at or below 4,294,967,295 - 44.
    const QByteArray sizes = header(quint32(m_dataBytes));
    platform::Error error;
    // Flushing here brings out a buffered write failure while it can still be reported, since
    // close returns nothing.
    if (!m_file.seek(0) || m_file.write(sizes) != kHeaderBytes || !m_file.flush()) error = writeFailed(m_file);
    m_file.close();
    return error;
}

void WaveFileWriter::abandon()
{
    if (m_file.isOpen()) m_file.close();
}
