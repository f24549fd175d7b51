/*
 * Finds folders and programs while the test runs, taking a folder from the environment when its
 * variable is set and otherwise building it from the place of the running executable. The public
 * functions share one helper for that place, so what they return can depend on whether the
 * application object exists yet.
 */
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace quiblet::test {

namespace {

QString executableFolder()
{
    // Qt knows the executable's folder once an application object exists; before that the current
    // folder stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

QString sourcePath(const QString &relative)
{
    // Worked out on the first call and kept, so a later change of the variable has no effect.
    static const QString top = [] {
        const QString given = qEnvironmentVariable("QUIBLET_SOURCE_DIR");
        if (!given.isEmpty()) return QDir::cleanPath(given);
        // The executable's "resources" is a link to the checkout's.
        const QFileInfo resources(executableFolder() + QStringLiteral("/resources"));
        // Resolving the link gives, say, /src/resources, whose parent /src is the top folder.
        return QFileInfo(resources.canonicalFilePath()).absolutePath();
    }();
    return relative.isEmpty() ? top : top + QLatin1Char('/') + relative;
}

QString outputFolder(const char *variable)
{
    QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        folder = executableFolder() + QStringLiteral("/../test-output/") + QString::fromLatin1(variable).toLower();
    // mkpath also makes missing parent folders.
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString siblingExecutable(const QString &name)
{
    return executableFolder() + QLatin1Char('/') + name;
}

} // namespace quiblet::test
