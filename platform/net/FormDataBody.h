#pragma once
// A form body: values and file parts in the order they were added. Without
// file parts it is "application/x-www-form-urlencoded; charset=utf-8"
// (key=value joined by "&", UTF-8 percent-encoded with only A-Z a-z 0-9
// - _ . left as they are); with file parts, or when always multipart,
// "multipart/form-data". Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace platform::net {

class FormDataBody {
public:
    // Picks the random multipart boundary of this body.
    FormDataBody();

    void addPostValue(const QString &key, const QString &value);
    // A file part from bytes; an empty content type means
    // "application/octet-stream".
    void addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &key);
    // A file part read from disk now; the content type is guessed from the
    // file when empty. False (nothing added) when the file cannot be read.
    bool addFile(const QString &path, const QString &fileName, const QString &contentType, const QString &key);

    bool hasFiles() const { return !m_files.isEmpty(); }
    // Multipart even without file parts (services that read only
    // multipart forms).
    void setAlwaysMultipart(bool always) { m_alwaysMultipart = always; }
    bool isMultipart() const { return m_alwaysMultipart || hasFiles(); }

    // The Content-Type header value and the body bytes.
    QByteArray contentType() const;
    QByteArray encoded() const;

    // Form percent-encoding: UTF-8, only A-Z a-z 0-9 - _ . unescaped.
    static QByteArray percentEncoded(const QString &text);

private:
    struct FilePart {
        QString key;
        QString fileName;
        QString contentType;
        QByteArray data;
    };
    QByteArray multipartBody() const;

    QList<QPair<QString, QString>> m_values;
    QList<FilePart> m_files;
    QByteArray m_boundary;
    bool m_alwaysMultipart = false;
};

} // namespace platform::net
