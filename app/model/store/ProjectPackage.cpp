#include "app/model/store/ProjectPackage.h"

#include "app/model/document/ProjectFolderFiles.h"
#include "app/model/document/VideoDataManager.h"

#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdio>
#include <functional>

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
// The media library's entries: records {"filePath": path}.
const QString kLibraryKey = QStringLiteral("sourcesLibrary");
const QString kTypeKey = QStringLiteral("type");
const QString kFilePathKey = QStringLiteral("filePath");
const QString kAudioFilePathKey = QStringLiteral("audioFilePath");
constexpr qint64 kVideoType = 1;

// The last component of a stored path ("" for "/a/b/").
QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The keys of a source or library record that name files: the media file,
// and for a video source its extracted sound.
QStringList fileKeysOf(const QVariantMap &record)
{
    QStringList keys{kFilePathKey};
    if (record.value(kTypeKey).toLongLong() == kVideoType) keys.append(kAudioFilePathKey);
    return keys;
}

// Hands every plain-named file path of the project's sources and library
// entries, in stored order, to `rewrite` (the path and its last component)
// and stores what it returns. True when a path changed.
bool rewriteFilePaths(QVariantMap &project,
                      const std::function<QString(const QString &filePath, const QString &name)> &rewrite)
{
    bool changed = false;
    for (const QString &listKey : {kSourcesKey, kLibraryKey}) {
        QVariantList records = project.value(listKey).toList();
        bool listChanged = false;
        for (QVariant &value : records) {
            QVariantMap record = value.toMap();
            for (const QString &key : fileKeysOf(record)) {
                const QString filePath = record.value(key).toString();
                const QString name = lastComponent(filePath);
                if (!ZipArchive::isPlainFileName(name)) continue;
                const QString rewritten = rewrite(filePath, name);
                if (rewritten == filePath) continue;
                record.insert(key, rewritten);
                value = record;
                listChanged = true;
            }
        }
        if (listChanged) {
            project.insert(listKey, records);
            changed = true;
        }
    }
    return changed;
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

using Kind = platform::Error::Kind;

// What a user can act on, for a failure of the archive layer.
platform::Error archiveError(ZipArchive::ErrorKind kind, const QString &message)
{
    switch (kind) {
    case ZipArchive::ErrorKind::None:
        return {};
    case ZipArchive::ErrorKind::NotFound:
    case ZipArchive::ErrorKind::ReadFailed:
        return platform::Error::make(Kind::UnreadableFile, message);
    case ZipArchive::ErrorKind::NotAnArchive:
    case ZipArchive::ErrorKind::Damaged:
        return platform::Error::make(Kind::DamagedArchive, message);
    case ZipArchive::ErrorKind::WrongPassword:
        return platform::Error::make(Kind::WrongPassword, message);
    case ZipArchive::ErrorKind::NoSpace:
        return platform::Error::make(Kind::NoSpace, message);
    case ZipArchive::ErrorKind::Cancelled:
        return platform::Error::make(Kind::Cancelled, message);
    case ZipArchive::ErrorKind::WriteFailed:
    case ZipArchive::ErrorKind::InvalidArgument:
        break;
    }
    return platform::Error::make(Kind::WriteFailed, message);
}

// Moves `from` onto `to` in one step, replacing a file there.
bool replaceFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The free space is looked at again after every this many bytes written.
constexpr qint64 kSpaceCheckInterval = qint64(16) << 20;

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
    const QString packagePath = packagePathForPath(path);
    if (packagePath.isEmpty()) return {};
    const platform::Error error = platform::FileJob::run(
        [&](platform::FileJob::Control &control) { return writePackageFile(projectFolder, packagePath, control); });
    return error.isNull() ? packagePath : QString();
}

platform::Error ProjectPackage::writePackageFile(const QString &projectFolder, const QString &packagePath,
                                                 platform::FileJob::Control &control)
{
    control.setPhase(QStringLiteral("Packing the project"));
    const QDir folder(projectFolder);
    QVariantMap project = PropertyList::readFile(folder.filePath(kProjectFileName)).toMap();
    if (project.isEmpty())
        return platform::Error::make(Kind::NotAProject, QStringLiteral("no readable project file in \"%1\"").arg(projectFolder));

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

    // 2. The media of the sources, in stored order, then the files of the
    // media library (My Media) that no source uses. A file whose name is
    // taken by a different file gets a unique entry name, and the package's
    // project file points the record at it. Missing files claim their name
    // too, so that a reader never points a record at another file's data.
    const bool projectChanged = rewriteFilePaths(project, [&](const QString &filePath, const QString &name) {
        bool isNew = false;
        const QString entryName = names.nameFor(filePath, name, &isNew);
        if (isNew) entries.append({entryName, filePath});
        return filePath.left(filePath.size() - name.size()) + entryName;
    });

    ZipArchive::ErrorKind createError = ZipArchive::ErrorKind::None;
    auto archive = ZipArchive::create(packagePath, password(), &createError);
    if (!archive) return archiveError(createError, QStringLiteral("cannot write \"%1\"").arg(packagePath));
    for (const auto &[entryName, filePath] : entries) {
        if (control.isCancelled()) return platform::Error::make(Kind::Cancelled, QStringLiteral("cancelled"));
        if (entryName == kProjectFileName && projectChanged) {
            const QByteArray xml = PropertyList::xmlData(project);
            if (xml.isEmpty() || !archive->addData(entryName, xml))
                return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot pack the project file"));
            continue;
        }
        // Files that cannot be read are left out; a source then shows its
        // medium as missing on the other computer.
        if (!archive->addFile(entryName, filePath) && entryName == kProjectFileName)
            return platform::Error::make(Kind::UnreadableFile, QStringLiteral("cannot read \"%1\"").arg(filePath));
    }
    archive->setProgress([&control](qint64 done, qint64 total) {
        control.setProgress(double(done) / double(total));
        return !control.isCancelled();
    });
    if (!archive->close()) return archiveError(archive->lastError(), archive->errorString());
    return {};
}

platform::Error ProjectPackage::exportDocumentToFilePath(VideoDataManager &document, const QString &path)
{
    // A package that silently missed the latest changes would be worse
    // than none.
    platform::Error error;
    if (!document.save(&error)) return error;
    const QString packagePath = packagePathForPath(path);
    if (packagePath.isEmpty()) return platform::Error::make(Kind::WriteFailed, QStringLiteral("no package name in \"%1\"").arg(path));
    return platform::FileJob::run(
        [&](platform::FileJob::Control &control) { return writePackageFile(document.projectPath(), packagePath, control); });
}

std::shared_ptr<platform::FileJob> ProjectPackage::startExport(
    VideoDataManager &document, const QString &path, QObject *context,
    std::function<void(const QString &packagePath, const platform::Error &error)> done)
{
    platform::Error error;
    const QString packagePath = packagePathForPath(path);
    if (packagePath.isEmpty())
        error = platform::Error::make(Kind::WriteFailed, QStringLiteral("no package name in \"%1\"").arg(path));
    else
        document.save(&error);
    // The package is made under a hidden name in its folder (same disk)
    // and renamed into place on the main thread when complete.
    QString staged;
    if (error.isNull()) {
        QTemporaryFile reserve(QFileInfo(packagePath).dir().filePath(QStringLiteral(".quiblet-export-XXXXXX.qbp")));
        reserve.setAutoRemove(false);
        if (reserve.open()) staged = reserve.fileName();
        else error = platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write in \"%1\"").arg(QFileInfo(packagePath).absolutePath()));
    }
    const QString projectFolder = document.projectPath();
    return platform::FileJob::start(
        [error, projectFolder, staged](platform::FileJob::Control &control) {
            if (!error.isNull()) return error;
            return writePackageFile(projectFolder, staged, control);
        },
        context,
        [packagePath, staged, done = std::move(done)](const platform::Error &result) {
            platform::Error end = result;
            if (end.isNull() && !replaceFile(staged, packagePath))
                end = platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(packagePath));
            if (!staged.isEmpty()) QFile::remove(staged);
            if (done) done(end.isNull() ? packagePath : QString(), end);
        });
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
    return platform::FileJob::run([&](platform::FileJob::Control &control) {
               return unpackPackage(packagePath, folder, control);
           }).isNull();
}

platform::Error ProjectPackage::unpackPackage(const QString &packagePath, const QString &folder,
                                              platform::FileJob::Control &control)
{
    control.setPhase(QStringLiteral("Opening the package"));
    ZipArchive::ErrorKind openError = ZipArchive::ErrorKind::None;
    auto archive = ZipArchive::open(packagePath, password(), &openError);
    if (!archive) return archiveError(openError, QStringLiteral("cannot open \"%1\"").arg(packagePath));
    // A small package may declare gigabytes: refuse it before writing
    // anything when it would not fit the limit or the disk.
    const qint64 declared = archive->declaredSize();
    if (declared > maxUnpackedSize())
        return platform::Error::make(Kind::TooLarge, QStringLiteral("the package unpacks to %1 bytes, more than %2")
                                                         .arg(declared)
                                                         .arg(maxUnpackedSize()));
    const qint64 available = platform::DiskSpace::bytesAvailable(folder);
    if (available < 0 || declared > available)
        return platform::Error::make(Kind::NoSpace, QStringLiteral("the package unpacks to %1 bytes, %2 are free")
                                                        .arg(declared)
                                                        .arg(available));
    // The disk may fill meanwhile: what is left must still fit.
    bool full = false;
    qint64 nextCheck = kSpaceCheckInterval;
    archive->setProgress([&](qint64 done, qint64 total) {
        if (total > 0) control.setProgress(double(done) / double(total));
        if (done >= nextCheck) {
            nextCheck = done + kSpaceCheckInterval;
            const qint64 free = platform::DiskSpace::bytesAvailable(folder);
            full = free >= 0 && total - done > free;
        }
        return !full && !control.isCancelled();
    });
    control.setPhase(QStringLiteral("Unpacking the package"));
    // An entry that holds more than it declares is stopped there and, like
    // a damaged one, leaves no file.
    const QStringList written = archive->extractFlat(folder);
    if (full) return platform::Error::make(Kind::NoSpace, QStringLiteral("the disk of \"%1\" is full").arg(folder));
    switch (archive->lastError()) {
    case ZipArchive::ErrorKind::Cancelled:
    case ZipArchive::ErrorKind::NoSpace:
    case ZipArchive::ErrorKind::WriteFailed:
        return archiveError(archive->lastError(), archive->errorString());
    default:
        break;
    }
    if (written.contains(kProjectFileName)) return {};
    const QHash<QString, ZipArchive::ErrorKind> failures = archive->failedEntries();
    if (failures.contains(kProjectFileName))
        return archiveError(failures.value(kProjectFileName),
                            QStringLiteral("cannot read the project file of \"%1\"").arg(packagePath));
    return platform::Error::make(Kind::NotAProject, QStringLiteral("\"%1\" holds no project").arg(packagePath));
}

bool ProjectPackage::repointSources(const QString &projectFolder, const QString &finalFolder)
{
    const QDir folder(projectFolder);
    const QDir target(finalFolder.isEmpty() ? projectFolder : finalFolder);
    const QString projectFile = folder.filePath(kProjectFileName);
    QVariantMap project = PropertyList::readFile(projectFile).toMap();
    if (project.isEmpty()) return false;
    const bool changed = rewriteFilePaths(project, [&target](const QString &, const QString &name) {
        return target.filePath(name);
    });
    if (!changed) return true;
    return PropertyList::writeFile(projectFile, project);
}
