/*
 * Keeps the list of projects in the projects folder, the one that is open and the timer that saves
 * it. Switching goes through setCurrentVideo, which saves and closes the project being left before
 * it opens the next. Imports and copies are described as StagedWork: a worker fills a staging
 * folder, then commitStaged picks a free name on the main thread, renames the folder into place
 * and lists it, so a failed attempt adds no project. The list, the open project and the access
 * walk counter belong to the main thread.
 */
#include "app/model/store/OVQuibletManager.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/ProjectFileCodec.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/ProjectPackage.h"
#include "app/model/store/ProjectStaging.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/RecentDocuments.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/foundation/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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
    // cleanPath drops a trailing slash, so "/a/Trip/" gives "Trip" and not an empty name.
    QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    return platform::ZipArchive::isPlainFileName(name) ? name : kUntitledProjectName;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, yet its name is taken on disk all
    // the same.
    return info.exists() || info.isSymLink();
}

using Kind = platform::Error::Kind;

const QString kProjectFileName = QStringLiteral("quiblet.plist");
const QString kProjectIdKey = QStringLiteral("projectId");

// Gives the project file in `folder` a new project id (a copy must never
// carry its original's). A folder without a readable project file has no
// id to change.
platform::Error setProjectId(const QString &folder, const QString &projectId)
{
    const QString file = QDir(folder).filePath(kProjectFileName);
    QVariantMap project = ProjectFileCodec::readFile(file).toMap();
    if (project.isEmpty()) return {};
    project.insert(kProjectIdKey, projectId);
    if (!ProjectFileCodec::writeFile(file, project))
        return platform::Error::make(Kind::WriteFailed, QStringLiteral("cannot write \"%1\"").arg(file));
    return {};
}

} // namespace

// File work that fills a staging folder on a worker, and the step on the
// main thread that readies it for the rename into the projects folder.
struct OVQuibletManager::StagedWork {
    QString wantedName;
    // An error known before any file work starts. When it is set, no staging folder is made and
    // `fill` is not called, so `fill` may be empty.
    platform::Error refused;
    // Runs on the worker: it works from captured copies of paths and ids and must not touch the
    // manager or its projects.
    std::function<platform::Error(const QString &staging, platform::FileJob::Control &control)> fill;
    // Runs on the main thread after a successful fill, once the final folder name is known. May be
    // empty.
    std::function<platform::Error(const QString &staging, const QString &destination)> beforeCommit;
};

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
    // This opens a project while the constructor is still running. Receivers that connect later
    // have missed its signals and must ask for the current project. Nothing reached from here may
    // call defaultManager(), whose static is still being initialised.
    loadProjects();
    m_autoSaveTimer.setInterval(kAutoSaveIntervalMs);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &OVQuibletManager::autoSave);
    m_autoSaveTimer.start();
}

OVQuibletManager::~OVQuibletManager() = default;

void OVQuibletManager::setContentViewFrame(const QRectF &frame)
{
    // Kept even while no project is open, because setCurrentVideo passes it on to the next one.
    m_contentViewFrame = frame;
    if (m_currentVideo) m_currentVideo->projectContext()->setContentViewFrame(frame);
}

QString OVQuibletManager::projectsDirectory() { return platform::StandardFolders::projectsDirectory(); }

void OVQuibletManager::loadProjects()
{
    const QString folder = projectsDirectory();
    QDir().mkpath(folder);
    // Imports and copies cut short by a killed process left their folders.
    ProjectStaging::removeLeftovers(folder);
    const QString remembered = platform::UserDefaults::standard().stringForKey(kLastOpenProjectKey);
    ProjectPtr toOpen;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A staging folder that is still there after the clean-up must not show up as a project.
        if (ProjectStaging::isStagingName(entry.fileName())) continue;
        // Only what the list shows is read now.
        auto project = std::make_shared<VideoDataManager>(entry.absoluteFilePath(), VideoDataManager::Load::Listing);
        m_videoProjects.push_back(project);
        if (!toOpen && !remembered.isEmpty() && project->projectName() == remembered) toOpen = project;
    }
    // The remembered project may have been renamed or removed; then the first one in name order
    // opens.
    if (!toOpen && !m_videoProjects.empty()) toOpen = m_videoProjects.front();
    if (toOpen) {
        setCurrentVideo(toOpen);
        return;
    }
    // A first start: the new project is made current a second time, which
    // saves it at once.
    if (ProjectPtr created = createNewProject()) setCurrentVideo(created);
}

void OVQuibletManager::moveVideoProjectToFront(const ProjectPtr &project)
{
    const auto found = std::find(m_videoProjects.begin(), m_videoProjects.end(), project);
    if (found == m_videoProjects.end()) return;
    // Moves one project and keeps the order of the others: A, B, C, D with C chosen becomes C, A,
    // B, D.
    std::rotate(m_videoProjects.begin(), found, found + 1);
}

bool OVQuibletManager::addVideoProject(const ProjectPtr &project)
{
    if (!project || isListed(project)) return false;
    const QFileInfo folder(project->projectPath());
    // isDir() follows links, so a link to a folder has to be refused separately.
    if (!folder.isDir() || folder.isSymLink()) return false;
    const QString parent = QFileInfo(folder.absolutePath()).canonicalFilePath();
    // Canonical paths make different spellings of the projects folder compare equal. They are
    // empty for a missing folder, and without the first test two missing folders would count as
    // the same.
    if (parent.isEmpty() || parent != QFileInfo(projectsDirectory()).canonicalFilePath()) return false;
    m_videoProjects.push_back(project);
    return true;
}

bool OVQuibletManager::isListed(const ProjectPtr &project) const
{
    return std::find(m_videoProjects.begin(), m_videoProjects.end(), project) != m_videoProjects.end();
}

void OVQuibletManager::setCurrentVideo(const ProjectPtr &project)
{
    if (!project) return;
    // Sent before anything changes, so receivers can still reach the project being left.
    emit currentVideoWillChange();
    // A deleted project is not saved: its folder is gone.
    const ProjectPtr previous = m_currentVideo;
    if (previous && isListed(previous)) previous->save();
    m_currentVideo = project;
    // The project left keeps only its listing, when nothing would be lost;
    // the new one reads its sources and starts their media work.
    if (previous && previous != project) previous->closeContents();
    m_currentVideo->openContents();
    // Set before currentVideoChanged, so receivers that ask the new context already find the
    // frame.
    m_currentVideo->projectContext()->setContentViewFrame(m_contentViewFrame);
    emit currentVideoChanged();
    // The name is stored, not the path; loadProjects compares it with projectName() at the next
    // start.
    platform::UserDefaults::standard().setObject(kLastOpenProjectKey, project->projectName());
    // Starts a new walk, which also makes a request still pending for the previous project end
    // without effect.
    checkSourceFilePathAccessPermissionsWithIndex(0);
}

OVQuibletManager::ProjectPtr OVQuibletManager::createNewProject()
{
    QString name = kUntitledProjectName;
    // projectFilePathWithName gives a full path, of which only the last part is wanted, such as
    // "Untitled Project 1".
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
    // A plain name keeps the folder directly inside the projects folder. A staging name is refused
    // because loadProjects would skip such a folder at the next start.
    if (!platform::ZipArchive::isPlainFileName(name) || ProjectStaging::isStagingName(name)) return nullptr;
    const QString path = QDir(projectsDirectory()).filePath(name);
    // An existing folder is accepted as it is, so a caller that wants a fresh project has to pick
    // a free name first, as createNewProject does.
    QDir().mkpath(path);
    return listProject(path);
}

OVQuibletManager::ProjectPtr OVQuibletManager::listProject(const QString &folderPath)
{
    // Only the listing is read here; the contents follow when setCurrentVideo opens the project.
    auto project = std::make_shared<VideoDataManager>(folderPath, VideoDataManager::Load::Listing);
    m_videoProjects.push_back(project);
    platform::RecentDocuments::noteNewRecentDocumentPath(folderPath);
    return project;
}

OVQuibletManager::StagedWork OVQuibletManager::folderWork(const QString &folderPath, const QString &newProjectId)
{
    StagedWork work;
    const QFileInfo source(folderPath);
    // The refusal is stored and not returned, so the blocking and the background path report it in
    // the same way.
    if (!source.isDir())
        work.refused = platform::Error::make(Kind::UnreadableFile, QStringLiteral("\"%1\" is no folder").arg(folderPath));
    work.wantedName = wantedProjectName(source.absoluteFilePath());
    // Made absolute up front, because a relative path would depend on the working directory at the
    // time the worker runs.
    const QString from = source.absoluteFilePath();
    work.fill = [from, newProjectId](const QString &staging, platform::FileJob::Control &control) {
        platform::Error error = ProjectStaging::copyFolder(from, staging, control);
        // The id changes inside the staging folder, before the rename, so the copy never stands in
        // the projects folder with its original's id. An empty id leaves the file's own in place.
        if (error.isNull() && !newProjectId.isEmpty()) error = setProjectId(staging, newProjectId);
        return error;
    };
    return work;
}

OVQuibletManager::StagedWork OVQuibletManager::packageWork(const QString &packagePath)
{
    StagedWork work;
    // The project is named after the package.
    QString name = QFileInfo(packagePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "My.Trip.zip" becomes "My.Trip". A leading dot alone is kept.
    if (dot > 0) name.truncate(dot);
    work.wantedName = platform::ZipArchive::isPlainFileName(name) ? name : kUntitledProjectName;
    work.fill = [packagePath](const QString &staging, platform::FileJob::Control &control) {
        return ProjectPackage::unpackPackage(packagePath, staging, control);
    };
    // The sources follow their files into the new folder before it is
    // listed, so the project file on disk is right from the start.
    work.beforeCommit = [](const QString &staging, const QString &destination) {
        // The files are still in `staging` at this point, while the paths written must name
        // `destination`; that is why both are passed.
        if (ProjectPackage::repointSources(staging, destination)) return platform::Error();
        return platform::Error::make(Kind::DamagedArchive, QStringLiteral("the package's project file cannot be read"));
    };
    return work;
}

OVQuibletManager::ProjectPtr OVQuibletManager::runStaged(const StagedWork &work, platform::Error *error)
{
    // Each step runs only while `result` is null. The first failure skips the rest and falls
    // through to commitStaged, which reports it.
    platform::Error result = work.refused;
    QString staging;
    if (result.isNull()) staging = ProjectStaging::create(projectsDirectory(), &result);
    if (result.isNull())
        result = platform::FileJob::run(
            [&](platform::FileJob::Control &control) { return work.fill(staging, control); });
    return commitStaged(work, staging, result, error);
}

std::shared_ptr<platform::FileJob> OVQuibletManager::startStaged(const StagedWork &work, ProjectDone done)
{
    platform::Error refused = work.refused;
    QString staging;
    // The staging folder is made before the job starts, so the worker and the completion step
    // share one known path.
    if (refused.isNull()) staging = ProjectStaging::create(projectsDirectory(), &refused);
    return platform::FileJob::start(
        [refused, staging, fill = work.fill](platform::FileJob::Control &control) {
            // The refusal travels through the job, so `done` hears of it in the same way as of a
            // failed copy. It is tested first because `fill` may be empty.
            if (!refused.isNull()) return refused;
            return fill(staging, control);
        },
        this,
        [this, work, staging, done = std::move(done)](const platform::Error &result) {
            // `done` gets either a project with a null error or a null project with the reason.
            platform::Error error;
            const ProjectPtr project = commitStaged(work, staging, result, &error);
            if (done) done(project, error);
        });
}

OVQuibletManager::ProjectPtr OVQuibletManager::commitStaged(const StagedWork &work, const QString &staging,
                                                            platform::Error result, platform::Error *error)
{
    // On the main thread, so the free name stays free until the rename.
    QString destination;
    if (result.isNull()) {
        // The name is chosen only now, not when the work began, because other projects may have
        // been added while the worker ran.
        destination = projectFilePathWithName(work.wantedName);
        if (work.beforeCommit) result = work.beforeCommit(staging, destination);
    }
    if (result.isNull()) result = ProjectStaging::commit(staging, destination);
    if (!result.isNull()) {
        // A failure at whichever stage ends here: what was staged is removed and the list stays as
        // it was.
        ProjectStaging::remove(staging);
        if (error) *error = result;
        return nullptr;
    }
    // Cleared on success too, so a variable the caller reuses does not keep an older failure.
    if (error) *error = {};
    // The project is listed but not opened; making it current is left to the caller.
    return listProject(destination);
}

OVQuibletManager::ProjectPtr OVQuibletManager::importProjectWithPath(const QString &folderPath, platform::Error *error)
{
    return runStaged(folderWork(folderPath), error);
}

std::shared_ptr<platform::FileJob> OVQuibletManager::startImportProject(const QString &folderPath, ProjectDone done)
{
    return startStaged(folderWork(folderPath), std::move(done));
}

OVQuibletManager::ProjectPtr OVQuibletManager::importDocumentFromZipPath(const QString &packagePath,
                                                                         platform::Error *error)
{
    return runStaged(packageWork(packagePath), error);
}

std::shared_ptr<platform::FileJob> OVQuibletManager::startImportPackage(const QString &packagePath, ProjectDone done)
{
    return startStaged(packageWork(packagePath), std::move(done));
}

OVQuibletManager::ProjectPtr OVQuibletManager::copyVideoProject(const ProjectPtr &project, platform::Error *error)
{
    if (!project) {
        if (error) *error = platform::Error::make(Kind::NotAProject, QStringLiteral("no project to copy"));
        return nullptr;
    }
    platform::Error saved;
    // The copy is taken from the files on disk, so unsaved changes have to be written first. A
    // failed save ends the copy, which would otherwise hold an older state.
    if (project->isNeedSave() && !project->save(&saved)) {
        if (error) *error = saved;
        return nullptr;
    }
    // The copy gets its own id in its project file, so two folders never
    // carry the same project id.
    return runStaged(folderWork(project->projectPath(), VideoDataManager::randomProjectID()), error);
}

std::shared_ptr<platform::FileJob> OVQuibletManager::startCopyProject(const ProjectPtr &project, ProjectDone done)
{
    StagedWork work;
    if (!project) {
        // `fill` stays empty on this path and on a failed save; startStaged looks at `refused`
        // before it would call it.
        work.refused = platform::Error::make(Kind::NotAProject, QStringLiteral("no project to copy"));
    } else if (project->isNeedSave() && !project->save(&work.refused)) {
        // work.refused says why.
    } else {
        work = folderWork(project->projectPath(), VideoDataManager::randomProjectID());
    }
    return startStaged(work, std::move(done));
}

void OVQuibletManager::openVedioProjectWithPath(const QString &folderPath)
{
    for (const ProjectPtr &project : m_videoProjects) {
        // The paths are compared as text: another spelling of the same folder finds nothing, and
        // the call then does nothing.
        if (project->projectPath() == folderPath) {
            setCurrentVideo(project);
            return;
        }
    }
}

void OVQuibletManager::removeProjectFolder(const QString &folderPath) const
{
    const QFileInfo folder(folderPath);
    // The parent's canonical path is compared, not the folder's own, because that of a linked
    // project would lead to the link's target.
    const QString projects = QFileInfo(projectsDirectory()).canonicalFilePath();
    // Only folders of the projects folder are deleted; a linked project
    // loses its link, never the folder it points to.
    if (projects.isEmpty() || QFileInfo(folder.absolutePath()).canonicalFilePath() != projects) return;
    // Has to come before the isDir() test, which is also true for a link to a folder.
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
    // Noted as a number because erasing makes the iterator invalid.
    const auto position = static_cast<std::size_t>(it - m_videoProjects.begin());
    // A background save must not write into the folder as it goes.
    if (const auto save = project->runningSave()) save->waitForFinished();
    removeProjectFolder(project->projectPath());
    // Taken off the list before the switch, so setCurrentVideo finds the project unlisted and does
    // not save it into the deleted folder.
    m_videoProjects.erase(it);
    // The project that moved into the gap opens, or the new last one: deleting C from A, B, C
    // gives min(2, 1) = 1, which is B. When the list runs empty the deleted project stays current,
    // and the isListed test in autoSave keeps it from being saved.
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
    // With "Trip" and "Trip 1" present the result is "Trip 2". Nothing is reserved on disk, so the
    // path has to be used before something else can take the name.
    for (int n = 1; entryExists(path); ++n) path = folder.filePath(QStringLiteral("%1 %2").arg(name).arg(n));
    return path;
}

std::shared_ptr<platform::FileJob> OVQuibletManager::autoSave()
{
    // The listing test comes before the question about changes, so a deleted project is left alone
    // even with unsaved ones.
    if (!m_currentVideo || !isListed(m_currentVideo) || !m_currentVideo->isNeedSave()) return nullptr;
    return m_currentVideo->saveInBackground();
}

void OVQuibletManager::checkSourceFilePathAccessPermissionsWithIndex(qsizetype index)
{
    // The new number outdates walks begun earlier: their pending callbacks compare it with their
    // own and stop.
    continueAccessWalk(++m_accessWalk, index);
}

void OVQuibletManager::continueAccessWalk(quint64 walk, qsizetype index)
{
    // Held for the whole call, so the references into its lists below stay valid.
    const ProjectPtr project = m_currentVideo;
    if (!project || walk != m_accessWalk) return;
    const auto &sources = project->allSources();
    const auto sourceCount = static_cast<qsizetype>(sources.size());
    // One index runs over two lists, the sources first and then the library: with 3 sources, index
    // 4 is library entry 1. The sizes are read afresh on each resume, so the bounds fit the lists
    // as they are then.
    for (; index < sourceCount + project->sourceLibraryAry().size(); ++index) {
        std::shared_ptr<OVSource> source;
        QString filePath;
        if (index < sourceCount) {
            source = sources[static_cast<std::size_t>(index)];
            const auto *audio = dynamic_cast<const OVAudioSource *>(source.get());
            // Of the sources, only track clips and audio whose audioType is 1 are checked.
            if (!source->isTrackClip() && !(audio && audio->audioType() == 1)) continue;
            filePath = source->filePath();
        } else {
            filePath = project->sourceLibraryAry().at(index - sourceCount).toMap().value(kLibraryFilePathKey).toString();
        }
        // A missing file is not readable either, so access to its folder is requested as well.
        if (filePath.isEmpty() || QFileInfo(filePath).isReadable()) continue;
        // Wait for the helper; the walk goes on only when access is given
        // and nothing has started another walk meanwhile.
        const std::weak_ptr<OVSource> weakSource = source;
        platform::FolderAccess::shared().requestAccess(
            QFileInfo(filePath).absolutePath(), this, [this, walk, index, weakSource, project = std::weak_ptr(project)] {
                if (walk != m_accessWalk || project.lock() != m_currentVideo) return;
                if (const auto granted = weakSource.lock()) granted->setFilePath(granted->filePath());
                // Goes on with the next entry even if this file is still unreadable, so the same
                // one is not asked for again and again.
                continueAccessWalk(walk, index + 1);
            });
        // One request at a time: the rest of the walk belongs to the callback.
        return;
    }
}
