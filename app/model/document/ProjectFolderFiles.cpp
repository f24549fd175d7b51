/*
 * Tells the leftovers of interrupted saves from a project's own files by name alone, then filters
 * them out of a listing or deletes the old ones. Both paths share one directory filter and one
 * name test.
 */
#include "app/model/document/ProjectFolderFiles.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

constexpr QDir::Filters kTopLevelFiles = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

// The whole name must match: "12.plist.AbCdEf" does, "12.plist" and "notes.plist.AbCdEf" do not.
bool ProjectFolderFiles::isInterruptedSave(const QString &fileName)
{
    // The saved file's name and the six letters QSaveFile adds.
    static const QRegularExpression pattern(QStringLiteral(
        "\\A(?:quiblet\\.plist|[0-9]+\\.plist|[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(?:png|wav))"
        "\\.[A-Za-z]{6}\\z"));
    return pattern.match(fileName).hasMatch();
}

QFileInfoList ProjectFolderFiles::projectFiles(const QString &folder)
{
    QFileInfoList files = QDir(folder).entryInfoList(kTopLevelFiles, QDir::Name);
    files.removeIf([](const QFileInfo &file) { return isInterruptedSave(file.fileName()); });
    return files;
}

int ProjectFolderFiles::removeInterruptedSaves(const QString &folder, int minimumAgeSeconds)
{
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
    int removed = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(kTopLevelFiles)) {
        // Links stay. With 300 seconds, a file changed 299 seconds ago is kept and one of exactly
        // 300 goes.
        if (file.isSymLink() || !isInterruptedSave(file.fileName()) || file.lastModified().toUTC() > staleBefore)
            continue;
        removed += QFile::remove(file.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}
