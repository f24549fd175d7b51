#pragma once
// A project being made in the projects folder (an import, a copy): a
// hidden staging folder beside the projects, on the same disk, that file
// work on a worker fills and that becomes a project folder in one rename
// when the work succeeded. Free space is checked there, where the project
// goes. A staging folder is never listed as a project; one left by a
// process that was killed is removed when the store starts. Any thread,
// except where said.

#include "platform/foundation/Error.h"
#include "platform/foundation/FileJob.h"

#include <QtCore/QString>

class ProjectStaging {
public:
    ProjectStaging() = delete;

    // Whether a name in the projects folder is a staging folder's.
    static bool isStagingName(const QString &name);
    // A new, empty staging folder in `projectsFolder`; empty on failure
    // (`error` says why).
    static QString create(const QString &projectsFolder, platform::Error *error);
    // Removes a staging folder and everything in it (only ever one that
    // lies in a projects folder under a staging name).
    static void remove(const QString &stagingPath);
    // Removes the staging folders left in `projectsFolder`.
    static void removeLeftovers(const QString &projectsFolder);

    // Copies the files and sub-folders of `from` into the existing folder
    // `to` (symbolic links and `to` itself are left out), after checking
    // that they fit the free space there; progress runs from 0 to 1 over
    // the bytes. Every file that cannot be read or written fails the copy
    // with the reason (UnreadableFile, NoSpace, WriteFailed); a cancel
    // stops it within one block. What was copied stays for the caller to
    // remove.
    static platform::Error copyFolder(const QString &from, const QString &to, platform::FileJob::Control &control);

    // Renames the staging folder to `destination` (which must not exist).
    // Main thread, so no other project takes the name meanwhile.
    static platform::Error commit(const QString &stagingPath, const QString &destination);
};
