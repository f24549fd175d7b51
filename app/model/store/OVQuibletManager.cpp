#include "app/model/store/OVQuibletManager.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/ProjectPackage.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/RecentDocuments.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/foundation/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>

namespace {

const QString kLastOpenProjectKey = QStringLiteral("lastOpenProject");
const QString kUntitledProjectName = QStringLiteral("Untitled Project");
const QString kLibraryFilePathKey = QStringLiteral("filePath");
constexpr int kAutoSaveIntervalMs = 60 * 1000;

// The folder name a copied or imported project wants: the last path
// component without its extension ("Trip.v2" -> "Trip"; ".hidden" stays).
QString wantedProjectName(const QString &path)
{
    QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    return platform::ZipArchive::isPlainFileName(name) ? name : kUntitledProjectName;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies the folder's files and sub-folders (not symbolic links, and never
// the destination itself); errors are skipped.
void copyFolder(const QString &from, const QString &to, const QString &destinationRoot)
{
    QDir().mkpath(to);
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink()) continue;
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (entry.canonicalFilePath() == destinationRoot) continue;
            copyFolder(entry.absoluteFilePath(), target, destinationRoot);
        } else if (entry.isFile()) {
            QFile::copy(entry.absoluteFilePath(), target);
        }
    }
}

} // namespace

OVQuibletManager &OVQuibletManager::defaultManager()
{
    platform::assertMainThread("OVQuibletManager::defaultManager");
    // Made on the main thread on first use; it lives as long as the
    // application object (its Qt parent).
    static OVQuibletManager *manager = new OVQuibletManager(QCoreApplication::instance());
    return *manager;
}

OVQuibletManager::OVQuibletManager(QObject *parent) : QObject(parent)
{
    loadProjects();
    m_autoSaveTimer.setInterval(kAutoSaveIntervalMs);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &OVQuibletManager::autoSave);
    m_autoSaveTimer.start();
}

OVQuibletManager::~OVQuibletManager() = default;

void OVQuibletManager::setContentViewFrame(const QRectF &frame)
{
    m_contentViewFrame = frame;
    if (m_currentVideo) m_currentVideo->projectContext()->setContentViewFrame(frame);
}

QString OVQuibletManager::projectsDirectory() { return platform::StandardFolders::projectsDirectory(); }

void OVQuibletManager::loadProjects()
{
    const QString folder = projectsDirectory();
    QDir().mkpath(folder);
    const QString remembered = platform::UserDefaults::standard().stringForKey(kLastOpenProjectKey);
    ProjectPtr toOpen;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        auto project = std::make_shared<VideoDataManager>(entry.absoluteFilePath());
        m_videoProjects.push_back(project);
        if (!toOpen && !remembered.isEmpty() && project->projectName() == remembered) toOpen = project;
    }
    if (!toOpen && !m_videoProjects.empty()) toOpen = m_videoProjects.front();
    if (toOpen) {
        setCurrentVideo(toOpen);
        return;
    }
    // A first start: the new project is made current a second time, which
    // saves it at once.
    if (ProjectPtr created = createNewProject()) setCurrentVideo(created);
}

bool OVQuibletManager::isListed(const ProjectPtr &project) const
{
    return std::find(m_videoProjects.begin(), m_videoProjects.end(), project) != m_videoProjects.end();
}

void OVQuibletManager::setCurrentVideo(const ProjectPtr &project)
{
    if (!project) return;
    emit currentVideoWillChange();
    // A deleted project is not saved: its folder is gone.
    if (m_currentVideo && isListed(m_currentVideo)) m_currentVideo->save();
    m_currentVideo = project;
    m_currentVideo->projectContext()->setContentViewFrame(m_contentViewFrame);
    emit currentVideoChanged();
    platform::UserDefaults::standard().setObject(kLastOpenProjectKey, project->projectName());
    checkSourceFilePathAccessPermissionsWithIndex(0);
}

OVQuibletManager::ProjectPtr OVQuibletManager::createNewProject()
{
    QString name = kUntitledProjectName;
    if (projectIsExistWithFileName(name)) name = QFileInfo(projectFilePathWithName(name)).fileName();
    return createNewProjectWithName(name);
}

OVQuibletManager::ProjectPtr OVQuibletManager::createNewProjectWithName(const QString &name)
{
    ProjectPtr project = newProectWithName(name);
    if (project) setCurrentVideo(project);
    return project;
}

OVQuibletManager::ProjectPtr OVQuibletManager::newProectWithName(const QString &name)
{
    if (!platform::ZipArchive::isPlainFileName(name)) return nullptr;
    const QString path = QDir(projectsDirectory()).filePath(name);
    QDir().mkpath(path);
    auto project = std::make_shared<VideoDataManager>(path);
    m_videoProjects.push_back(project);
    platform::RecentDocuments::noteNewRecentDocumentPath(path);
    return project;
}

QString OVQuibletManager::copyIntoProjectsFolder(const QString &folderPath)
{
    const QFileInfo source(folderPath);
    if (!source.isDir()) return {};
    QDir().mkpath(projectsDirectory());
    const QString destination = projectFilePathWithName(wantedProjectName(source.absoluteFilePath()));
    QDir().mkpath(destination);
    copyFolder(source.absoluteFilePath(), destination, QFileInfo(destination).canonicalFilePath());
    return destination;
}

OVQuibletManager::ProjectPtr OVQuibletManager::importProjectWithPath(const QString &folderPath)
{
    const QString destination = copyIntoProjectsFolder(folderPath);
    return destination.isEmpty() ? nullptr : newProectWithName(QFileInfo(destination).fileName());
}

OVQuibletManager::ProjectPtr OVQuibletManager::importDocumentFromZipPath(const QString &packagePath)
{
    // A private working folder for each import, removed on return; the
    // folder inside it is named after the package, so the project is too.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("quiblet-import-XXXXXX")));
    if (!work.isValid()) return nullptr;
    QString packageName = QFileInfo(packagePath).fileName();
    const int dot = packageName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) packageName.truncate(dot);
    if (!platform::ZipArchive::isPlainFileName(packageName)) packageName = kUntitledProjectName;
    const QString unpacked = QDir(work.path()).filePath(packageName);
    if (!QDir().mkpath(unpacked) || !ProjectPackage::unpack(packagePath, unpacked)) return nullptr;

    const QString destination = copyIntoProjectsFolder(unpacked);
    if (destination.isEmpty()) return nullptr;
    // The sources follow their files into the new folder before the project
    // is read, so the project file on disk is right from the start.
    ProjectPackage::repointSources(destination);
    return newProectWithName(QFileInfo(destination).fileName());
}

OVQuibletManager::ProjectPtr OVQuibletManager::copyVideoProject(const ProjectPtr &project)
{
    if (!project) return nullptr;
    if (project->isNeedSave()) project->save();
    ProjectPtr copy = importProjectWithPath(project->projectPath());
    if (!copy) return nullptr;
    // Written at once, so two folders never carry the same project id.
    copy->resetProjectId();
    copy->save();
    return copy;
}

void OVQuibletManager::openVedioProjectWithPath(const QString &folderPath)
{
    for (const ProjectPtr &project : m_videoProjects) {
        if (project->projectPath() == folderPath) {
            setCurrentVideo(project);
            return;
        }
    }
}

void OVQuibletManager::removeProjectFolder(const QString &folderPath) const
{
    const QFileInfo folder(folderPath);
    const QString projects = QFileInfo(projectsDirectory()).canonicalFilePath();
    // Only folders of the projects folder are deleted; a linked project
    // loses its link, never the folder it points to.
    if (projects.isEmpty() || QFileInfo(folder.absolutePath()).canonicalFilePath() != projects) return;
    if (folder.isSymLink()) {
        QFile::remove(folder.absoluteFilePath());
        return;
    }
    if (folder.isDir()) QDir(folder.absoluteFilePath()).removeRecursively();
}

void OVQuibletManager::deleteVideoProject(const ProjectPtr &project)
{
    const auto it = std::find(m_videoProjects.begin(), m_videoProjects.end(), project);
    if (it == m_videoProjects.end()) return;
    const auto position = static_cast<std::size_t>(it - m_videoProjects.begin());
    removeProjectFolder(project->projectPath());
    m_videoProjects.erase(it);
    if (project == m_currentVideo && !m_videoProjects.empty())
        setCurrentVideo(m_videoProjects[std::min(position, m_videoProjects.size() - 1)]);
}

bool OVQuibletManager::projectIsExistWithFileName(const QString &name) const
{
    return platform::ZipArchive::isPlainFileName(name) && entryExists(QDir(projectsDirectory()).filePath(name));
}

QString OVQuibletManager::projectFilePathWithName(const QString &name) const
{
    const QDir folder(projectsDirectory());
    QString path = folder.filePath(name);
    for (int n = 1; entryExists(path); ++n) path = folder.filePath(QStringLiteral("%1 %2").arg(name).arg(n));
    return path;
}

void OVQuibletManager::autoSave()
{
    if (m_currentVideo && isListed(m_currentVideo)) m_currentVideo->save();
}

void OVQuibletManager::checkSourceFilePathAccessPermissionsWithIndex(qsizetype index)
{
    continueAccessWalk(++m_accessWalk, index);
}

void OVQuibletManager::continueAccessWalk(quint64 walk, qsizetype index)
{
    const ProjectPtr project = m_currentVideo;
    if (!project || walk != m_accessWalk) return;
    const auto &sources = project->allSources();
    const auto sourceCount = static_cast<qsizetype>(sources.size());
    for (; index < sourceCount + project->sourceLibraryAry().size(); ++index) {
        std::shared_ptr<OVSource> source;
        QString filePath;
        if (index < sourceCount) {
            source = sources[static_cast<std::size_t>(index)];
            const auto *audio = dynamic_cast<const OVAudioSource *>(source.get());
            if (!source->isTrackClip() && !(audio && audio->audioType() == 1)) continue;
            filePath = source->filePath();
        } else {
            filePath = project->sourceLibraryAry().at(index - sourceCount).toMap().value(kLibraryFilePathKey).toString();
        }
        if (filePath.isEmpty() || QFileInfo(filePath).isReadable()) continue;
        // Wait for the helper; the walk goes on only when access is given
        // and nothing has started another walk meanwhile.
        const std::weak_ptr<OVSource> weakSource = source;
        platform::FolderAccess::shared().requestAccess(
            QFileInfo(filePath).absolutePath(), this, [this, walk, index, weakSource, project = std::weak_ptr(project)] {
                if (walk != m_accessWalk || project.lock() != m_currentVideo) return;
                if (const auto granted = weakSource.lock()) granted->setFilePath(granted->filePath());
                continueAccessWalk(walk, index + 1);
            });
        return;
    }
}
