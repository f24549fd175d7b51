/*
 * Checks the folder and the free name first, then tries a plain rename and falls back to a
 * streamed copy on whichever error the rename gives. The caller's output path is set only once one
 * of the two has succeeded. Failures come back as WriteFailed errors whose text starts with the
 * path concerned.
 */
#include "app/library/record/RecordingFileMove.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <filesystem>
#include <system_error>

namespace {

platform::Error failed(const QString &message)
{
    return platform::Error::make(platform::Error::Kind::WriteFailed, message);
}

// Copies through a temporary beside the target that becomes the target
// only when complete.
platform::Error copyInto(const QString &path, const QString &target)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) return failed(QStringLiteral("%1: %2").arg(path, source.errorString()));
    QSaveFile copy(target);
    // With the fallback on, QSaveFile may write straight to the target when it cannot create its
    // temporary, and a broken copy would then stay under the final name.
    copy.setDirectWriteFallback(false);
    if (!copy.open(QIODevice::WriteOnly)) return failed(QStringLiteral("%1: %2").arg(target, copy.errorString()));
    QByteArray chunk;
    // Reads at most 1 << 20 = 1,048,576 bytes at a time, so memory use does not grow with the
    // recording. An empty chunk means either the end or a read error, which the check after the
    // loop tells apart.
    while (!(chunk = source.read(1 << 20)).isEmpty())
        if (copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            return failed(QStringLiteral("%1: %2").arg(target, copy.errorString()));
        }
    if (source.error() != QFileDevice::NoError) {
        copy.cancelWriting();
        return failed(QStringLiteral("%1: %2").arg(path, source.errorString()));
    }
    if (!copy.commit()) return failed(QStringLiteral("%1: %2").arg(target, copy.errorString()));
    return {};
}

} // namespace

platform::Error RecordingFileMove::moveInto(const QString &path, const QString &folder, QString *moved)
{
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir()) return failed(QStringLiteral("%1: no such folder").arg(folder));
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
    // A rename can silently replace an existing file, so a taken name is refused beforehand.
    if (QFileInfo::exists(target)) return failed(QStringLiteral("%1: already exists").arg(target));

    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(path).toStdString(), QFile::encodeName(target).toStdString(), renameError);
    if (renameError) {
        if (const platform::Error error = copyInto(path, target); !error.isNull()) return error;
        // The copy is in place; a leftover original only costs space.
        QFile::remove(path);
    }
    if (moved) *moved = target;
    return {};
}
