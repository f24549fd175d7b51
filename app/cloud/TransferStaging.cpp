/*
 * Manages the files a download passes through: partial data, the staged file, and the final
 * target. openPartialFile creates the folders and the partial file, finishPartialFile renames it
 * to the staged name, and moveStagedFile carries it to the target. Paths are built from object
 * keys, so the key is checked before a path is formed, and links are refused at the folders below
 * the staging folder and at the files themselves.
 */
#include "app/cloud/TransferStaging.h"

#include "app/cloud/CloudObjectKeys.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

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
    // An existing entry is no error yet; lstat then looks at the entry itself, so a link to a
    // folder is refused as well as a plain file.
    if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The part of `path` below `directory` ("a/b/file"), or null when `path`
// does not lie strictly inside it or names "." or ".." on the way.
QString relativeInside(const QString &directory, const QString &path)
{
    // The closing slash makes the prefix end at a folder boundary: "/c/caches2/a" does not count
    // as inside "/c/caches".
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
    // lstat does not follow links, so a link at the staged path does not count as a staged file.
    return !stagedPath.isEmpty() && ::lstat(QFile::encodeName(stagedPath).constData(), &info) == 0
        && S_ISREG(info.st_mode);
}

bool TransferStaging::openPartialFile(const QString &directory, const QString &stagedPath, QFile &file)
{
    const QString relative = relativeInside(directory, stagedPath);
    if (relative.isNull()) return false;
    QString folder = QDir::cleanPath(directory);
    const QStringList parts = relative.split(QLatin1Char('/'));
    // The last part is the file name and is left out: "a/b/file" makes and checks "a", then "a/b".
    // The staging folder itself must already exist, as each mkdir makes one level.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        if (!ensurePlainFolder(folder)) return false;
    }
    // O_NOFOLLOW refuses a link at the partial name, O_NONBLOCK keeps the open from hanging on a
    // pipe, and O_TRUNC discards data left by an earlier attempt.
    const int fd = ::open(QFile::encodeName(partialPath(stagedPath)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info {};
    // The check uses the open descriptor, so it describes the very file that will be written,
    // whatever happens to the name meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool TransferStaging::finishPartialFile(const QString &stagedPath)
{
    // Both names lie in the same folder, so one rename replaces any older staged file in a single
    // step.
    return !stagedPath.isEmpty()
        && ::rename(QFile::encodeName(partialPath(stagedPath)).constData(), QFile::encodeName(stagedPath).constData()) == 0;
}

bool TransferStaging::moveStagedFile(const QString &stagedPath, const QString &targetPath)
{
    if (!isStagedFile(stagedPath) || targetPath.isEmpty()) return false;
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(targetFolder)) return false;
    const QByteArray staged = QFile::encodeName(stagedPath);
    const QByteArray target = QFile::encodeName(targetPath);
    if (::rename(staged.constData(), target.constData()) == 0) return true;
    // Only a move across file systems is worth a copy; other errors are final.
    if (errno != EXDEV) return false;

    // Another file system: a full copy beside the target, then one rename.
    QFile source(stagedPath);
    // The copy is made in the target's folder so that the last rename stays on one file system.
    // Its automatic removal cleans up on each early return below.
    QTemporaryFile copy(targetFolder + QStringLiteral("/.staged-XXXXXX"));
    if (!source.open(QIODevice::ReadOnly) || !copy.open()) return false;
    QByteArray block;
    // Blocks are up to 1 MiB, so 2.5 MiB takes three reads and a fourth, empty one. An empty block
    // also follows a read error, hence the error test after the loop.
    while (!(block = source.read(1 << 20)).isEmpty()) {
        if (copy.write(block) != block.size()) return false;
    }
    // The flush puts buffered bytes into the file before it takes the target's name, and the
    // source's permissions replace those of the temporary file.
    if (source.error() != QFileDevice::NoError || !copy.flush() || !copy.setPermissions(source.permissions()))
        return false;
    if (::rename(QFile::encodeName(copy.fileName()).constData(), target.constData()) != 0) return false;
    // The temporary name is gone after the rename, so its removal is switched off; the staged file
    // is deleted only now that the target is complete.
    copy.setAutoRemove(false);
    ::unlink(staged.constData());
    return true;
}
