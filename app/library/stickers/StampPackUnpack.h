#pragma once
// Installs a sticker pack from an archive that came from outside.
//
// The archive is refused before anything is written when its declared
// sizes add up to more than `maxUnpackedBytes` or the free space of the
// pack folder, or it has more than `maxEntries` entries. Only the entries
// below "<iden>/" are written (ZipArchive::extractTree: plain visible
// names, regular files, each stopped at its declared size), into a hidden
// staging folder beside the packs; of them only PNG and GIF pictures
// (recognised by content) within the picture size limits are kept. A pack
// left with no sticker fails. Otherwise a first install renames the staged
// pack into place; an update moves its files over the old ones and keeps
// the old files it lacks (projects may still use them). On failure nothing
// of the archive is left. Any thread; one unpack of a pack at a time.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

class StampPackUnpack {
public:
    StampPackUnpack() = delete;

    struct Limits {
        qint64 maxUnpackedBytes = 256LL * 1024 * 1024;
        int maxEntries = 2000;
    };

    // Null on success.
    static platform::Error unpack(const QString &archivePath, const QString &packFolder, const QString &iden,
                                  const Limits &limits);
};
