#include "tests/annotations-layer/CraftedPictures.h"

namespace quiblet::test {

namespace {

QByteArray be32(quint32 value)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (24 - 8 * i)) & 0xff);
    return out;
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

QByteArray pngChunk(const QByteArray &kind, const QByteArray &data)
{
    return be32(quint32(data.size())) + kind + data + be32(crc32(kind + data));
}

QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xff)) + QByteArray(1, char((value >> 8) & 0xff));
}

} // namespace

QByteArray pngHeader(QSize size)
{
    const QByteArray header = be32(quint32(size.width())) + be32(quint32(size.height()))
        + QByteArray("\x08\x06\x00\x00\x00", 5);
    // An empty compressed stream stands where the pixels would be.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

QByteArray gifHeader(int side, int frames)
{
    QByteArray bytes("GIF89a");
    bytes += le16(side) + le16(side) + QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    for (int i = 0; i < frames; ++i) {
        // A graphic control block (0.1 s), a 1 x 1 image and its LZW data.
        bytes += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
        bytes += QByteArray("\x2c", 1) + le16(0) + le16(0) + le16(1) + le16(1) + QByteArray("\x00", 1);
        bytes += QByteArray("\x02\x02\x44\x01\x00", 5);
    }
    return bytes + QByteArray("\x3b", 1);
}

} // namespace quiblet::test
