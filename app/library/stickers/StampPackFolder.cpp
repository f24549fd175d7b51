/*
 * Reads the layout of installed packs straight from the disk on each call and keeps no state.
 * Whether a "Gif" folder exists decides which folder the pictures come from, and the sticker
 * listing builds on that choice.
 */
#include "app/library/stickers/StampPackFolder.h"

#include "app/library/stickers/StampCatalogue.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

const QString kGifFolder = QStringLiteral("Gif");
const QString kThumbnailFolder = QStringLiteral("Thumbnail");

} // namespace

bool StampPackFolder::isMotionPack(const QString &packFolder, const QString &iden)
{
    return QFileInfo(packFolder + QLatin1Char('/') + iden + QLatin1Char('/') + kGifFolder).isDir();
}

QString StampPackFolder::pictureFolder(const QString &packFolder, const QString &iden)
{
    const QString folder = packFolder + QLatin1Char('/') + iden;
    return isMotionPack(packFolder, iden) ? folder + QLatin1Char('/') + kThumbnailFolder : folder;
}

QStringList StampPackFolder::stickerPaths(const QString &packFolder, const QString &iden)
{
    if (!StampCatalogue::isUsableIden(iden)) return {};
    // A pack "cats" with a "Gif" folder is read from "cats/Thumbnail", otherwise from "cats". A
    // missing folder lists nothing.
    const QDir folder(pictureFolder(packFolder, iden));
    QStringList paths;
    // QDir leaves hidden files out unless asked; the listing is sorted by
    // name, since the file system's own order is arbitrary.
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(info.absoluteFilePath());
    return paths;
}

QStringList StampPackFolder::folderPackNames(const QString &packFolder)
{
    QStringList names;
    // Without QDir::Hidden the dot folders stay out, among them the ".staging-" folders of an
    // unpack in progress.
    for (const QString &name : QDir(packFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (StampCatalogue::isUsableIden(name)) names.append(name);
    }
    return names;
}
