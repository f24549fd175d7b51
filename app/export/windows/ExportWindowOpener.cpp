/*
 * Turns a request to export a project, made by direct call or by notification, into one settings
 * window on screen. The controller of the last window is held through a guarded pointer and used
 * again while both the project and its modification version match; otherwise it is dropped and a
 * new one made. The controller's completion handler clears that pointer and releases the
 * controller.
 */
#include "app/export/windows/ExportWindowOpener.h"

#include "app/export/windows/ExportSetWindowController.h"
#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

namespace {

// The program's main window: the visible main window, else none.
QWidget *programMainWindow()
{
    // Hidden main windows are passed over. With none visible the result is null, and centre then
    // uses the screen.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible()) return widget;
    return nullptr;
}

void centre(QWidget *window, QWidget *over)
{
    const QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // Works on either area: one at x 100 and 1000 wide puts a window 400 wide at 100 + 500 - 200 =
    // 400.
    window->move(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace

ExportWindowOpener &ExportWindowOpener::shared()
{
    platform::assertMainThread("ExportWindowOpener::shared");
    // Made once and held by a plain pointer, so its destructor does not run at exit, when the
    // application object may already be gone.
    static ExportWindowOpener *opener = new ExportWindowOpener;
    return *opener;
}

ExportWindowOpener::ExportWindowOpener()
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kExportProjectNotification, [this](const platform::Notification &note) {
            exportVideoWithData(note.object.value<std::shared_ptr<VideoDataManager>>());
        });
}

ExportWindowOpener::~ExportWindowOpener()
{
    // The observer's callback captures this object, so it must be removed before the object goes.
    // The controller has no parent, so it is deleted here as well.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    delete m_exportProjectWindow.data();
}

void ExportWindowOpener::exportVideoWithData(const std::shared_ptr<VideoDataManager> &project, QWidget *mainWindow)
{
    if (!project) return;
    if (ExportSetWindowController *kept = m_exportProjectWindow) {
        // Both must hold: the same project object, and the version noted when the window was given
        // it. An edit since then changes the version and calls for a new window.
        const bool fits = kept->videoData() == project && kept->projectVersion() == project->modifiedVersion();
        if (!fits) replace(kept);
    }
    if (!m_exportProjectWindow) {
        auto *controller = new ExportSetWindowController;
        m_exportProjectWindow = controller;
        // Each window forgets only itself: a replaced window closing later
        // leaves the newer one in place.
        controller->setCompleteHandler([this, controller](bool) {
            if (m_exportProjectWindow == controller) m_exportProjectWindow = nullptr;
            // The handler is called from inside the controller's own method, so deletion waits
            // until that call has returned.
            controller->deleteLater();
        });
    }
    ExportSetWindowController *controller = m_exportProjectWindow;
    controller->setVideoData(project);
    QWidget *window = controller->window();
    window->adjustSize();
    // A caller may pass any widget of the main window, as window() finds the top-level one around
    // it.
    centre(window, mainWindow ? mainWindow->window() : programMainWindow());
    window->show();
    window->raise();
    window->activateWindow();
}

void ExportWindowOpener::replace(ExportSetWindowController *controller)
{
    // Cleared before closing, so that exportVideoWithData finds no window kept and makes a new
    // one.
    m_exportProjectWindow = nullptr;
    // Closing runs the window's handler, which releases it later; it finds
    // no window kept, or later a newer one, and leaves that in place.
    controller->window()->close();
}
