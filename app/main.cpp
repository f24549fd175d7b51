#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/cloud/views/FileListLink.h"
#include "app/export/windows/ExportWindowOpener.h"
#include "app/member/window/OrvoMemberWindowController.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/launch/AppDelegate.h"
#include "app/shell/launch/SingleInstance.h"
#include "platform/foundation/HeapTuning.h"
#include "platform/gpu/PixovaContext.h"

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
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvomobile.Quiblet"));
    // Closing the window asks first; only its Exit ends the editor.
    QApplication::setQuitOnLastWindowClosed(false);
    // A deployment's settings, under the user's own.
    AppDelegate::registerDeploymentDefaults();

    // One editor per user: a later launch hands its request to the first.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (SingleInstance::sendToRunning(SingleInstance::messageFor(arguments))) return 0;

    // The processing context (the offscreen surface, the context of work
    // that ends in no view, the texture limit) is made here on the main
    // thread, before any view, still or export asks for it: none of them
    // then makes it first from another thread or waits for this one.
    platform::gpu::PixovaContext::sharedImageProcessingContext();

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
    // The member window, made when first shown and deleted with the
    // application.
    MemberWindowDoor memberWindow;
    shell::MemberWindowLink::install(&memberWindow);
    // Export requests from anywhere open their window through the opener.
    ExportWindowOpener::shared();

    AppDelegate delegate;
    delegate.launch(arguments);
    return app.exec();
}
