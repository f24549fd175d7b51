#include "app/model/store/ProjectPackage.h"

#include "app/model/document/ProjectFolderFiles.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

using platform::PropertyList;
using platform::ZipArchive;

namespace {

const QString kProjectFileName = QStringLiteral("quiblet.plist");
const QString kPackageExtension = QStringLiteral("qbp");
const QString kPasswordKey = QStringLiteral("projectPackagePassword");
const QString kMaxUnpackedSizeKey = QStringLiteral("projectPackageMaxUnpackedSize");
// The most a package may unpack to unless the setting says otherwise.
constexpr qint64 kDefaultMaxUnpackedSize = qint64(4) << 30;
// The password every copy of the application ships with.
const QString kShippedPassword = QStringLiteral("mova80916257");

const QString kSourcesKey = QStringLiteral("sources");
const QString kTypeKey = QStringLiteral("type");
const QString kFilePathKey = QStringLiteral("filePath");
const QString kAudioFilePathKey = QStringLiteral("audioFilePath");
constexpr qint64 kVideoType = 1;

// The last component of a stored path ("" for "/a/b/").
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The keys of a Source entry record that name files: the media file, and
// for a video its extracted sound.
QStringList fileKeysOf(const QVariantMap &record)
{
    QStringList keys{kFilePathKey};
    if (record.value(kTypeKey).toLongLong() == kVideoType) keys.append(kAudioFilePathKey);
    return keys;
}

// Hands out entry names: one per distinct file; a name already given to a
// different file becomes "stem 1.ext", "stem 2.ext" ...
class EntryNames {
public:
    // The entry name for `filePath` wanted as `name`, and whether the file
    // already has its entry.
    QString nameFor(const QString &filePath, const QString &name, bool *isNew)
    {
        const QString identity = identityOf(filePath);
        if (auto it = m_nameOfFile.constFind(identity); it != m_nameOfFile.constEnd()) {
            *isNew = false;
            return it.value();
        }
        QString unique = name;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int n = 1; m_taken.contains(unique); ++n) unique = QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(extension);
        m_taken.insert(unique);
        m_nameOfFile.insert(identity, unique);
        *isNew = true;
        return unique;
    }

private:
    static QString identityOf(const QString &filePath)
    {
        const QFileInfo info(filePath);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    }

    QHash<QString, QString> m_nameOfFile;
    QSet<QString> m_taken;
};

} // namespace

QString ProjectPackage::passwordKey() { return kPasswordKey; }

QString ProjectPackage::password()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.registerDefault(kPasswordKey, kShippedPassword);
    return defaults.stringForKey(kPasswordKey);
}

QString ProjectPackage::packagePathForPath(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    if (base.isEmpty()) return {};
    return QDir(info.path()).filePath(base + QLatin1Char('.') + kPackageExtension);
}

QString ProjectPackage::writePackage(const QString &projectFolder, const QString &path)
{
    const QDir folder(projectFolder);
    QVariantMap project = PropertyList::readFile(folder.filePath(kProjectFileName)).toMap();
    const QString packagePath = packagePathForPath(path);
    if (project.isEmpty() || packagePath.isEmpty()) return {};

    // 1. The files of the project folder under their own names.
    EntryNames names;
    QList<QPair<QString, QString>> entries; // entry name, file
    const QFileInfoList files = ProjectFolderFiles::projectFiles(projectFolder);
    const QString packageFile = QFileInfo(packagePath).absoluteFilePath();
    for (const QFileInfo &file : files) {
        // A package written into its own project folder never packs its
        // predecessor.
        if (file.absoluteFilePath() == packageFile) continue;
        bool isNew = false;
        const QString name = names.nameFor(file.absoluteFilePath(), file.fileName(), &isNew);
        if (isNew) entries.append({name, file.absoluteFilePath()});
    }

    // 2. The media of the sources, in stored order. A file whose name is
    // taken by a different file gets a unique entry name, and the package's
    // project file points the source at it. Missing files claim their name
    // too, so that a reader never points a source at another file's data.
    bool projectChanged = false;
    QVariantList sources = project.value(kSourcesKey).toList();
    for (QVariant &value : sources) {
        QVariantMap record = value.toMap();
        bool recordChanged = false;
        for (const QString &key : fileKeysOf(record)) {
            const QString filePath = record.value(key).toString();
            const QString name = lastComponent(filePath);
            if (!ZipArchive::isPlainFileName(name)) continue;
            bool isNew = false;
            const QString entryName = names.nameFor(filePath, name, &isNew);
            if (isNew) entries.append({entryName, filePath});
            if (entryName != name) {
                record.insert(key, filePath.left(filePath.size() - name.size()) + entryName);
                recordChanged = true;
            }
        }
        if (recordChanged) {
            value = record;
            projectChanged = true;
        }
    }
    if (projectChanged) project.insert(kSourcesKey, sources);

    auto archive = ZipArchive::create(packagePath, password());
    if (!archive) return {};
    for (const auto &[entryName, filePath] : entries) {
        if (entryName == kProjectFileName && projectChanged) {
            const QByteArray xml = PropertyList::xmlData(project);
            if (xml.isEmpty() || !archive->addData(entryName, xml)) return {};
            continue;
        }
        // Files that cannot be read are left out; a source then shows its
        // medium as missing on the other computer.
        if (!archive->addFile(entryName, filePath) && entryName == kProjectFileName) return {};
    }
    return archive->close() ? packagePath : QString();
}

bool ProjectPackage::exportDocumentToFilePath(VideoDataManager &document, const QString &path)
{
    // A package that silently missed the latest changes would be worse
    // than none.
    if (!document.save()) return false;
    return !writePackage(document.projectPath(), path).isEmpty();
}

QString ProjectPackage::maxUnpackedSizeKey() { return kMaxUnpackedSizeKey; }

qint64 ProjectPackage::maxUnpackedSize()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.registerDefault(kMaxUnpackedSizeKey, kDefaultMaxUnpackedSize);
    return defaults.integerForKey(kMaxUnpackedSizeKey);
}

bool ProjectPackage::unpack(const QString &packagePath, const QString &folder)
{
    auto archive = ZipArchive::open(packagePath, password());
    if (!archive) return false;
    // A small package may declare gigabytes: refuse it before writing
    // anything when it would not fit the limit or the disk.
    const qint64 declared = archive->declaredSize();
    const QStorageInfo storage(folder);
    if (declared > maxUnpackedSize() || !storage.isValid() || declared > storage.bytesAvailable()) return false;
    // An entry that holds more than it declares is stopped there and, like
    // a damaged one, leaves no file.
    return archive->extractFlat(folder).contains(kProjectFileName);
}

bool ProjectPackage::repointSources(const QString &projectFolder)
{
    const QDir folder(projectFolder);
    const QString projectFile = folder.filePath(kProjectFileName);
    QVariantMap project = PropertyList::readFile(projectFile).toMap();
    if (project.isEmpty()) return false;
    bool changed = false;
    QVariantList sources = project.value(kSourcesKey).toList();
    for (QVariant &value : sources) {
        QVariantMap record = value.toMap();
        bool recordChanged = false;
        for (const QString &key : fileKeysOf(record)) {
            const QString filePath = record.value(key).toString();
            const QString name = lastComponent(filePath);
            if (!ZipArchive::isPlainFileName(name)) continue;
            const QString moved = folder.filePath(name);
            if (moved == filePath) continue;
            record.insert(key, moved);
            recordChanged = true;
        }
        if (recordChanged) {
            value = record;
            changed = true;
        }
    }
    if (!changed) return true;
    project.insert(kSourcesKey, sources);
    return PropertyList::writeFile(projectFile, project);
}
