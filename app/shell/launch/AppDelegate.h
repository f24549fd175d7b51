#pragma once
// The launch and the application's events. The launch configures the
// member service from the settings, keeps usage events in the log, makes
// the main window and shows it half a second later where it last was,
// listens for later launches, prepares the notice client and runs the
// notice base's own launch step. Afterwards it brings the window front on
// a reopen, opens projects and packages handed to it, saves when the window
// is minimised or the session ends, and turns opened notices into web
// pages. Main thread.

#include "app/notices/RemoteAppDelegate.h"
#include "app/shell/launch/SingleInstance.h"
#include "app/shell/mainwindow/MainWindowController.h"

#include <QtCore/QPointer>

class OVNotificationCenter;

class AppDelegate : public RemoteAppDelegate {
    Q_OBJECT
public:
    static constexpr int kShowDelayMilliseconds = 500;
    static constexpr QSize kDefaultWindowSize{1280, 800};
    // The deployment's registered defaults, in the resources folder.
    static const QString kDeploymentDefaultsFile; // "defaults.conf"

    // Works with the main window's services (the shared store and member
    // server when empty) and `notices` (the process-wide client when null).
    explicit AppDelegate(MainWindowServices services = {}, OVNotificationCenter *notices = nullptr,
                         QObject *parent = nullptr);
    ~AppDelegate() override;

    // Registers the values of the deployment's defaults file (resources
    // folder, "key=value" lines of an INI file) under the user's own.
    static void registerDeploymentDefaults();

    // The launch sequence; `arguments` are the launch's own (program name
    // excluded): a path among them is opened once the window exists.
    void launch(const QStringList &arguments);

    MainWindowController *windowCtrl() const { return m_windowCtrl; }
    SingleInstance *instance() const { return m_instance; }

    // ---- Application events
    void handle(const SingleInstance::Request &request);
    void applicationShouldHandleReopen();
    // A project folder (or its "quiblet.plist") the store lists becomes
    // current, a package is imported; the window comes front in any case.
    void openFile(const QString &path);
    // The window was minimised: the project is saved.
    void applicationWillHide();
    // The session ends or the application quits: a project with changes is
    // saved.
    void saveIfNeeded();

    // ---- Notices
    void customEvent(const QVariantMap &notice, int directType, int operateType) override;
    void openNotificationInfoWithParam(const QVariantMap &notice);
    // The member-info block: the member's profile merged with its token
    // record, handed to the notice client.
    void updateMemberInfo(OVNotificationCenter &client);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using RemoteAppDelegate::customEvent;
    void showWindow();

    MainWindowServices m_services;
    QPointer<MainWindowController> m_windowCtrl;
    SingleInstance *m_instance = nullptr;
};
