/*
 * Builds the main window, a title strip over the workspace, and passes calls between the two: the
 * strip's buttons open and close workspace panels, and the workspace reports back so that the
 * buttons show the true state. Closing and quitting share one path, closeAction(), whose confirmed
 * answer saves, stops the workspace and quits. At start the signed-in member's cloud items are
 * fetched and matched to the local projects. Alert answers and fetch results can come after the
 * window is gone, so their callbacks hold it in a QPointer.
 */
#include "app/shell/mainwindow/MainWindowController.h"

#include "app/library/stickers/StampManager.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/cloud/CloudProjectSyncStarter.h"
#include "app/shell/links/MemberWindowLink.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/shell/mainwindow/CloudVersionSync.h"
#include "app/shell/workspace/MainWindowView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

const QString MainWindowController::kFrameKey = QStringLiteral("MainWindowFrame");
const QString MainWindowController::kRemoveSourceNotification = QStringLiteral("removeSource");
const QString MainWindowController::kRotateNotification = QStringLiteral("RotateNotification");
const QString MainWindowController::kHelpPageKey = QStringLiteral("helpPageURL");

namespace {

// Alert answers are numbered by the order of the labels: in the exit question 1000 is Cancel and
// 1001 is Exit, in the cloud question 1000 is Yes. Swapping labels means swapping the constant
// tested.
constexpr int kFirstButton = 1000;
constexpr int kSecondButton = 1001;
// An upload needs a syncStatus() of 0 and is not started at a cloudStatus() of 3.
constexpr int kIdle = 0;
constexpr int kInCloud = 3;

} // namespace

MainWindowController::MainWindowController(Services services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    // What the caller left empty gets the application's own service, so the rest of the class uses
    // these members without a test.
    if (!m_services.store) m_services.store = &OVQuibletManager::defaultManager();
    if (!m_services.server) m_services.server = &OVServer::server();
    if (!m_services.quit) m_services.quit = [] { QApplication::quit(); };
    if (!m_services.openUrl) m_services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quiblet"));
    setAccessibleName(QStringLiteral("Quiblet"));
    setMinimumSize(kMinimumSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    // The title strip over the workspace.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBarView = new TitleBarView(central);
    m_titleBarView->setDelegate(this);
    // resizeEvent() uses the workspace untested, so it has to be made here in the constructor,
    // before the window gets its first size.
    m_mainView = new MainWindowView(central, m_services.store, m_services.engine);
    m_mainView->setTitleBarView(m_titleBarView);
    m_mainView->setDelegate(this);
    column->addWidget(m_titleBarView);
    // The stretch of 1 gives the extra height to the workspace.
    column->addWidget(m_mainView, 1);
    setCentralWidget(central);
    buildMenus();

    if (StampManager *stamps = StampManager::stampManager()) stamps->fetchStampSource();
    // With nobody signed in there is nothing to fetch, and the projects keep the synced versions
    // they have.
    if (const auto member = m_services.server->member()) {
        QPointer<MainWindowController> self(this);
        member->fetchCloudItemsWithComplention(
            [self](const std::shared_ptr<OVMember> &signedIn, const QVariantMap &, const platform::Error &error) {
                if (self) self->syncCloudVersions(signedIn, error);
            });
    }
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MainWindowView::kOpenSourcePanelNotification, [this](const platform::Notification &) { openPanel(); });
}

MainWindowController::~MainWindowController()
{
    // The observer added in the constructor holds a bare pointer to this window, so it must not
    // outlive it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<VideoDataManager> MainWindowController::currentProject() const
{
    // Asked of the store on each call, so it follows a change of project; null when none is open.
    return m_services.store->currentVideo();
}

void MainWindowController::closeEvent(QCloseEvent *event)
{
    // Closing asks first; the answer quits or keeps the window.
    if (m_exiting) {
        // Reached once exitApplication() has saved; asking again would hold up the quit.
        event->accept();
        return;
    }
    // The question is answered in a callback, so the event is refused first and the window stays
    // until then.
    event->ignore();
    closeAction();
}

void MainWindowController::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_mainView->windowWillResize();
    saveFrame();
}

void MainWindowController::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    saveFrame();
}

void MainWindowController::saveFrame()
{
    // Written at every move and resize, so the last place is stored however the run ends. The
    // launch gives these bytes to restoreGeometry().
    platform::UserDefaults::standard().setObject(kFrameKey, saveGeometry());
}

void MainWindowController::openPanel()
{
    m_titleBarView->panelBtn()->setIsSelected(true);
    // The panel and property buttons exclude each other, so opening the panel releases the other
    // one.
    if (m_titleBarView->propertyBtn()->isSelected()) m_titleBarView->propertyBtn()->setIsSelected(false);
}

// ---- Delegates

void MainWindowController::fileListActionIsShow(bool show, TitleBarView *)
{
    m_mainView->openFileListIsShow(show);
}

void MainWindowController::sourceLibraryIsShow(bool show, TitleBarView *)
{
    m_mainView->sourceLibraryIsShow(show);
}

void MainWindowController::panelLibraryIsShow(bool show, TitleBarView *)
{
    m_mainView->panelLibraryIsShow(show);
}

void MainWindowController::propertyIsShow(bool show, TitleBarView *)
{
    m_mainView->propertyIsShow(show);
}

void MainWindowController::importAction(TitleBarView *)
{
    m_mainView->importSource();
}

void MainWindowController::opendSourceLibrary(bool shown)
{
    m_titleBarView->libraryBtn()->setIsSelected(shown);
    // The file list button is released whether the library was shown or hidden.
    m_titleBarView->fileListBtn()->setIsSelected(false);
}

void MainWindowController::modifyProjectName()
{
    m_titleBarView->modifyProjectName();
}

// ---- Save and exit

bool MainWindowController::saveCurrentProject()
{
    const auto project = currentProject();
    // No project counts as saved, so that exitApplication() can go on without one.
    if (!project) return true;
    // Marked as changed first, so an explicit save is asked for even without edits.
    project->setNeedSave(true);
    if (project->save()) return true;
    WarnAlert::alertWithMessageText(tr("The project could not be saved."), tr("Ok"), QString(), QString(), QString(),
                                    this, [](int) {});
    return false;
}

void MainWindowController::saveDocument()
{
    // saveCurrentProject() returns true without a project, so without this test "Saved" would
    // appear with nothing written.
    if (!currentProject()) return;
    if (saveCurrentProject()) CustomAlertView::alertViewWithMessage(tr("Saved"), centralWidget());
}

void MainWindowController::closeAction()
{
    QPointer<MainWindowController> self(this);
    WarnAlert::alertWithMessageText(tr("Are you sure you want to Exit this app?"), tr("Cancel"), tr("Exit"), QString(),
                                    QString(), this, [self](int response) {
                                        // An answer other than Exit leaves everything as it was.
                                        if (self && response == kSecondButton) self->exitApplication();
                                    });
}

void MainWindowController::quitAction()
{
    closeAction();
}

void MainWindowController::exitApplication()
{
    // A save that failed keeps the application open with the edits.
    if (!saveCurrentProject()) return;
    // Stopped only after the save succeeded, because a failed one returns to a window that must
    // still work.
    m_mainView->stop();
    // Set before quit(), which can send close events: closeEvent() would otherwise refuse them and
    // ask again.
    m_exiting = true;
    m_services.quit();
}

// ---- The cloud

void MainWindowController::mainMenuOrvoCloudAction()
{
    // Signed out, the click only brings up the member window, if one is installed; the upload has
    // to be chosen again after signing in.
    if (!m_services.server->member()) {
        if (shell::MemberWindowLink *member = shell::MemberWindowLink::shared()) member->showMemberWindow();
        return;
    }
    QPointer<MainWindowController> self(this);
    WarnAlert::alertWithMessageText(tr("We are about to leave the editing mode. Are you sure?"), tr("Yes"),
                                    tr("Cancel"), QString(), QString(), this, [self](int response) {
                                        if (self && response == kFirstButton) self->uploadCurrentVideo();
                                    });
}

void MainWindowController::uploadCurrentVideo()
{
    const auto project = currentProject();
    // Tested after the answer, on the project current at that moment. Statuses 0 and 0 start an
    // upload; 0 and 3 do not, nor does a syncStatus() of 1.
    if (!project || project->syncStatus() != kIdle || project->cloudStatus() == kInCloud) return;
    CloudProjectSyncStarter::startUpload(project, [](bool, const platform::Error &) {});
}

void MainWindowController::syncCloudVersions(const std::shared_ptr<OVMember> &member, const platform::Error &error)
{
    // A failed fetch sets neither versions nor the flag below.
    if (!error.isNull() || !member) return;
    shell::window::applyCloudVersions(member->cloudItems(), m_services.server->config().bucketName(),
                                      m_services.server->settings().cloudPlatform, m_services.store->videoProjects());
    // Set after the versions are applied, so code that sees the flag finds them in place.
    GeneralModel::shared().setIsGetSyncCloudStatus(true);
}
