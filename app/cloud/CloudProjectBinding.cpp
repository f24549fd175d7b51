/*
 * Finds or makes the project object for a cloud record and stores the record's data on it. bind
 * looks in the store first, then in the editor state's placeholders, and only then opens a new
 * one, so binding the same record again reuses its project. The placeholder list is read as a
 * copy, changed and set back as a whole, by bind and forgetPlaceholder alike.
 */
#include "app/cloud/CloudProjectBinding.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudPlaceholders.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"

QString CloudProjectBinding::projectID(const QVariantMap &record)
{
    return record.value(QStringLiteral("project_id")).toString();
}

QString CloudProjectBinding::versionText(const QVariantMap &record)
{
    const QVariant version = record.value(QStringLiteral("version"));
    bool isNumber = false;
    const double value = version.toDouble(&isNumber);
    // The negated comparison also catches NaN. The upper bound is 2^64, the first value a quint64
    // cannot hold, and it must be ruled out before the cast. A fraction is cut off, so 12.9 gives
    // "12", while a missing or non-numeric version gives "0".
    if (!isNumber || !(value >= 0) || value >= 18446744073709551616.0) return QStringLiteral("0");
    return QString::number(static_cast<quint64>(value));
}

CloudProjectBinding::ProjectPtr CloudProjectBinding::placeholderWithID(const QString &projectID)
{
    for (const QVariant &entry : GeneralModel::shared().cloudProjects()) {
        const auto project = entry.value<ProjectPtr>();
        if (project && project->projectID() == projectID) return project;
    }
    return nullptr;
}

void CloudProjectBinding::forgetPlaceholder(const ProjectPtr &project)
{
    QVariantList projects = GeneralModel::shared().cloudProjects();
    const auto before = projects.size();
    // Compares the objects, not their ids, so another project with the same id stays in the list.
    projects.removeIf([&project](const QVariant &entry) { return entry.value<ProjectPtr>() == project; });
    if (projects.size() != before) GeneralModel::shared().setCloudProjects(projects);
}

CloudProjectBinding::ProjectPtr CloudProjectBinding::bind(const QVariantMap &record, OVQuibletManager &store)
{
    const QString id = projectID(record);
    // Tested before the search, so a record without an id cannot match a project whose id is
    // empty.
    if (!CloudObjectKeys::isPlainName(id)) return nullptr;
    ProjectPtr project;
    for (const ProjectPtr &local : store.videoProjects()) {
        if (local->projectID() == id) {
            project = local;
            break;
        }
    }
    if (!project) project = placeholderWithID(id);
    if (!project) {
        const QString folder = CloudPlaceholders::shared().makeEmptyFolder(id);
        if (folder.isEmpty()) return nullptr;
        project = std::make_shared<VideoDataManager>(folder);
        // The id is set before the project is listed, because placeholderWithID finds it by this
        // id at the next bind.
        project->setProjectID(id);
        QVariantList projects = GeneralModel::shared().cloudProjects();
        projects.append(QVariant::fromValue(project));
        GeneralModel::shared().setCloudProjects(projects);
    }
    // Runs for found projects too, so binding again replaces the cloud info and synced version
    // they had.
    project->setCloudInfo(record);
    project->setSyncedVersion(versionText(record));
    return project;
}
