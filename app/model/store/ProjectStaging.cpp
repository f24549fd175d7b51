/*
 * Copies a folder tree into a hidden folder beside the projects and gives it its final name with
 * one rename. The order is create(), then the work that fills the folder, then commit(), with
 * remove() when that work fails. copyFolder() first lists the tree and adds up the sizes, then
 * makes the folders, then copies file by file through copyFile(). Cancel requests and progress
 * pass through the job's Control, and failures come back as platform::Error. The name prefix is
 * what ties the steps together, since deletion acts on nothing that lacks it.
 */
#include "app/model/store/ProjectStaging.h"

#include "platform/foundation/DiskSpace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <vector>

namespace {

using Kind = platform::Error::Kind;

// Folders left under another prefix would no longer be recognised by removeLeftovers(), so a
// change here strands them.
const QString kStagingPrefix = QStringLiteral(".quiblet-staging-");
// 1,048,576 bytes, the amount copied between two looks at the cancel flag.
constexpr qint64 kCopyBlock = 1 << 20;

platform::Error cancelled()
{
    return platform::Error::make(Kind::Cancelled, QStringLiteral("cancelled"));
}

struct FileToCopy {
    QString from;
    QString to;
    qint64 size = 0;
};

// Copies one file in blocks; the reason when it fails.
platform::Error copyFile(const FileToCopy &file, qint64 &done, qint64 total, platform::FileJob::Control &control)
{
    // The source is opened first, so an unreadable one leaves no empty target behind.
    QFile in(file.from);
    if (!in.open(QIODevice::ReadOnly))
        return platform::Error::make(Kind::UnreadableFile, QStringLiteral("cannot read \"%1\"").arg(file.from));
    QFile out(file.to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(file.to));
    QByteArray block(int(kCopyBlock), Qt::Uninitialized);
    for (;;) {
        if (control.isCancelled()) return cancelled();
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) return platform::Error::make(Kind::UnreadableFile, QStringLiteral("cannot read \"%1\"").arg(file.from));
        if (n == 0) break;
        // A short write counts as a failure; Qt's ResourceError is reported as a full disk.
        if (out.write(block.constData(), n) != n) {
            if (out.error() == QFileDevice::ResourceError)
                return platform::Error::make(Kind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(file.to));
            return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(file.to));
        }
        // `done` runs on across files: 1 MiB of a 4 MiB total gives 0.25. A total of 0 (empty
        // files) would divide by zero.
        done += n;
        if (total > 0) control.setProgress(double(done) / double(total));
    }
    // Flushing brings out write errors still held in the buffer. The owner's read and write bits
    // are added, so a source with mode 0444 becomes a copy with 0644 that can be edited later.
    if (!out.flush() || !out.setPermissions(in.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner)) {
        if (out.error() == QFileDevice::ResourceError)
            return platform::Error::make(Kind::NoSpace, QStringLiteral("no space left to write \"%1\"").arg(file.to));
        return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(file.to));
    }
    return {};
}

} // namespace

bool ProjectStaging::isStagingName(const QString &name)
{
    return name.startsWith(kStagingPrefix);
}

QString ProjectStaging::create(const QString &projectsFolder, platform::Error *error)
{
    QDir().mkpath(projectsFolder);
    QTemporaryDir staging(QDir(projectsFolder).filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid()) {
        if (error)
            *error = platform::Error::make(Kind::WriteFailed,
                                           QStringLiteral("cannot make a folder in \"%1\"").arg(projectsFolder));
        return {};
    }
    // Otherwise the QTemporaryDir destructor would delete the folder on return.
    staging.setAutoRemove(false);
    return staging.path();
}

void ProjectStaging::remove(const QString &stagingPath)
{
    const QFileInfo folder(stagingPath);
    // Deletion is recursive, so an empty path, a foreign name, a link or a missing folder ends
    // here.
    if (stagingPath.isEmpty() || !isStagingName(folder.fileName()) || folder.isSymLink() || !folder.isDir()) return;
    QDir(folder.absoluteFilePath()).removeRecursively();
}

void ProjectStaging::removeLeftovers(const QString &projectsFolder)
{
    // QDir::Hidden is needed because the prefix starts with a dot. Nothing tells whether a folder
    // is still being filled, so call this before staging work begins.
    const QStringList names = QDir(projectsFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (isStagingName(name)) remove(QDir(projectsFolder).filePath(name));
    }
}

platform::Error ProjectStaging::copyFolder(const QString &from, const QString &to, platform::FileJob::Control &control)
{
    control.setPhase(QStringLiteral("Copying files"));
    // Lets the walk pass over the target when it lies inside `from`; otherwise the copy would take
    // in itself.
    const QString skip = QFileInfo(to).canonicalFilePath();
    // First the list and the total, so the free space is known to suffice
    // before anything is written.
    std::vector<FileToCopy> files;
    QStringList folders;
    qint64 total = 0;
    std::vector<std::pair<QString, QString>> pending{{QFileInfo(from).absoluteFilePath(), to}};
    while (!pending.empty()) {
        if (control.isCancelled()) return cancelled();
        const auto [source, target] = pending.back();
        pending.pop_back();
        // A folder is noted before its children are pushed, so parents precede children and empty
        // folders are made too.
        folders.append(target);
        const QDir dir(source);
        if (!dir.isReadable())
            return platform::Error::make(Kind::UnreadableFile, QStringLiteral("cannot read \"%1\"").arg(source));
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Tested first, because isDir() and isFile() follow links.
            if (entry.isSymLink()) continue;
            const QString into = QDir(target).filePath(entry.fileName());
            if (entry.isDir()) {
                if (entry.canonicalFilePath() == skip) continue;
                pending.emplace_back(entry.absoluteFilePath(), into);
            } else if (entry.isFile()) {
                files.push_back({entry.absoluteFilePath(), into, entry.size()});
                total += entry.size();
            }
        }
    }
    const qint64 available = platform::DiskSpace::bytesAvailable(to);
    // A negative value skips the check; an exact fit passes.
    if (available >= 0 && total > available)
        return platform::Error::make(Kind::NoSpace, QStringLiteral("%1 bytes do not fit in the %2 bytes free")
                                                        .arg(total)
                                                        .arg(available));
    for (const QString &folder : std::as_const(folders)) {
        if (!QDir().mkpath(folder))
            return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot make \"%1\"").arg(folder));
    }
    qint64 done = 0;
    for (const FileToCopy &file : files) {
        // The disk may fill meanwhile: what is left must still fit.
        const qint64 free = platform::DiskSpace::bytesAvailable(to);
        // With 100 bytes in total and 60 done, 40 must still be free.
        if (free >= 0 && total - done > free)
            return platform::Error::make(Kind::NoSpace, QStringLiteral("the disk of \"%1\" is full").arg(to));
        const platform::Error error = copyFile(file, done, total, control);
        if (!error.isNull()) return error;
    }
    return {};
}

platform::Error ProjectStaging::commit(const QString &stagingPath, const QString &destination)
{
    // exists() follows links and is false for a dangling one, hence the separate link test. On
    // failure the staging folder stays for the caller to remove.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink() || !QDir().rename(stagingPath, destination))
        return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot make \"%1\"").arg(destination));
    return {};
}
