#pragma once
// The local file list of a project for the cloud: the regular files at the
// top of the project folder (links and ".DS_Store" left out, by name), then
// every source's file that exists and, for a video clip, its extracted
// audio file, each path once. The cover file is added by the sync job when
// one was written. Main thread (reads the project).

#include <QtCore/QStringList>

class VideoDataManager;

class ProjectLocalFiles {
public:
    ProjectLocalFiles() = delete;

    static QStringList localFiles(const VideoDataManager &project);
};
