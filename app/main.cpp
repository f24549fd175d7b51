#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/cloud/views/FileListLink.h"
#include "app/export/windows/ExportWindowOpener.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/window/MainWindowController.h"
#include "platform/foundation/HeapTuning.h"

#include <QtWidgets/QApplication>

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

    MainWindowController window;
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
