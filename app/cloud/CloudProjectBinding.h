#pragma once
// Ties a cloud item record to a project object: the first local project of
// the store, then the first cloud placeholder project, whose project id
// equals the record's "project_id" exactly; else a new placeholder opened
// on an empty folder of its own (CloudPlaceholders) with that id, appended
// to the editor state's cloud projects. The project then takes the record
// as its cloud info and the record's "version" as its synced version.
// Main thread.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class OVQuibletManager;
class VideoDataManager;

class CloudProjectBinding {
public:
    CloudProjectBinding() = delete;

    using ProjectPtr = std::shared_ptr<VideoDataManager>;

    // Null, making nothing, when the record's id is no plain name or no
    // placeholder folder can be made.
    static ProjectPtr bind(const QVariantMap &record, OVQuibletManager &store);
    // The record's "project_id" (null when absent).
    static QString projectID(const QVariantMap &record);
    // "version" as an unsigned decimal number ("1700000123").
    static QString versionText(const QVariantMap &record);
    // The cloud placeholder project of that id in the editor state, or null.
    static ProjectPtr placeholderWithID(const QString &projectID);
    // Takes a placeholder off the editor state's cloud projects.
    static void forgetPlaceholder(const ProjectPtr &project);
};
