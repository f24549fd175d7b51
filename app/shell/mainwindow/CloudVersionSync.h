#pragma once
// Which local projects the cloud already holds: every cloud item of the
// configured bucket and platform whose "project_id" is a local project's
// sets that project's synced version to the item's "version", written as an
// unsigned decimal. A version that is no whole number of at least 0 sets
// nothing. Main thread.

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>
#include <vector>

class VideoDataManager;

namespace shell::window {

// The decimal text of a cloud item's "version" (a number or its text), or
// nothing when it is not a whole number ≥ 0 that fits 64 bits.
std::optional<QString> cloudVersionText(const QVariant &version);

// Applies the items to the projects; returns how many versions were set.
int applyCloudVersions(const QVariantList &items, const QString &bucketName, const QString &platform,
                       const std::vector<std::shared_ptr<VideoDataManager>> &projects);

} // namespace shell::window
