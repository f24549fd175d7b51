/*
 * Checks the recent documents list: newest first, no repeats, limited in length.
 */
#include "platform/foundation/RecentDocuments.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using platform::RecentDocuments;

TEST(RecentDocuments, MostRecentFirstEachPathOnceAndBounded)
{
    // The list is shared, so entries from earlier use must go first.
    RecentDocuments::clearRecentDocuments();
    RecentDocuments::noteNewRecentDocumentPath(QStringLiteral("/p/A"));
    RecentDocuments::noteNewRecentDocumentPath(QStringLiteral("/p/B/"));
    // Cleans to /p/A, which moves to the front instead of appearing twice; the empty path after it
    // is ignored.
    RecentDocuments::noteNewRecentDocumentPath(QStringLiteral("/p/./A"));
    RecentDocuments::noteNewRecentDocumentPath(QString());
    EXPECT_EQ(RecentDocuments::recentDocumentPaths(), (QStringList{QStringLiteral("/p/A"), QStringLiteral("/p/B")}));

    for (int i = 0; i < 15; ++i) RecentDocuments::noteNewRecentDocumentPath(QStringLiteral("/q/%1").arg(i));
    const QStringList paths = RecentDocuments::recentDocumentPaths();
    ASSERT_EQ(paths.size(), RecentDocuments::maximumCount);
    EXPECT_EQ(paths.first(), QStringLiteral("/q/14"));
    // Of 0 to 14, the ten newest remain, 14 down to 5.
    EXPECT_EQ(paths.last(), QStringLiteral("/q/5"));

    RecentDocuments::clearRecentDocuments();
    EXPECT_TRUE(RecentDocuments::recentDocumentPaths().isEmpty());
}
