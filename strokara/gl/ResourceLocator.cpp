/*
 * Builds resource paths below a root folder that is looked up on each call, so a changed override
 * takes effect at once for later lookups. The override is shared by the whole process.
 */
#include "strokara/gl/ResourceLocator.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QDir>

namespace strokara {
namespace {

QString &rootOverride()
{
    static QString path;
    return path;
}

} // namespace

QString ResourceLocator::rootDirectory()
{
    if (!rootOverride().isEmpty()) return rootOverride();
    return platform::StandardFolders::resourcesDirectory();
}

void ResourceLocator::setRootDirectory(const QString &path) { rootOverride() = path; }

QString ResourceLocator::pathForResource(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name)) return {};
    const QString cleaned = QDir::cleanPath(name);
    // Tested after cleaning, when any remaining climb stands at the front: "a/../../b" has become
    // "../b" and is refused.
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))) return {};
    return QDir::cleanPath(rootDirectory()) + QLatin1Char('/') + cleaned;
}

} // namespace strokara
