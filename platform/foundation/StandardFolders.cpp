/*
 * Builds folder paths from the environment and the executable's place, without creating anything
 * on disk. Environment variables are read again at each call, while the resources override is
 * process-wide state that lasts until it is set again. An empty override brings the search for
 * resources back.
 */
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace platform {
namespace {

const char kAppFolder[] = "Quiblet";

// A relative value counts as unset, as the XDG rules ask, and the folder below home is used.
// Cleaning turns "/data//x/" into "/data/x", so callers can append "/" and a name.
QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

// The static lives inside a function so that it is constructed on first use, whatever the order of
// static initialisation.
QString &resourcesOverride()
{
    static QString path;
    return path;
}

} // namespace

QString StandardFolders::libraryDirectory() { return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString StandardFolders::projectsDirectory() { return libraryDirectory() + QLatin1Char('/') + QLatin1String(kAppFolder); }

QString StandardFolders::cachesDirectory()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QLatin1Char('/') + QLatin1String(kAppFolder);
}

QString StandardFolders::configDirectory()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + QLatin1String(kAppFolder);
}

QString StandardFolders::documentsDirectory()
{
    const QString value = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    const QString located = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return located.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : located;
}

QString StandardFolders::resourcesDirectory()
{
    if (!resourcesOverride().isEmpty()) return resourcesOverride();
    // applicationDirPath() needs a QCoreApplication; before one exists, the folder comes from
    // resolving the link to the running executable.
    const QString binDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString beside = binDir + QStringLiteral("/resources");
    if (QFileInfo(beside).isDir()) return beside;
    // A binary in /usr/bin gives /usr/share/quiblet.
    return QDir::cleanPath(binDir + QStringLiteral("/../share/quiblet"));
}

void StandardFolders::setResourcesDirectory(const QString &path) { resourcesOverride() = path; }

QString StandardFolders::resourcePath(const QString &relativeName)
{
    return resourcesDirectory() + QLatin1Char('/') + relativeName;
}

} // namespace platform
