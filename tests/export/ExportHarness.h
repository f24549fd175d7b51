#pragma once
// Runs one export to its end: the renderer with its completion and the
// "exportProgress" values it posts recorded, the event loop turned until
// the completion comes (or a time-out).

#include "app/export/VideoExport.h"
#include "platform/foundation/Error.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class VideoDataManager;

namespace export_test {

class ExportRun {
public:
    explicit ExportRun(std::shared_ptr<VideoDataManager> project);
    ~ExportRun();

    VideoExport &exporter() { return *m_exporter; }
    // Starts the export and waits for its completion; false on time-out.
    bool run(double begin, double end, qint32 format, QSizeF size, double fps, const QString &path);
    // Turns the event loop until the completion came; false on time-out.
    bool waitForCompletion(int timeoutMs = 120000);

    int completions = 0;
    bool success = false;
    platform::Error error;
    std::vector<double> progress;

private:
    std::unique_ptr<VideoExport> m_exporter;
};

} // namespace export_test
