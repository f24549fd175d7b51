#pragma once
// The cover picture of a project: "<project id>_cover.png" in the folder
// "projectCover" of the user's Caches folder (covers can always be made or
// fetched again, so they stay out of the projects folder). The file holds
// TIFF bytes under its ".png" name; readers load it by content.
//
// The picture comes from the project's first track clip: a picture clip
// redrawn so that both sides are at least 240 pixels, a video clip's
// first-frame thumbnail (which may arrive later; it is awaited up to a time
// limit). A project without track clips has no cover. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class VideoDataManager;

class ProjectCover {
public:
    ProjectCover() = delete;

    static const QString folderName; // "projectCover"
    static constexpr int kThumbnailWaitMs = 5000;
    static constexpr double kMinimumSide = 240.0;

    // The cover folder; created (with its parents) when `create` is set.
    static QString coverDirectory(bool create = false);
    // "<project id>_cover.png"; null when the id is no plain name.
    static QString coverName(const QString &projectID);
    // The cover file of the project id in the cover folder; null when the
    // id is no plain name.
    static QString coverPath(const QString &projectID);

    // Writes the cover of the project's first track clip atomically to
    // `path` and then calls `done(written)` once on the main thread (never
    // inside this call); nothing is written for a project without track
    // clips or a picture that cannot be had within kThumbnailWaitMs.
    // Nothing is called once `context` is gone.
    static void writeCover(VideoDataManager &project, const QString &path, QObject *context,
                           std::function<void(bool written)> done, int waitMs = kThumbnailWaitMs);
};
