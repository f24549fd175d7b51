/*
 * Keeps the list as one stored value, which noting a path reads, edits and writes back whole.
 */
#include "platform/foundation/RecentDocuments.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace platform {

namespace {
const QString kRecentDocumentsKey = QStringLiteral("recentDocumentPaths");
}

void RecentDocuments::noteNewRecentDocumentPath(const QString &path)
{
    if (path.isEmpty()) return;
    // Cleaning works on the text alone: "/a/b/../c" and "/a/c" become one entry, a symbolic link
    // and its target stay two.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList paths = recentDocumentPaths();
    // Removed before the trim below, so reopening a listed document pushes no other out.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > maximumCount) paths.removeLast();
    UserDefaults::standard().setObject(kRecentDocumentsKey, paths);
}

QStringList RecentDocuments::recentDocumentPaths()
{
    return UserDefaults::standard().objectForKey(kRecentDocumentsKey).toStringList();
}

void RecentDocuments::clearRecentDocuments() { UserDefaults::standard().removeObjectForKey(kRecentDocumentsKey); }

} // namespace platform
