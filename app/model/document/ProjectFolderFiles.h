#pragma once
// The files of a project folder that belong to the project. Every file the
// project writes ("quiblet.plist", the parameter files "<digits>.plist", the
// sketch pictures "<source id>.png", the voice recordings "<UUID>.wav") is
// saved or copied in through a temporary beside it
// named after it with a dot and six letters ("quiblet.plist.AbCdEf"), which
// a process killed while saving leaves behind. Those interrupted saves are
// never part of the project: packing and uploading take projectFiles(), and
// loading a project removes the stale ones. Any thread.

#include <QtCore/QFileInfoList>
#include <QtCore/QString>

class ProjectFolderFiles {
public:
    ProjectFolderFiles() = delete;

    // A temporary of one of the project's own files, by name.
    static bool isInterruptedSave(const QString &fileName);

    // The files at the top of the folder (hidden ones too, no folders), by
    // name, without interrupted saves.
    static QFileInfoList projectFiles(const QString &folder);

    // Removes the interrupted saves at the top of the folder that have not
    // changed for `minimumAgeSeconds` (a save of another copy of the
    // application may be writing a fresh one). Returns how many went.
    static int removeInterruptedSaves(const QString &folder, int minimumAgeSeconds = 300);
};
