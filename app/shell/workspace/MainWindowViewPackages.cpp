// The workspace's project packages: importing packages chosen in the open
// panel (or handed over by a second launch), and exporting the current
// project as one, through a save panel and a progress window whose Cancel
// stops the packing and leaves whatever the chosen path held before.

#include "app/shell/workspace/MainWindowView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectPackage.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QProgressDialog>

namespace {

// The job reports progress as a fraction while the dialog counts whole steps, so 0.4567 becomes
// step 456. The same constant sets the dialog's maximum and scales the value, which keeps the two
// in line.
constexpr int kProgressSteps = 1000;

} // namespace

void MainWindowView::importVideoProject()
{
    importPackages(m_fileChooser(window(), tr("Import Project"), {QStringLiteral("qbp"), QStringLiteral("zip")}));
}

// One bad package does not stop the others: each path is tried, refusals are collected and a later
// success replaces an earlier one. With three files of which the second is refused, the third
// becomes the current project and a single alert names the second.
void MainWindowView::importPackages(const QStringList &files)
{
    if (files.isEmpty()) return;
    std::shared_ptr<VideoDataManager> imported;
    QStringList refused;
    for (const QString &path : files) {
        platform::Error error;
        if (const auto project = m_store.importDocumentFromZipPath(path, &error))
            imported = project;
        else
            refused << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.message());
    }
    // Posted once for the whole batch, also when every package was refused, and ahead of the
    // switch to the imported project.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("importDocumentFinished"));
    if (imported) m_store.setCurrentVideo(imported);
    if (!refused.isEmpty())
        WarnAlert::alertWithMessageText(tr("These projects cannot be imported:"), tr("Ok"), QString(), QString(),
                                        refused.join(QLatin1Char('\n')), window(), [](int) {});
}

// Only asks for a path; the packing starts in exportPackageTo once the panel reports a file.
void MainWindowView::exportVideoProject()
{
    const auto project = m_store.currentVideo();
    if (!project || (m_packageJob && !m_packageJob->isFinished())) return;
    auto *panel = new QFileDialog(window(), tr("Export Project"));
    panel->setObjectName(QStringLiteral("packageSavePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(tr("Quiblet Project (*.qbp)"));
    panel->setDefaultSuffix(QStringLiteral("qbp"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    panel->selectFile(project->projectName() + QStringLiteral(".qbp"));
    // Passing this as the context object drops the connection if the workspace is destroyed while
    // the panel is open.
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &path) { exportPackageTo(path); });
    panel->open();
}

// Returns the running job, or null when there is no project, no path or an export still under way.
// The checks of exportVideoProject are made again because its panel does not block, so the project
// or the job may have changed before a file was picked.
std::shared_ptr<platform::FileJob> MainWindowView::exportPackageTo(const QString &path)
{
    const auto project = m_store.currentVideo();
    if (!project || path.isEmpty() || (m_packageJob && !m_packageJob->isFinished())) return nullptr;
    auto *progress = new QProgressDialog(tr("Exporting “%1”…").arg(project->projectName()), tr("Cancel"), 0,
                                         kProgressSteps, window());
    progress->setObjectName(QStringLiteral("packageProgress"));
    progress->setWindowTitle(tr("Export Project"));
    progress->setAccessibleName(tr("Exporting Project"));
    progress->setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, reaching the last step does not hide the dialog; it
    // stays until the job's completion callback closes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close and the workspace may go before the job ends, so the
    // callback holds guarded pointers that turn null instead of dangling.
    QPointer<QProgressDialog> shown(progress);
    QPointer<MainWindowView> self(this);
    m_packageJob = ProjectPackage::startExport(
        *project, path, this, [self, shown](const QString &, const platform::Error &error) {
            if (shown) shown->close();
            // A cancelled export ends quietly, like a successful one; other errors raise the
            // alert.
            if (!self || error.isNull() || error.kind() == platform::Error::Kind::Cancelled) return;
            WarnAlert::alertWithMessageText(tr("The project cannot be exported:"), tr("Ok"), QString(), QString(),
                                            error.message(), self->window(), [](int) {});
        });
    // The cancel handler holds the job weakly, so the connection does not keep a finished job
    // alive.
    const std::weak_ptr<platform::FileJob> job = m_packageJob;
    // The dialog is the context object here, so Qt drops the connection along with it and the
    // captured raw pointer is not used afterwards.
    connect(m_packageJob.get(), &platform::FileJob::progressChanged, progress, [progress](double value) {
        progress->setValue(int(value * kProgressSteps));
    });
    connect(progress, &QProgressDialog::canceled, this, [job] {
        if (const auto running = job.lock()) running->cancel();
    });
    progress->show();
    return m_packageJob;
}
