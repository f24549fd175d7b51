#pragma once
// The rows of the member-call table for upload missions and deletions on
// the data center (see MemberCallRow): opening a mission (form POST),
// closing it (JSON PUT), deleting a cloud item or folder (JSON "Delete").
// A closed mission and a deleted item change the cloud item list, so their
// successes expire its freshness key.

#include "app/member/MemberCallRow.h"

class MissionCalls {
public:
    MissionCalls() = delete;

    static const QString kMissionsPath; // "/missions"

    // The application version as the close call sends it: (10a + b) x 10 + c
    // of "a.b.c", each part by its leading digits (1.4.2 -> 142, 7 -> 700).
    static QString versionNumber(const QString &version);

    // Form POST to the path: the caller's fields with "file_name" encoded
    // (the form body encodes it once more); the reply's data.
    static MemberCallRow openMission(const QString &path);
    // JSON PUT to the path: the caller's keys, "access_token", "file_name"
    // (encoded, when given), "app_id", "platform", "current_app_version";
    // the whole reply.
    static MemberCallRow closeMission(const QString &path);
    // JSON "Delete" to "/app_files" ("project_id", "bucket_name" only when
    // given, missing values left out); the whole reply.
    static const MemberCallRow &deleteCloudItem();
    // JSON "Delete" to "/app_files/delete_ad_version" (missing values left
    // out); the whole reply.
    static const MemberCallRow &deleteCloudFolder();
};
