/*
 * Builds the bytes that go before and after a file's content in a multipart request, so the
 * content itself need not be held in the form. A random boundary is drawn, searched for in the
 * content and the text values, and drawn again on a clash; only then are prefix and suffix written
 * with it. The file variant scans in chunks and can fail, while the in-memory one has no failure
 * result.
 */
#include "app/export/share/FileFormBody.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>

#include <algorithm>
#include <functional>

namespace share {

namespace {

QByteArray randomBoundary()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 19 fixed characters and 24 random ones make 43, within the 70 that multipart allows.
    // `bounded(62)` gives 0 to 61, which leaves out the array's closing zero byte.
    QByteArray boundary("QuibletFormBoundary");
    for (int i = 0; i < 24; ++i) boundary += alphabet[QRandomGenerator::system()->bounded(62)];
    return boundary;
}

// Whether `needle` occurs in the stream `read` gives, chunk by chunk.
bool occursIn(const QByteArray &needle, const std::function<QByteArray()> &read)
{
    QByteArray carried;
    for (QByteArray chunk = read(); !chunk.isEmpty(); chunk = read()) {
        const QByteArray window = carried + chunk;
        if (window.contains(needle)) return true;
        // Keeps one byte less than the needle, so a match split between two chunks is found in the
        // next window; for a 43-byte boundary that is 42 bytes.
        carried = window.right(needle.size() - 1);
    }
    return false;
}

bool clashesWithValues(const QByteArray &boundary, const FormValues &values)
{
    for (const auto &[name, value] : values)
        if (name.contains(boundary) || value.contains(boundary)) return true;
    return false;
}

FileFormBody aroundBoundary(const QByteArray &boundary, const QByteArray &partName, const QString &fileName,
                            const QString &contentType, const FormValues &values)
{
    FileFormBody body;
    body.boundary = boundary;
    body.prefix = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + partName + "\"; "
        + fileNameParameters(fileName) + "\r\n" + "Content-Type: "
        + (contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType.toLatin1()) + "\r\n\r\n";
    // Each delimiter starts with the CR LF that ends the part before it, so the suffix can follow
    // the file's last byte directly.
    for (const auto &[name, value] : values)
        body.suffix += "\r\n--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n"
            + value;
    body.suffix += "\r\n--" + boundary + "--";
    return body;
}

} // namespace

QByteArray fileNameParameters(const QString &fileName)
{
    QString cleaned = fileName;
    cleaned.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QByteArray ascii;
    bool beyondAscii = false;
    // Works on UTF-16 units, so a character outside the basic plane becomes two underscores. The
    // name é.mov gives filename*=UTF-8''%C3%A9.mov; filename="_.mov". A control character such as
    // a tab also brings in the encoded form.
    for (const QChar c : cleaned) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) ascii += '\\';
            ascii += char(c.unicode());
        } else {
            beyondAscii = true;
            ascii += '_';
        }
    }
    // The UTF-8 name comes first: readers that take the first "filename"
    // parameter (Python's email package among them) get the real name, and
    // those that know only the plain one get its ASCII stand-in.
    const QByteArray plain = "filename=\"" + ascii + "\"";
    return beyondAscii ? "filename*=UTF-8''" + QUrl::toPercentEncoding(cleaned) + "; " + plain : plain;
}

std::optional<FileFormBody> fileFormBody(const QString &path, qint64 offset, qint64 length, const QByteArray &partName,
                                         const QString &fileName, const QString &contentType,
                                         const FormValues &values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 end = length < 0 ? file.size() : offset + length;
    // A range past the file's end is refused rather than shortened, as when the file shrank after
    // its size was taken.
    if (offset < 0 || end > file.size()) return std::nullopt;
    for (;;) {
        const QByteArray boundary = randomBoundary();
        if (!file.seek(offset)) return std::nullopt;
        // Every try starts again from `offset`. Reads are at most 1 MiB and stop at `end`, where a
        // read of zero bytes returns empty and ends the scan.
        const bool clash = clashesWithValues(boundary, values) || occursIn(boundary, [&file, end] {
                               return file.read(std::min<qint64>(1 << 20, end - file.pos()));
                           });
        if (!clash) return aroundBoundary(boundary, partName, fileName, contentType, values);
    }
}

FileFormBody dataFormBody(const QByteArray &data, const QByteArray &partName, const QString &fileName,
                          const QString &contentType, const FormValues &values)
{
    QByteArray boundary = randomBoundary();
    while (data.contains(boundary) || clashesWithValues(boundary, values)) boundary = randomBoundary();
    return aroundBoundary(boundary, partName, fileName, contentType, values);
}

} // namespace share
