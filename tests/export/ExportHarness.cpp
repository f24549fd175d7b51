/*
 * Starts an export, records its completions and posted progress in public members, and turns the
 * event loop until a completion arrives or the wait times out.
 */
#include "tests/export/ExportHarness.h"

#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/support/MediaSamples.h"

namespace export_test {

ExportRun::ExportRun(std::shared_ptr<VideoDataManager> project)
    : m_exporter(std::make_unique<VideoExport>(std::move(project)))
{
    m_exporter->setCompleteHandler([this](bool ok, const platform::Error &failure) {
        ++completions;
        success = ok;
        error = failure;
    });
    // No sender is named, so another exporter posting under this name is recorded here too.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(VideoExport::kExportProgress),
        [this](const platform::Notification &notice) { progress.push_back(notice.object.toDouble()); });
}

ExportRun::~ExportRun()
{
    // The handler writes to progress through this, so it must not outlive the object.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool ExportRun::run(double begin, double end, qint32 format, QSizeF size, double fps, const QString &path)
{
    m_exporter->exportVideoWithStartTime(begin, end, format, size, fps, path);
    return waitForCompletion();
}

bool ExportRun::waitForCompletion(int timeoutMs)
{
    // A failed export ends the wait too; success tells them apart.
    return quiblet::test::MediaSamples::waitUntil([this] { return completions > 0; }, timeoutMs);
}

} // namespace export_test
