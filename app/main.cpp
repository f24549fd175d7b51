#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/cloud/views/FileListLink.h"
#include "app/export/windows/ExportWindowOpener.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/titlebar/TitleBarViewDelegate.h"
#include "app/shell/workspace/MainWindowView.h"
#include "platform/foundation/HeapTuning.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>

namespace {

// The title bar's panel toggles open and close the workspace's panels.
class TitleBarPanels : public TitleBarViewDelegate {
public:
    explicit TitleBarPanels(MainWindowView *workspace) : m_workspace(workspace) {}
    void fileListActionIsShow(bool show, TitleBarView *) override { m_workspace->openFileListIsShow(show); }
    void sourceLibraryIsShow(bool show, TitleBarView *) override { m_workspace->sourceLibraryIsShow(show); }
    void panelLibraryIsShow(bool show, TitleBarView *) override { m_workspace->panelLibraryIsShow(show); }
    void propertyIsShow(bool show, TitleBarView *) override { m_workspace->propertyIsShow(show); }

private:
    MainWindowView *m_workspace;
};

} // namespace

int main(int argc, char *argv[])
{
    // The sketch canvases draw on Mesa's software rasteriser, which frees and
    // allocates its vertex stores on every draw: keep freed memory mapped.
    platform::retainFreedHeapForDrawing();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quiblet"));
    QApplication::setOrganizationName(QStringLiteral("Quiblet"));
    // The usage counters keep launches per version.
    QApplication::setApplicationVersion(QStringLiteral(QUIBLET_VERSION));
    // The source kinds read their media through FFmpeg.
    FFmpegSourceMediaServices::install();

    // The editor state asks its questions of the project the store opens.
    OVQuibletManager &store = OVQuibletManager::defaultManager();
    const auto followOpenProject = [&store] {
        const OVQuibletManager::ProjectPtr project = store.currentVideo();
        GeneralModel::shared().setOpenProject(project ? project->projectContext() : nullptr);
    };
    QObject::connect(&store, &OVQuibletManager::currentVideoChanged, &GeneralModel::shared(), followOpenProject);
    followOpenProject();

    // The workspace reaches the project list through its link.
    FileListLink projectList;
    shell::ProjectListLink::install(&projectList);
    // Export requests from anywhere open their window through the opener.
    ExportWindowOpener::shared();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quiblet"));
    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleBar = new TitleBarView(central);
    auto *workspace = new MainWindowView(central);
    column->addWidget(titleBar);
    column->addWidget(workspace, 1);
    TitleBarPanels panels(workspace);
    titleBar->setDelegate(&panels);
    workspace->setTitleBarView(titleBar);
    window.setCentralWidget(central);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
