/*
 * Collects form values and files and encodes them as an HTTP request body, either URL-encoded or
 * multipart. contentType and encoded both ask isMultipart, so the header and the body agree as
 * long as no part is added between the two calls. File contents are held in memory until the body
 * is built.
 */
#include "platform/net/FormDataBody.h"

#include "platform/foundation/Uuid.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

namespace platform::net {
namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// Quotes a name for a Content-Disposition parameter: a quote, a backslash or
// a line break would end or split the header, so they are escaped.
QByteArray quoted(const QString &text)
{
    QByteArray out = text.toUtf8();
    // The backslash is doubled first; done later, it would also double the one put before a quote.
    // The name a"b becomes "a\"b".
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

} // namespace

// The boundary is made once per body, because contentType announces the same one that
// multipartBody writes.
FormDataBody::FormDataBody()
    : m_boundary("quiblet-" + platform::uuidString().remove(QLatin1Char('-')).toLatin1())
{
}

void FormDataBody::addPostValue(const QString &key, const QString &value) { m_values.append({key, value}); }

void FormDataBody::addData(const QByteArray &data, const QString &fileName, const QString &contentType,
                           const QString &key)
{
    m_files.append(FilePart{key, fileName, contentType.isEmpty() ? kOctetStream : contentType, data});
}

bool FormDataBody::addFile(const QString &path, const QString &fileName, const QString &contentType,
                           const QString &key)
{
    QFile file(path);
    // A file that cannot be opened adds no part.
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The type is guessed from the file at `path`, not from the `fileName` sent.
    const QString type = contentType.isEmpty() ? QMimeDatabase().mimeTypeForFile(path).name() : contentType;
    addData(file.readAll(), fileName.isEmpty() ? QFileInfo(path).fileName() : fileName, type, key);
    return true;
}

QByteArray FormDataBody::percentEncoded(const QString &text)
{
    // Escapes "~" as well, which Qt would otherwise keep; a space becomes "%20", not "+".
    return text.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("~"));
}

QByteArray FormDataBody::contentType() const
{
    if (!isMultipart()) return QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8");
    return "multipart/form-data; charset=utf-8; boundary=" + m_boundary;
}

QByteArray FormDataBody::encoded() const
{
    if (isMultipart()) return multipartBody();
    QByteArray body;
    for (const auto &[key, value] : m_values) {
        // Even an empty key and value write "=", so an empty body means the first pair.
        if (!body.isEmpty()) body += '&';
        body += percentEncoded(key) + '=' + percentEncoded(value);
    }
    return body;
}

QByteArray FormDataBody::multipartBody() const
{
    QByteArray body;
    const QByteArray delimiter = "--" + m_boundary + "\r\n";
    for (const auto &[key, value] : m_values) {
        body += delimiter;
        body += "Content-Disposition: form-data; name=" + quoted(key) + "\r\n\r\n";
        // The line break after the content belongs to the next delimiter, not to the value.
        body += value.toUtf8() + "\r\n";
    }
    for (const FilePart &part : m_files) {
        body += delimiter;
        body += "Content-Disposition: form-data; name=" + quoted(part.key) + "; filename=" + quoted(part.fileName)
            + "\r\n";
        body += "Content-Type: " + part.contentType.toUtf8() + "\r\n\r\n";
        body += part.data + "\r\n";
    }
    // The two trailing dashes mark the end of the last part.
    body += "--" + m_boundary + "--\r\n";
    return body;
}

} // namespace platform::net
