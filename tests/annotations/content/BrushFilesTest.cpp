/*
 * Checks that brush types 0 to 4 lead to existing parameter files and that other numbers give no
 * path. The resources directory has to be set before the first lookup, since the paths are
 * expected to exist under it.
 */
#include "app/annotations/content/BrushFiles.h"

#include "platform/foundation/StandardFolders.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

TEST(BrushFilesTest, TypesMapToTheirFoldersAndOthersToNone)
{
    platform::StandardFolders::setResourcesDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
    // The index is the brush type, so the order matters: type 0 is brush02, not brush01.
    const char *folders[] = {"brush02", "pen", "brush01", "brush03", "eraser"};
    for (qint32 type = 0; type < 5; ++type) {
        const std::optional<QString> path = annotations::brushFilePath(type);
        ASSERT_TRUE(path.has_value());
        EXPECT_TRUE(path->endsWith(QStringLiteral("BrushConfig/%1/brush_parameters.obr").arg(QLatin1String(folders[type]))));
        EXPECT_TRUE(QFile::exists(*path)) << qPrintable(*path);
    }
    for (qint32 type : {-1, 5, 100})
        EXPECT_FALSE(annotations::brushFilePath(type).has_value()) << type;
}
