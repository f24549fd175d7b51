#pragma once
// Where downloads are staged before they move into place: the object key
// taken as a path inside a staging folder (keys hold "/", so staged files lie
// in subfolders), with the partial file "<staged path>.awsobject" while data
// arrives. Keys come from downloaded lists, so a staged path always stays
// inside its staging folder: a key that is not made of plain names has no
// staged path, and no link below the staging folder is ever followed
// (a link where a folder or the file should be fails the file unwritten).
// Any thread.

#include <QtCore/QString>

class QFile;

class TransferStaging {
public:
    TransferStaging() = delete;

    static const QString partialExtension;   // "awsobject"

    // "com.orvomobile.aws.caches" in the user's Caches folder (not created here).
    static QString defaultCachesDirectory();

    // `directory`/`key`; null when the directory is empty or the key is not
    // safe (CloudObjectKeys::isSafeKey).
    static QString cachePathWithDirectory(const QString &directory, const QString &key);
    // "<staged path>.awsobject".
    static QString partialPath(const QString &stagedPath);

    // A regular file (not a link) is staged at `stagedPath`.
    static bool isStagedFile(const QString &stagedPath);

    // Creates the folders from `directory` (which must exist) down to the
    // folder of `stagedPath`, and opens `file` on the partial file, created
    // or emptied. False, with nothing written, when `stagedPath` is not
    // inside `directory` or a link or non-folder stands in the way.
    static bool openPartialFile(const QString &directory, const QString &stagedPath, QFile &file);

    // Puts the complete partial file at the staged path, replacing an older
    // staged file of the same key. False when it cannot.
    static bool finishPartialFile(const QString &stagedPath);

    // Moves a staged file to its target: the target's folder is made when
    // missing, an old target replaced (a link there is replaced, never
    // followed), across file systems by copying. False, with the target as
    // it was, when the staged file is missing or the move fails.
    static bool moveStagedFile(const QString &stagedPath, const QString &targetPath);
};
