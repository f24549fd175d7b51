#pragma once
// A multipart form around one file part (a whole file or a range of it),
// followed by text values: every line ended by CR LF and no line break
// after the closing boundary (as the community site and iQiYi take them). The boundary is
// random for every body and checked absent from the file's bytes and the
// token; the file name is quoted safely (`"` and `\` escaped, line breaks
// dropped) and a name beyond ASCII is sent as filename*=UTF-8''... with an
// ASCII stand-in. Worker threads (reads the file).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

namespace share {

struct FileFormBody {
    QByteArray boundary;
    QByteArray prefix; // up to the file's bytes
    QByteArray suffix; // after them
    QByteArray contentType() const { return "multipart/form-data; boundary=" + boundary; }
};

using FormValues = QList<QPair<QByteArray, QByteArray>>;

// The form around `length` bytes (-1: to the end) of the file at `path`
// from `offset` (its bytes are not held), as part `partName`; nothing when
// the file cannot be read.
std::optional<FileFormBody> fileFormBody(const QString &path, qint64 offset, qint64 length, const QByteArray &partName,
                                         const QString &fileName, const QString &contentType,
                                         const FormValues &values);
// The form around bytes held in memory.
FileFormBody dataFormBody(const QByteArray &data, const QByteArray &partName, const QString &fileName,
                          const QString &contentType, const FormValues &values);

// The Content-Disposition parameters of a file name: filename="..." and,
// for names beyond ASCII, filename*=UTF-8''... before it.
QByteArray fileNameParameters(const QString &fileName);

} // namespace share
