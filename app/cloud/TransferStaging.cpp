#include "app/cloud/TransferStaging.h"

#include "app/cloud/CloudObjectKeys.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString TransferStaging::partialExtension = QStringLiteral("awsobject");

namespace {

const QString stagingFolderName = QStringLiteral("com.orvomobile.aws.caches");

// A folder that is not a link: made when missing.
bool ensurePlainFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The part of `path` below `directory` ("a/b/file"), or null when `path`
// does not lie strictly inside it or names "." or ".." on the way.
QString relativeInside(const QString &directory, const QString &path)
{
    const QString root = QDir::cleanPath(directory) + QLatin1Char('/');
    if (directory.isEmpty() || !path.startsWith(root)) return {};
    const QString relative = path.mid(root.size());
    return CloudObjectKeys::isSafeKey(relative) ? relative : QString();
}

} // namespace

QString TransferStaging::defaultCachesDirectory()
{
    return platform::StandardFolders::cachesDirectory() + QLatin1Char('/') + stagingFolderName;
}

QString TransferStaging::cachePathWithDirectory(const QString &directory, const QString &key)
{
    if (directory.isEmpty() || !CloudObjectKeys::isSafeKey(key)) return {};
    return QDir::cleanPath(directory) + QLatin1Char('/') + key;
}

QString TransferStaging::partialPath(const QString &stagedPath)
{
    return stagedPath + QLatin1Char('.') + partialExtension;
}

bool TransferStaging::isStagedFile(const QString &stagedPath)
{
    struct stat info {};
    return !stagedPath.isEmpty() && ::lstat(QFile::encodeName(stagedPath).constData(), &info) == 0
        && S_ISREG(info.st_mode);
}

bool TransferStaging::openPartialFile(const QString &directory, const QString &stagedPath, QFile &file)
{
    const QString relative = relativeInside(directory, stagedPath);
    if (relative.isNull()) return false;
    QString folder = QDir::cleanPath(directory);
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        if (!ensurePlainFolder(folder)) return false;
    }
    const int fd = ::open(QFile::encodeName(partialPath(stagedPath)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
