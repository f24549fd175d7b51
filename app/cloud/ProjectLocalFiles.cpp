/*
 * Collects the file paths of a project by walking its folder first and its sources second. Both
 * walks pass through one filter, so a source file that already turned up in the folder is not
 * listed again and the folder's order comes first.
 */
#include "app/cloud/ProjectLocalFiles.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

namespace {

const QString kFinderFile = QStringLiteral(".DS_Store");

bool isRegularFile(const QString &path)
{
    // isFile follows a link to its target, so a link to a regular file would pass without the
    // second test.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

} // namespace

QStringList ProjectLocalFiles::localFiles(const VideoDataManager &project)
{
    QStringList files;
    QSet<QString> listed;
    const auto add = [&files, &listed](const QString &path) {
        // Sources may have no path or name a file that is gone; such paths are skipped silently,
        // not reported.
        if (path.isEmpty() || listed.contains(path) || !isRegularFile(path)) return;
        files.append(path);
        listed.insert(path);
    };
    // Named from the project path as it is written, so that the record
    // paths of these files are their bare names.
    const QDir folder(project.projectPath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name)) {
        if (name != kFinderFile) add(project.projectPath() + QLatin1Char('/') + name);
    }
    for (const auto &source : project.allSources()) {
        add(source->filePath());
        if (source->sourceType() != OVSource::TypeVideo) continue;
        if (const auto *clip = qobject_cast<const OVVideoSource *>(source.get())) add(clip->audioFilePath());
    }
    return files;
}
