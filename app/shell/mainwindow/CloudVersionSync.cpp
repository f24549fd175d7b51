/*
 * Matches the cloud's items to local projects by ID and stores each item's version as plain
 * decimal text, after bringing text, floating-point and integer versions to one form.
 */
#include "app/shell/mainwindow/CloudVersionSync.h"

#include "app/model/document/VideoDataManager.h"

#include <cmath>

namespace shell::window {

std::optional<QString> cloudVersionText(const QVariant &version)
{
    if (version.typeId() == QMetaType::QString || version.typeId() == QMetaType::QByteArray) {
        const QString text = version.toString().trimmed();
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok);
        // toULongLong() takes a sign, so signed text is refused separately: " 007 " gives "7",
        // "+7" gives nothing.
        if (!ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) return std::nullopt;
        return QString::number(value);
    }
    if (version.typeId() == QMetaType::Double || version.typeId() == QMetaType::Float) {
        const double value = version.toDouble();
        // Beyond 2^53 a double holds no exact whole number of seconds.
        if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value > 9007199254740992.0)
            return std::nullopt;
        return QString::number(qulonglong(value));
    }
    bool ok = false;
    const qlonglong value = version.toLongLong(&ok);
    if (ok && value >= 0) return QString::number(qulonglong(value));
    // An unsigned value above 9223372036854775807 does not pass the signed test and is read again
    // here. The type check keeps a negative signed number from coming through as a huge one.
    const qulonglong unsignedValue = version.toULongLong(&ok);
    if (ok && version.typeId() == QMetaType::ULongLong) return QString::number(unsignedValue);
    return std::nullopt;
}

int applyCloudVersions(const QVariantList &items, const QString &bucketName, const QString &platform,
                       const std::vector<std::shared_ptr<VideoDataManager>> &projects)
{
    int set = 0;
    for (const QVariant &entry : items) {
        const QVariantMap item = entry.toMap();
        if (item.value(QStringLiteral("bucket_name")).toString() != bucketName
            || item.value(QStringLiteral("platform")).toString() != platform)
            continue;
        const std::optional<QString> version = cloudVersionText(item.value(QStringLiteral("version")));
        if (!version) continue;
        const QString projectID = item.value(QStringLiteral("project_id")).toString();
        for (const auto &project : projects) {
            // An empty ID would match projects that have none yet. The loop does not stop at a
            // match: two projects with the same ID are both set and count as 2.
            if (!project || projectID.isEmpty() || project->projectID() != projectID) continue;
            project->setSyncedVersion(*version);
            ++set;
        }
    }
    return set;
}

} // namespace shell::window
