#pragma once
// The one way into the export window. The title bar's Export button, the
// project list's Export (through "exportProjectNotification", which only
// the opener observes) and the workspace's Share all come here, so one
// request opens one window.
//
// The window last shown is kept and shown again while it is for the same
// project and the project has not changed since (same modification
// version); otherwise it is closed and a new one opens, centred on the main
// window. Main thread only.

#include "app/export/windows/ExportSetWindowController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QWidget;
class VideoDataManager;

class ExportWindowOpener : public QObject {
    Q_OBJECT

public:
    // The opener of the program, made (and observing) on first use.
    static ExportWindowOpener &shared();

    ExportWindowOpener();
    ~ExportWindowOpener() override;

    // Shows the export window for `project`, centred on `mainWindow` (the
    // program's main window when null) and in front. A null project
    // opens nothing.
    void exportVideoWithData(const std::shared_ptr<VideoDataManager> &project, QWidget *mainWindow = nullptr);

    // The window last shown, until it closes or is replaced.
    ExportSetWindowController *exportProjectWindow() const { return m_exportProjectWindow; }

private:
    // Closes the kept window and forgets it.
    void replace(ExportSetWindowController *controller);

    QPointer<ExportSetWindowController> m_exportProjectWindow;
};
