#pragma once
// How every view starts a sync job of a project: only while the project is
// idle (sync status 0), it marks the project as uploading (1) or
// downloading (2), keeps the job as its sync model, lists it as busy in the
// editor state and routes the job's progress to it (from 0); the job's
// completion undoes all three before the caller's completion runs. Main
// thread.

#include "app/cloud/OrvoCloudProjectSync.h"

#include <memory>

class CloudProjectSyncStarter {
public:
    CloudProjectSyncStarter() = delete;

    using ProjectPtr = OrvoCloudProjectSync::ProjectPtr;
    using JobPtr = std::shared_ptr<OrvoCloudProjectSync>;

    // False, with nothing started or changed, when the project is busy.
    // `job` is a new job (made here when none is given).
    static bool startUpload(const ProjectPtr &project, OrvoCloudProjectSync::Completion completion, JobPtr job = {});
    static bool startDownload(const ProjectPtr &project, OrvoCloudProjectSync::Completion completion, JobPtr job = {});

private:
    static bool start(const ProjectPtr &project, int status, OrvoCloudProjectSync::Completion completion, JobPtr job);
};
