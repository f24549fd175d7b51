#pragma once
// The project store: every project of this computer and the current one.
//
// The projects folder is "Quiblet" in the Library folder ($XDG_DATA_HOME);
// it holds one folder per project, named like the project, with the project
// file "quiblet.plist", the sources' parameter files and sketch pictures and
// the media copied into the project. The store lists every project folder
// when it is made, reading only what a list shows of each (the project
// file's settings: VideoDataManager::Load::Listing); a project's sources
// are read when it becomes current or when someone asks for them, and are
// dropped again when it stops being current with nothing unsaved. It keeps
// one project current (observable: currentVideoChanged on every
// assignment), saves the current project when another becomes current and,
// when it needs it, every 60 seconds in the background, and remembers the
// current project's name in the user default "lastOpenProject".
//
// Imports, copies and package imports are file work (platform::FileJob):
// the start... calls run it on a worker with progress and cancel, staging
// the new project in a hidden folder of the projects folder
// (ProjectStaging) that becomes the project by one rename when all went
// well; a cancel or a failure leaves the projects folder as it was. The
// synchronous calls run the same work on the calling thread.
//
// The store owns the documents (shared with the views that show them).
// Names of new projects must be plain file names; project folders are only
// ever created, copied and deleted inside the projects folder.
//
// The application uses the shared store (`defaultManager()`, made on first
// use); tests make their own. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <vector>

class VideoDataManager;

namespace platform {
class FileJob;
struct Error;
}

class OVQuibletManager : public QObject {
    Q_OBJECT

public:
    using ProjectPtr = std::shared_ptr<VideoDataManager>;

    // The shared store, made on first call (on the main thread).
    static OVQuibletManager &defaultManager();

    // Makes the projects folder when missing, loads every project folder in
    // it and makes a project current: the one named by "lastOpenProject",
    // else the first listed, else a new "Untitled Project" (saved at once).
    explicit OVQuibletManager(QObject *parent = nullptr);
    ~OVQuibletManager() override;

    // The projects folder.
    static QString projectsDirectory();

    // Every project loaded or created in this run, in that order.
    const std::vector<ProjectPtr> &videoProjects() const { return m_videoProjects; }

    ProjectPtr currentVideo() const { return m_currentVideo; }
    // Lists a project object made elsewhere (a cloud project brought into
    // the projects folder) at the end, once; false, listing nothing, when
    // it is listed already or its folder is not directly in the projects
    // folder.
    bool addVideoProject(const ProjectPtr &project);
    // Moves a listed project to the front of the list (the project list
    // shows the open project first); nothing for one not listed.
    void moveVideoProjectToFront(const ProjectPtr &project);
    // Drops the undo steps of the project being left (currentVideoWillChange),
    // saves that project, makes `project` current, remembers its name and
    // starts the media access walk. A null project is ignored.
    void setCurrentVideo(const ProjectPtr &project);

    // A new current project "Untitled Project" (or "Untitled Project 1", ...).
    ProjectPtr createNewProject();
    // newProectWithName, then made current; null when the name is refused.
    ProjectPtr createNewProjectWithName(const QString &name);
    // A new project in the folder of that name (made when missing, used as it
    // is otherwise), listed but not current, and noted in the recent
    // documents. Null when `name` is not a plain file name.
    ProjectPtr newProectWithName(const QString &name);

    // How a start... call ends: the new project (listed, not current), or
    // null with the reason. Runs once on the main thread.
    using ProjectDone = std::function<void(const ProjectPtr &project, const platform::Error &error)>;

    // Copies a project folder from anywhere into the projects folder under a
    // free name (its name without extension, then " 1", " 2" ...) and lists
    // it; not made current. Null when `folderPath` is not a folder or a file
    // cannot be copied (`error` says why; nothing is left then).
    ProjectPtr importProjectWithPath(const QString &folderPath, platform::Error *error = nullptr);
    std::shared_ptr<platform::FileJob> startImportProject(const QString &folderPath, ProjectDone done);
    // Unpacks a project package (a ".qbp" or ".zip" file) into a new project,
    // every source pointed at its file in the new folder; not made current.
    // Null when the archive cannot be read or has no top-level project file;
    // `error` tells a wrong password, a package too large, a full disk, a
    // damaged archive and an unreadable file apart.
    ProjectPtr importDocumentFromZipPath(const QString &packagePath, platform::Error *error = nullptr);
    std::shared_ptr<platform::FileJob> startImportPackage(const QString &packagePath, ProjectDone done);
    // A copy of the project (saved first when it has unsaved changes) with a
    // new project id in its project file; not made current.
    ProjectPtr copyVideoProject(const ProjectPtr &project, platform::Error *error = nullptr);
    std::shared_ptr<platform::FileJob> startCopyProject(const ProjectPtr &project, ProjectDone done);

    // Makes current the first listed project whose projectPath equals the
    // path exactly; nothing happens when none does.
    void openVedioProjectWithPath(const QString &folderPath);
    // Deletes the project's folder and unlists it. When it was current, the
    // project now at its position (or the last one) becomes current; when
    // none remains, the current project is left as it is.
    void deleteVideoProject(const ProjectPtr &project);

    // Whether the projects folder has an entry of exactly that name.
    bool projectIsExistWithFileName(const QString &name) const;
    // A free path in the projects folder: the name, else "name 1", "name 2" ...
    QString projectFilePathWithName(const QString &name) const;

    // Saves the current project in the background when it needs a save
    // (the 60-second timer calls it); the save under way, or null.
    std::shared_ptr<platform::FileJob> autoSave();

    // The media access walk over the current project's sources and media
    // library from `index` on: a readable file goes on to the next entry; an
    // unreadable one asks platform::FolderAccess for its folder and goes on
    // when access is given (reloading a source's medium), and stops there
    // otherwise.
    void checkSourceFilePathAccessPermissionsWithIndex(qsizetype index);

    // The frame of the preview's content area in the preview pane's
    // coordinates, and the view that shows it (not owned). The current
    // project's records see the frame through their document.
    QRectF contentViewFrame() const { return m_contentViewFrame; }
    void setContentViewFrame(const QRectF &frame);
    QObject *contentViewFrameView() const { return m_contentViewFrameView; }
    void setContentViewFrameView(QObject *view) { m_contentViewFrameView = view; }

signals:
    // Before the current project changes: the undo manager drops the steps
    // recorded for the project being left.
    void currentVideoWillChange();
    // After every assignment of the current project.
    void currentVideoChanged();

private:
    // Which work fills a staging folder, and what the new project is named.
    struct StagedWork;
    void loadProjects();
    bool isListed(const ProjectPtr &project) const;
    ProjectPtr listProject(const QString &folderPath);
    StagedWork folderWork(const QString &folderPath, const QString &newProjectId = {});
    StagedWork packageWork(const QString &packagePath);
    ProjectPtr runStaged(const StagedWork &work, platform::Error *error);
    std::shared_ptr<platform::FileJob> startStaged(const StagedWork &work, ProjectDone done);
    ProjectPtr commitStaged(const StagedWork &work, const QString &staging, platform::Error result,
                            platform::Error *error);
    void removeProjectFolder(const QString &folderPath) const;
    void continueAccessWalk(quint64 walk, qsizetype index);

    std::vector<ProjectPtr> m_videoProjects;
    ProjectPtr m_currentVideo;
    QRectF m_contentViewFrame;
    QPointer<QObject> m_contentViewFrameView;
    QTimer m_autoSaveTimer;
    quint64 m_accessWalk = 0;
};
