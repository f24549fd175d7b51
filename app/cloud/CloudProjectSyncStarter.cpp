/*
 * Runs uploads and downloads through one routine that marks the project busy, starts the job and
 * clears the marks when the job completes. The sync status is the lock: start refuses a project
 * whose status is not 0, and the completion sets it back.
 */
#include "app/cloud/CloudProjectSyncStarter.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"

namespace {

constexpr int kUploading = 1;
constexpr int kDownloading = 2;

} // namespace

bool CloudProjectSyncStarter::startUpload(const ProjectPtr &project, OrvoCloudProjectSync::Completion completion,
                                          JobPtr job)
{
    return start(project, kUploading, std::move(completion), std::move(job));
}

bool CloudProjectSyncStarter::startDownload(const ProjectPtr &project, OrvoCloudProjectSync::Completion completion,
                                            JobPtr job)
{
    return start(project, kDownloading, std::move(completion), std::move(job));
}

bool CloudProjectSyncStarter::start(const ProjectPtr &project, int status, OrvoCloudProjectSync::Completion completion,
                                    JobPtr job)
{
    if (!project || project->syncStatus() != 0) return false;
    if (!job) job = std::make_shared<OrvoCloudProjectSync>();
    // The busy marks are set before the job is started, so that even an early completion clears
    // them and is not overwritten.
    project->setSyncStatus(status);
    project->setSyncModel(job);
    GeneralModel::shared().addProcessProject(project.get());
    project->setProgress(0.0f);
    // The project keeps the job and the job is handed these callbacks, so a strong pointer here
    // could keep both alive in a circle.
    const std::weak_ptr<VideoDataManager> weakProject = project;
    const auto progress = [weakProject](float value) {
        if (const auto held = weakProject.lock()) held->setProgress(value);
    };
    const auto done = [weakProject, completion = std::move(completion)](bool success, const platform::Error &error) {
        if (const auto held = weakProject.lock()) {
            held->setSyncStatus(0);
            held->setSyncModel(nullptr);
            GeneralModel::shared().removeProcessProject(held.get());
        }
        // Stands outside the project test, so the caller hears the result even when the project is
        // gone. With the status back at 0, it may start the next sync from here.
        if (completion) completion(success, error);
    };
    if (status == kUploading)
        job->uploadProject(project, progress, done);
    else
        job->downloadProject(project, progress, done);
    return true;
}
