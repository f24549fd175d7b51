#pragma once
// The project package: one ZIP file with the extension "qbp" that carries a
// whole project to another computer. Every entry lies at the top level
// under a plain file name, deflated and encrypted with the traditional ZIP
// password encryption under the package password (a setting, the same in
// every copy of the application so that a package opens anywhere).
//
// Entries: the files of the project folder (not its sub-folders, nor the
// temporaries of interrupted saves: ProjectFolderFiles), then the
// media file of every source that has one and, for a video, its extracted
// sound. Different files with the same name (two cameras' IMG_0001.MOV)
// get unique entry names ("IMG_0001 1.MOV"), and the package's project file
// names them, so nothing is replaced on the way; a reader points every
// source at the file of the same last path component and needs to know
// nothing of this.
//
// Main thread; every call runs to completion before it returns.

#include <QtCore/QString>

class VideoDataManager;

class ProjectPackage {
public:
    // The setting that holds the package password, and its value (the
    // shipped value unless the setting says otherwise).
    static QString passwordKey();
    static QString password();

    // `path` with its extension replaced by "qbp" (added when it has none).
    static QString packagePathForPath(const QString &path);

    // Writes the package of the saved project in `projectFolder` to the
    // package path of `path`, replacing a file there. Returns the package
    // path, or an empty string when the folder holds no readable project
    // file or the archive cannot be written (nothing is written then).
    static QString writePackage(const QString &projectFolder, const QString &path);

    // Saves the document and writes the package of its folder to the
    // package path of `path` (exportDocumentToFilePath). False, with nothing
    // written, when the save or the package fails.
    static bool exportDocumentToFilePath(VideoDataManager &document, const QString &path);

    // The setting that bounds what a package may unpack to, in bytes, and
    // its value (4 GiB unless the setting says otherwise).
    static QString maxUnpackedSizeKey();
    static qint64 maxUnpackedSize();

    // Extracts the package's entries with plain file names into `folder`
    // (which must exist). True when the project file "quiblet.plist" was
    // extracted whole; entries that fail (wrong password, damage) leave no
    // file and are skipped. A package whose entries declare more than
    // maxUnpackedSize() or the free space of the folder's disk is refused
    // before anything is written; an entry that holds more data than it
    // declares is stopped there and leaves no file, as a damaged one.
    static bool unpack(const QString &packagePath, const QString &folder);

    // Points every source recorded in the project file of `projectFolder`
    // at the file of the same name inside that folder ("filePath", and
    // "audioFilePath" of a video), rewriting the file when a path changes.
    // Paths whose last component is not a plain file name are left alone.
    // False when the project file cannot be read or written.
    static bool repointSources(const QString &projectFolder);
};
