#include "app/export/FFmpegSourceMediaServices.h"
#include "platform/foundation/HeapTuning.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char *argv[])
{
    // The sketch canvases draw on Mesa's software rasteriser, which frees and
    // allocates its vertex stores on every draw: keep freed memory mapped.
    platform::retainFreedHeapForDrawing();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quiblet"));
    QApplication::setOrganizationName(QStringLiteral("Quiblet"));
    // The source kinds read their media through FFmpeg.
    FFmpegSourceMediaServices::install();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quiblet"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
