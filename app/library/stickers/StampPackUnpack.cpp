/*
 * Turns a downloaded archive into an installed pack in stages: checks on the declared figures,
 * extraction into a temporary folder, removal of files that are not acceptable pictures, then the
 * move into place. A first install renames the whole folder, while an update moves file by file
 * into the existing one. Each stage returns its own kind of error, and a null error means the pack
 * is in place.
 */
#include "app/library/stickers/StampPackUnpack.h"

#include "app/library/stickers/StampCatalogue.h"
#include "app/library/stickers/StampPackFolder.h"

#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/PictureSizeGuard.h"
#include "platform/foundation/ZipArchive.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>

#include <cstdio>

using platform::Error;

namespace {

// A PNG or GIF by its content, whatever its name says, that may be decoded.
bool isStickerPicture(const QString &path)
{
    QImageReader reader(path);
    // Makes the reader ignore the file's suffix, so a GIF named "1.png" is still reported as
    // "gif".
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    return (format == "png" || format == "gif") && platform::isPictureSizeAcceptable(path);
}

// Moves the files of `from` over those of `to` (same disk), keeping the
// files of `to` that `from` lacks; never through a link.
bool moveOver(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Canonical paths have their links resolved, so the comparison below is between real
    // locations.
    const QString root = QFileInfo(to).canonicalFilePath();
    while (files.hasNext()) {
        const QString source = files.next();
        // With `from` "/s/cats", the file "/s/cats/Gif/1.gif" leaves "/Gif/1.gif", which is
        // appended to `to`.
        const QString target = to + source.mid(from.size());
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent)) return false;
        const QString realParent = QFileInfo(parent).canonicalFilePath();
        // The added slash keeps a sibling such as "cats2" from passing as part of "cats". A file
        // whose folder really lies elsewhere is skipped and the update goes on.
        if (realParent != root && !realParent.startsWith(root + QLatin1Char('/'))) continue;
        const QFileInfo existing(target);
        // The link test stands apart because exists() follows links and is false for a dangling
        // one.
        if (existing.isSymLink() || (existing.exists() && !existing.isFile())) continue;
        // std::rename replaces an existing file, which QFile::rename refuses to do.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
    }
    return true;
}

} // namespace

Error StampPackUnpack::unpack(const QString &archivePath, const QString &packFolder, const QString &iden,
                              const Limits &limits)
{
    if (!StampCatalogue::isUsableIden(iden))
        return Error::make(Error::Kind::WriteFailed, QStringLiteral("not a pack name"));
    auto archive = platform::ZipArchive::open(archivePath);
    if (!archive) return Error::make(Error::Kind::DamagedArchive, QStringLiteral("not an archive"));
    const qint64 declared = archive->declaredSize();
    if (archive->entries().size() > limits.maxEntries || declared > limits.maxUnpackedBytes)
        return Error::make(Error::Kind::TooLarge, QStringLiteral("the pack is too large"));
    const qint64 available = platform::DiskSpace::bytesAvailable(packFolder);
    // A negative figure skips this check; a full disk then shows up as the extraction's NoSpace
    // error.
    if (available >= 0 && declared > available)
        return Error::make(Error::Kind::NoSpace, QStringLiteral("no space for the pack"));

    // Hidden, so no listing of packs ever takes it for one.
    QTemporaryDir staging(packFolder + QStringLiteral("/.staging-") + iden + QStringLiteral("-XXXXXX"));
    // The staging folder deletes itself with its remaining contents on every return below. Lying
    // inside the pack folder, it keeps the later renames within one file system.
    if (!staging.isValid()) return Error::make(Error::Kind::WriteFailed, QStringLiteral("cannot stage the pack"));
    const QStringList written = archive->extractTree(staging.path(), iden);
    // Only these two kinds stop the install here. After any other extraction error the pack is
    // judged by the files that were written.
    if (archive->lastError() == platform::ZipArchive::ErrorKind::NoSpace)
        return Error::make(Error::Kind::NoSpace, archive->errorString());
    if (archive->lastError() == platform::ZipArchive::ErrorKind::WriteFailed)
        return Error::make(Error::Kind::WriteFailed, archive->errorString());
    for (const QString &relative : written) {
        const QString path = staging.filePath(relative);
        if (!isStickerPicture(path)) QFile::remove(path);
    }
    // The staging folder stands in for the pack folder, so this is the listing used for installed
    // packs. A motion pack therefore needs at least one still in "Thumbnail"; animations alone do
    // not count.
    if (StampPackFolder::stickerPaths(staging.path(), iden).isEmpty())
        return Error::make(Error::Kind::DamagedArchive, QStringLiteral("the pack holds no usable sticker"));

    const QString staged = staging.filePath(iden);
    const QString installed = packFolder + QLatin1Char('/') + iden;
    const QFileInfo current(installed);
    if (current.isSymLink() || (current.exists() && !current.isDir()))
        return Error::make(Error::Kind::WriteFailed, QStringLiteral("the pack's place is taken"));
    if (!current.exists()) {
        if (!QDir().rename(staged, installed))
            return Error::make(Error::Kind::WriteFailed, QStringLiteral("cannot move the pack into place"));
        return {};
    }
    if (!moveOver(staged, installed))
        return Error::make(Error::Kind::WriteFailed, QStringLiteral("cannot update the pack"));
    return {};
}
