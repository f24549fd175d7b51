#pragma once
// The layout of installed sticker packs on disk, one folder per pack in the
// pack folder: a motion pack has a "Gif" folder (the animations) and a
// "Thumbnail" folder (a still of each); a still pack holds its pictures
// itself. Any thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

class StampPackFolder {
public:
    StampPackFolder() = delete;

    // "Gif" exists in the pack's folder.
    static bool isMotionPack(const QString &packFolder, const QString &iden);
    // The folder whose pictures the panels show: "<iden>/Thumbnail" for a
    // motion pack, "<iden>" otherwise.
    static QString pictureFolder(const QString &packFolder, const QString &iden);
    // The full paths of the pack's pictures (visible regular files of its
    // picture folder) in name order; empty when the pack is not installed.
    static QStringList stickerPaths(const QString &packFolder, const QString &iden);
    // The folders of the pack folder that may be packs (plain names, not
    // hidden), in name order.
    static QStringList folderPackNames(const QString &packFolder);
};
