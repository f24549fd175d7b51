#pragma once
// The list of recently opened documents (project folders, packages) that
// the application's recent-documents menu offers: most recent first, each
// path once, at most `maximumCount` entries, kept in the user defaults.
// Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

class RecentDocuments {
public:
    static constexpr int maximumCount = 10;

    // Puts the absolute form of `path` at the front (moving it there when
    // it is listed already).
    static void noteNewRecentDocumentPath(const QString &path);
    static QStringList recentDocumentPaths();
    static void clearRecentDocuments();
};

} // namespace platform
