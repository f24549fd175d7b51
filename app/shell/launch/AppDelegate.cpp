/*
 * Carries the application from launch to exit: launch() sets up the services, makes the main
 * window and starts listening, and the later events act on that window and on the store's
 * projects. A request from another launch comes through the SingleInstance callback to handle(); a
 * path among this launch's own arguments ends in the same openFile(). Saving has two triggers:
 * minimising saves the current project in any case, the session's end only when it has changes.
 * The window does not exist before launch() and may be gone later, so the handlers that use it
 * test m_windowCtrl first.
 */
#include "app/shell/launch/AppDelegate.h"

#include "app/member/MemberSettings.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/notices/NoticeAddress.h"
#include "app/notices/OVNotificationCenter.h"
#include "app/notices/OVNotificationConfig.h"
#include "app/notices/RemoteNotification.h"
#include "app/shell/workspace/MainWindowView.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>

Q_LOGGING_CATEGORY(lcAnalytics, "quiblet.analytics")

const QString AppDelegate::kDeploymentDefaultsFile = QStringLiteral("defaults.conf");

namespace {

// openFile() takes a file of this name to mean the folder around it.
const QString kProjectFileName = QStringLiteral("quiblet.plist");
const QString kBundleIdentifierKey = QStringLiteral("bundleIdentifier");

// Usage events stay on this computer: one log line each.
void installLocalTrackers()
{
    // Two callbacks, since an event carries either a free value or a duration. The value is logged
    // through toString(), so one with no text form leaves an empty field.
    GeneralModel::setTrackers(
        [](const QString &category, const QString &action, const QString &label, const QVariant &value) {
            qCInfo(lcAnalytics).noquote() << category << action << label << value.toString();
        },
        [](const QString &category, const QString &action, const QString &label, qint64 time) {
            qCInfo(lcAnalytics).noquote() << category << action << label << time;
        });
}

QString canonical(const QString &path)
{
    // canonicalFilePath() resolves links, so a link and its target compare equal, but it is empty
    // for a path that does not exist. The fallback still evens out the spelling: a missing
    // "/a/b/../c" becomes "/a/c".
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

} // namespace

AppDelegate::AppDelegate(MainWindowServices services, OVNotificationCenter *notices, QObject *parent)
    : RemoteAppDelegate(notices, parent), m_services(std::move(services))
{
    // The other methods use store and server without a test, so both are filled in here.
    if (!m_services.store) m_services.store = &OVQuibletManager::defaultManager();
    if (!m_services.server) m_services.server = &OVServer::server();
    m_instance = new SingleInstance([this](const SingleInstance::Request &request) { handle(request); }, this);
}

AppDelegate::~AppDelegate()
{
    // The window was made without a parent, so it is deleted here. The QPointer is null if it went
    // earlier, and deleting null does nothing.
    delete m_windowCtrl;
}

void AppDelegate::registerDeploymentDefaults()
{
    // A deployment without the file is normal and registers nothing. A bundle identifier kept in
    // it is found by launch() only if this ran before.
    const QString file = platform::StandardFolders::resourcePath(kDeploymentDefaultsFile);
    if (!QFileInfo(file).isFile()) return;
    const QSettings deployment(file, QSettings::IniFormat);
    auto &defaults = platform::UserDefaults::standard();
    // allKeys() names a key inside an INI section "section/key", and it is registered under that
    // whole name.
    for (const QString &key : deployment.allKeys()) defaults.registerDefault(key, deployment.value(key));
}

void AppDelegate::launch(const QStringList &arguments)
{
    // 1. The member service's configuration.
    const MemberSettings settings = MemberSettings::current();
    // This comes before the window is made, because the window's constructor already asks the
    // server for its member and starts a cloud fetch.
    m_services.server->setConfig(OVServerConfig::configWithAppClientID(
        settings.clientID, settings.clientSecret, settings.facebookID, settings.appID, settings.bucketName));
    // 2. Usage events into the log.
    installLocalTrackers();
    // 3. The main window, shown 0.5 s later.
    m_windowCtrl = new MainWindowController(m_services);
    // Minimising is noticed through this filter; see eventFilter().
    m_windowCtrl->installEventFilter(this);
    QTimer::singleShot(kShowDelayMilliseconds, this, &AppDelegate::showWindow);
    // 4. Later launches hand their requests over.
    m_instance->listen();
    // 5. The notice client.
    OVNotificationCenter &notices = client();
    notices.setIsTestModel(false);
    notices.setConfig(OVNotificationConfig::configWithappBundleID(
        platform::UserDefaults::standard().stringForKey(kBundleIdentifierKey)));
    notices.setUpdateMemberInfoBlock([this](OVNotificationCenter &center) { updateMemberInfo(center); });
    // updateMemberInfo() returns without touching the client when nobody is signed in, so the
    // signed-out case hands over an empty record here.
    if (m_services.server->member()) updateMemberInfo(notices);
    else notices.setMemberInfo({});
    notices.autoRegisterRemoteNotification();
    // 6. The notice base's own launch step.
    applicationDidFinishLaunching({});

    // The session's end saves what the exit prompt would have.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Both signals can come in one run. saveIfNeeded() asks isNeedSave() each time, so a
        // project without changes is not written for the second one.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { saveIfNeeded(); });
        connect(gui, &QCoreApplication::aboutToQuit, this, &AppDelegate::saveIfNeeded);
    }
    // The own arguments go through the same two functions as a later launch's, so options are
    // skipped and a relative path becomes absolute. Without a path the message is "reopen", which
    // needs no action here because the timer shows the window.
    const QByteArray own = SingleInstance::messageFor(arguments);
    if (const auto request = SingleInstance::parse(own); request && request->kind == SingleInstance::Request::Open)
        openFile(request->path);
}

void AppDelegate::showWindow()
{
    // The window may have been deleted during the half second.
    if (!m_windowCtrl) return;
    const QByteArray frame = platform::UserDefaults::standard().objectForKey(MainWindowController::kFrameKey).toByteArray();
    // Nothing stored, or bytes restoreGeometry() refuses, leads to the default size in the middle
    // of the primary screen.
    if (frame.isEmpty() || !m_windowCtrl->restoreGeometry(frame)) {
        m_windowCtrl->resize(kDefaultWindowSize);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect place(QPoint(), kDefaultWindowSize);
            // The available area leaves out task bars. With 1920x1040 available at (0, 0), a
            // 1280x800 window gets its top left corner at (320, 120).
            place.moveCenter(screen->availableGeometry().center());
            m_windowCtrl->move(place.topLeft());
        }
    }
    m_windowCtrl->show();
    m_windowCtrl->raise();
    m_windowCtrl->activateWindow();
}

void AppDelegate::handle(const SingleInstance::Request &request)
{
    if (request.kind == SingleInstance::Request::Open) openFile(request.path);
    else applicationShouldHandleReopen();
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (!m_windowCtrl) return;
    // show() alone would leave a minimised window minimised.
    if (m_windowCtrl->isMinimized()) m_windowCtrl->showNormal();
    m_windowCtrl->show();
    m_windowCtrl->raise();
    m_windowCtrl->activateWindow();
}

void AppDelegate::openFile(const QString &path)
{
    QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // The suffix was lowered, so "Trip.QBP" counts as a package too. The file must exist; a
    // missing package falls through to the project search.
    if (info.isFile() && (suffix == QStringLiteral("qbp") || suffix == QStringLiteral("zip"))) {
        if (m_windowCtrl) m_windowCtrl->mainView()->importPackages({info.absoluteFilePath()});
    } else {
        // "/p/Trip/quiblet.plist" is looked up as "/p/Trip"; other paths are compared as they are.
        // When no listed project matches, the current one stays.
        const QString folder = info.isFile() && info.fileName() == kProjectFileName ? info.absolutePath() : path;
        const QString wanted = canonical(folder);
        for (const auto &project : m_services.store->videoProjects()) {
            if (project && canonical(project->projectPath()) == wanted) {
                m_services.store->setCurrentVideo(project);
                break;
            }
        }
    }
    applicationShouldHandleReopen();
}

void AppDelegate::applicationWillHide()
{
    if (const auto project = m_services.store->currentVideo()) {
        // Marked first, without asking isNeedSave(), so that minimising saves even an unchanged
        // project.
        project->setNeedSave(true);
        project->save();
    }
}

void AppDelegate::saveIfNeeded()
{
    if (const auto project = m_services.store->currentVideo(); project && project->isNeedSave()) project->save();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The event arrives after the state has changed, so isMinimized() tells the new state, and a
    // restore does not save. The event is then passed on to the base, not consumed here.
    if (watched == m_windowCtrl && event->type() == QEvent::WindowStateChange && m_windowCtrl->isMinimized())
        applicationWillHide();
    return RemoteAppDelegate::eventFilter(watched, event);
}

void AppDelegate::customEvent(const QVariantMap &notice, int, int)
{
    openNotificationInfoWithParam(notice);
}

void AppDelegate::openNotificationInfoWithParam(const QVariantMap &notice)
{
    const QString action = RemoteNotification::remoteAction(notice);
    const QString parameter = RemoteNotification::remoteParameter(notice);
    if (action == QStringLiteral("openurl")) {
        // Web pages only, never a file or a program.
        NoticeAddress::open(parameter);
    } else if (action == QStringLiteral("openappstore")) {
        // Runs on the next turn of the event loop, after the notice's handler has returned; the
        // parameter is therefore captured by value.
        QTimer::singleShot(0, this, [this, parameter] { openAppInItunsStoreWithAppID(parameter); });
    } else if (action == QStringLiteral("rateus")) {
        openPageSetting(kRatePageKey);
    }
}

void AppDelegate::updateMemberInfo(OVNotificationCenter &client)
{
    const std::shared_ptr<OVMember> member = m_services.server->member();
    if (!member) return;
    // A new record for every run, filled by the two fetches in turn.
    auto merged = std::make_shared<QVariantMap>();
    QPointer<OVNotificationCenter> center(&client);
    // The token fetch starts inside the first answer, so the client gets one complete record. The
    // callbacks hold the member alive, while the client is only watched and may be gone by then.
    member->fetchMemberInfoWithHander([member, merged, center](const std::shared_ptr<OVMember> &, const QVariantMap &,
                                                                  const platform::Error &) {
        merged->insert(member->memberInfo());
        member->fetchTokenInfoWithHander([member, merged, center](const std::shared_ptr<OVMember> &, const QVariantMap &,
                                                                   const platform::Error &) {
            // insert() replaces equal keys, so the token record wins: {id: 1, name: A} and {id: 2,
            // token: T} give {id: 2, name: A, token: T}.
            merged->insert(member->tokenInfo());
            if (center) center->setMemberInfo(*merged);
        });
    });
}
