/*
 * Narrows paths and URLs down to regular files by asking the file system about each one.
 */
#include "platform/foundation/LocalFiles.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <sys/stat.h>

namespace platform {

bool isLocalRegularFile(const QString &path)
{
    // The encoded name is passed as a C string, which ends at the first null character: "a\0b"
    // would be tested as "a".
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QStringList localRegularFiles(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        // Only file URLs of this machine: no host, no other scheme.
        if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        if (isLocalRegularFile(path))
            files.append(path);
    }
    return files;
}

} // namespace platform
