/*
 * Rewrites the media paths stored in a downloaded project file so that they point into its new
 * folder. rewriteProjectFile reads the file, sends both source lists through keptInside and
 * keptRecord, and writes the result back if it differs. A path already inside the folder stays as
 * it is; another one is turned into its record name and looked up among the downloaded names.
 * Picture and video paths have a further fallback that sound paths lack.
 */
#include "app/cloud/DownloadedProjectPaths.h"

#include "app/model/sources/StoredValue.h"

#include "platform/foundation/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QVariantList>

namespace {

const QString kProjectFileName = QStringLiteral("quiblet.plist");
const QString kSourcesKey = QStringLiteral("sources");
const QString kLibraryKey = QStringLiteral("sourcesLibrary");
const QString kTypeKey = QStringLiteral("type");
const QString kFilePathKey = QStringLiteral("filePath");
const QString kAudioFilePathKey = QStringLiteral("audioFilePath");
constexpr qint64 kVideoType = 1;

} // namespace

DownloadedProjectPaths::DownloadedProjectPaths(QString projectFolder, QStringList downloadedNames, RecordFunction recordOf)
    : m_folder(QDir::cleanPath(projectFolder))
    , m_downloadedNames(std::move(downloadedNames))
    , m_recordOf(std::move(recordOf))
{
}

bool DownloadedProjectPaths::isInside(const QString &path, const QString &folder)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    // The added slash keeps "/p/ab" from counting as inside "/p/a", and cleaning first places
    // "/p/a/../x" outside it. The folder itself is not inside.
    return !cleanFolder.isEmpty() && QDir::isAbsolutePath(path)
        && QDir::cleanPath(path).startsWith(cleanFolder + QLatin1Char('/'));
}

QString DownloadedProjectPaths::downloadedCopy(const QString &path) const
{
    const QString record = m_recordOf ? m_recordOf(path) : QString();
    // The record name must be in the downloaded list; the disk is not asked.
    if (!StoredValue::isPlainFileName(record) || !m_downloadedNames.contains(record)) return {};
    return m_folder + QLatin1Char('/') + record;
}

QString DownloadedProjectPaths::mediaPath(const QString &path) const
{
    if (path.isEmpty() || isInside(path, m_folder)) return path;
    if (const QString copy = downloadedCopy(path); !copy.isEmpty()) return copy;
    // Without a downloaded copy the bare file name is kept, so "/Users/b/clip.mov" becomes
    // "<folder>/clip.mov", whether or not that file is there. A path without a slash is taken
    // whole.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return StoredValue::isPlainFileName(name) ? m_folder + QLatin1Char('/') + name : QString();
}

QString DownloadedProjectPaths::soundPath(const QString &path) const
{
    if (path.isEmpty() || isInside(path, m_folder)) return path;
    // An outside sound that was not downloaded gives a null path, and keptRecord then removes its
    // key.
    return downloadedCopy(path);
}

QVariantMap DownloadedProjectPaths::keptRecord(QVariantMap record, bool isVideo) const
{
    const auto keep = [&record](const QString &key, const QString &path) {
        // An empty path takes the key out of the record instead of storing an empty text.
        if (path.isEmpty())
            record.remove(key);
        else
            record.insert(key, path);
    };
    if (record.contains(kFilePathKey)) keep(kFilePathKey, mediaPath(record.value(kFilePathKey).toString()));
    if (isVideo && record.contains(kAudioFilePathKey))
        keep(kAudioFilePathKey, soundPath(record.value(kAudioFilePathKey).toString()));
    return record;
}

QVariantMap DownloadedProjectPaths::keptInside(QVariantMap project) const
{
    for (const QString &listKey : {kSourcesKey, kLibraryKey}) {
        if (!project.contains(listKey)) continue;
        QVariantList list = project.value(listKey).toList();
        for (QVariant &entry : list) {
            // Entries that are no map stay in the list unchanged, so positions and count are kept.
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap record = entry.toMap();
            // Only records of the sources list can count as video, so a library record keeps its
            // audio path untouched.
            const bool isVideo = listKey == kSourcesKey && StoredValue::integerValue(record.value(kTypeKey)) == kVideoType;
            entry = keptRecord(record, isVideo);
        }
        // The list is a copy, so the changes reach the project only when it is put back.
        project.insert(listKey, list);
    }
    return project;
}

bool DownloadedProjectPaths::rewriteProjectFile() const
{
    const QString file = m_folder + QLatin1Char('/') + kProjectFileName;
    const QVariant read = platform::PropertyList::readFile(file);
    // An unreadable file gives no map either, so it ends here and nothing is written.
    if (read.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap project = read.toMap();
    const QVariantMap kept = keptInside(project);
    // An unchanged project counts as success without a write; otherwise the answer is that of the
    // write.
    return kept == project || platform::PropertyList::writeFile(file, kept);
}
