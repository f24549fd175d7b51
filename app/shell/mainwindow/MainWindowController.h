#pragma once
// The application's main window: the title strip over the workspace, and
// the menu bar whose entries (matched by their object names) run the
// workspace's commands. Cut, copy and paste, save, the cloud upload and the
// exit prompt are decided here. It is the title bar's and the workspace's
// delegate and keeps the title bar's toggles in step with the panels. Main
// thread.

#include "app/shell/titlebar/TitleBarViewDelegate.h"
#include "app/shell/workspace/MainWindowViewDelegate.h"

#include <QtCore/QSize>
#include <QtCore/QUrl>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>

class MainWindowView;
class OVMember;
class OVQuibletManager;
class OVServer;
class QAction;
class SoundEngine;
class TitleBarView;
class VideoDataManager;
namespace platform {
struct Error;
}

// What the main window works with; each may be left empty for the shared
// one (the store, the member server) or the real one (quitting the
// application, opening a web page).
struct MainWindowServices {
    OVQuibletManager *store = nullptr;
    SoundEngine *engine = nullptr;
    OVServer *server = nullptr;
    std::function<void()> quit;
    std::function<void(const QUrl &)> openUrl;
};

class MainWindowController : public QMainWindow, public TitleBarViewDelegate, public MainWindowViewDelegate {
    Q_OBJECT
public:
    // The saved window geometry.
    static const QString kFrameKey; // "MainWindowFrame"
    // Posted by Delete with the current source (or nothing); the view that
    // shows it asks its owner to remove it.
    static const QString kRemoveSourceNotification; // "removeSource"
    // Posted by Rotate; the selected annotation turns.
    static const QString kRotateNotification; // "RotateNotification"
    // The setting holding the help page's https address.
    static const QString kHelpPageKey; // "helpPageURL"
    static constexpr QSize kMinimumSize{1024, 680};

    using Services = MainWindowServices;

    explicit MainWindowController(Services services = {}, QWidget *parent = nullptr);
    ~MainWindowController() override;

    MainWindowView *mainView() const { return m_mainView; }
    TitleBarView *titleBarView() const { return m_titleBarView; }
    // A menu entry by its id, or null.
    QAction *menuAction(const QString &id) const;
    // Every menu entry's id, in menu order.
    QStringList menuActionIds() const;

    // ---- The menu's actions
    void newProject();
    void importProject();
    void exportProject();
    void importSourceMenuAction();
    void previewZoomIn();
    void previewZoomOut();
    void saveDocument();
    void undoAction();
    void redoAction();
    void mainMenuCopyAction();
    void mainMenuCutAction();
    void mainMenuPasteAction();
    void mainMenuDeleteAction();
    void mainMenuOrvoCloudAction();
    void mainMenuSharetoAction();
    void mainMenuSplitAction();
    void mainMenuTrimAction();
    void mainMenuCropAction();
    void mainMenuRotateAction();
    void menuHelpAction();
    void toggleFullScreen();
    void quitAction();
    void closeAction();

    // Uploads the current project when it is idle and not already in the
    // cloud as it is.
    void uploadCurrentVideo();
    // The completion of the cloud item fetch: marks the local projects the
    // cloud holds, then lets the project list show cloud states.
    void syncCloudVersions(const std::shared_ptr<OVMember> &member, const platform::Error &error);

    // ---- TitleBarViewDelegate
    void fileListActionIsShow(bool show, TitleBarView *bar) override;
    void sourceLibraryIsShow(bool show, TitleBarView *bar) override;
    void panelLibraryIsShow(bool show, TitleBarView *bar) override;
    void propertyIsShow(bool show, TitleBarView *bar) override;
    void importAction(TitleBarView *bar) override;
    // ---- MainWindowViewDelegate
    void opendSourceLibrary(bool shown) override;
    void modifyProjectName() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void buildMenus();
    void openPanel();
    void saveFrame();
    std::shared_ptr<VideoDataManager> currentProject() const;
    // Saves the current project; false (after the alert) when it failed.
    bool saveCurrentProject();
    void exitApplication();

    Services m_services;
    TitleBarView *m_titleBarView = nullptr;
    MainWindowView *m_mainView = nullptr;
    bool m_exiting = false;
};
