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
// sound, then the file of every media library entry (My Media) not packed
// yet. Different files with the same name (two cameras' IMG_0001.MOV)
// get unique entry names ("IMG_0001 1.MOV"), and the package's project file
// names them, so nothing is replaced on the way; a reader points every
// source and library entry at the file of the same last path component and needs to know
// nothing of this.
//
// Writing and reading run as file work (platform::FileJob): the
// synchronous calls run it on the calling thread, startExport() on a
// worker. Failures say what a user can act on (platform::Error kinds).

#include "platform/foundation/Error.h"
#include "platform/foundation/FileJob.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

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

    // The file work of writePackage into the file `packageFile` (written
    // under a temporary name beside it and renamed when complete).
    static platform::Error writePackageFile(const QString &projectFolder, const QString &packageFile,
                                            platform::FileJob::Control &control);

    // Saves the document and writes the package of its folder to the
    // package path of `path` (exportDocumentToFilePath). Nothing is written
    // when the save or the package fails; the error says why.
    static platform::Error exportDocumentToFilePath(VideoDataManager &document, const QString &path);
    // The same with the packing on a worker: the document is saved first
    // (on the calling thread); the package is made under a hidden name in
    // the destination's folder and takes its place only when complete, so
    // a cancel or a failure leaves whatever was there before. `done` runs
    // on the main thread with the package path (empty on failure) and the
    // error, unless `context` is gone.
    static std::shared_ptr<platform::FileJob> startExport(
        VideoDataManager &document, const QString &path, QObject *context,
        std::function<void(const QString &packagePath, const platform::Error &error)> done);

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
    // The same, telling why it failed: the package cannot be read
    // (UnreadableFile), is no archive or its project file is damaged
    // (DamagedArchive), its password does not fit (WrongPassword), it
    // declares more than the limit (TooLarge) or the free space of the
    // folder's disk (NoSpace, checked there before writing and again while
    // writing), it holds no project file (NotAProject), or the work was
    // cancelled. Progress runs over the bytes extracted.
    static platform::Error unpackPackage(const QString &packagePath, const QString &folder,
                                         platform::FileJob::Control &control);

    // Points every source and media library entry recorded in the project
    // file of `projectFolder` at the file of the same name inside that
    // folder ("filePath", and "audioFilePath" of a video), rewriting the file when a path changes.
    // Paths whose last component is not a plain file name are left alone.
    // False when the project file cannot be read or written.
    // `finalFolder`, when given, is where the folder will be moved: the
    // sources point there.
    static bool repointSources(const QString &projectFolder, const QString &finalFolder = {});
};
