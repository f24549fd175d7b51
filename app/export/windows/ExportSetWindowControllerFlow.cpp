// The export flow behind Export: the choices read into one record, the
// render with its progress window (skipped when the last export had the
// same record and its file is still there), the usage events, the share to
// the chosen site and the result panel over the main window.

#include "app/export/windows/ExportSetWindowController.h"

#include "app/export/share/ShareAdaptor.h"
#include "app/export/share/ShareAdaptorFactory.h"
#include "app/export/windows/ExportChoices.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <cmath>

using namespace exportwindows;

namespace {

// How long a reused movie waits, after the settings window closes, before its share starts. A
// fresh render does not use it.
constexpr int kShareDelayMilliseconds = 300;
constexpr int kPanelRightMargin = 20;
constexpr int kPanelTopMargin = 10;
// The settings key holding the link shown after a Facebook upload; for that site the link is read
// from here, not from the upload's reply.
const QString kFacebookHomePageKey = QStringLiteral("FacebookHomePageURL");

void exportEvent(const QString &label)
{
    GeneralModel::trackEventWithCategory(QStringLiteral("Export"), QStringLiteral("Success"), label);
}

// Maps a destination number to its usage label. Only 1 to 6 have one; 0, the local file, and other
// numbers give an empty string.
QString successLabel(int destination)
{
    switch (destination) {
    case 1: return QStringLiteral("Export_Success_Tuvelia_gav3");
    case 2: return QStringLiteral("Export_Success_Youtueb_gav3");
    case 3: return QStringLiteral("Export_Success_Vimeo_gav3");
    case 4: return QStringLiteral("Export_Success_Youku_gav3");
    case 5: return QStringLiteral("Export_Success_Facebook_gav3");
    case 6: return QStringLiteral("Export_Success_IQIYI_gav3");
    default: return {};
    }
}

// The content of the key window, where the result panel goes.
QWidget *resultHost()
{
    QWidget *window = QApplication::activeWindow();
    // With no active window, or with a dialog active, the fallback window is taken, as a panel
    // placed in a dialog would go away with it. The result can still be null, so the caller checks
    // it.
    if (!window || qobject_cast<QDialog *>(window)) window = WarnAlert::fallbackWindow();
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget()) return main->centralWidget();
    return window;
}

// Keeps the catch-all button over its host as the host resizes.
class FollowHost : public QObject {
public:
    // Being a child of the follower, the filter is destroyed with it, and Qt then stops sending it
    // the host's events.
    FollowHost(QWidget *host, QWidget *follower) : QObject(follower), m_follower(follower) { host->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the host alone, so the cast holds. The host's rectangle
        // already has the new size when the resize event arrives.
        if (event->type() == QEvent::Resize) m_follower->setGeometry(static_cast<QWidget *>(watched)->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_follower;
};

} // namespace

// Names a destination, or gives an empty string outside 0 to 6. shareFinishedIsSuccess turns the
// name back into a number by comparing text, so the names must stay distinct.
QString ExportSetWindowController::platformName(int destination)
{
    static const char *names[] = {"Local", "Tuvelia", "Youtube", "Vimeo", "YouKu", "Facebook", "IQIYI"};
    return destination >= 0 && destination <= 6 ? QString::fromLatin1(names[destination]) : QString();
}

QString ExportSetWindowController::shapeLabel(const QSizeF &size)
{
    // Written as a negation so that NaN is refused along with zero and negative heights, before
    // the division.
    if (!(size.height() > 0)) return {};
    const float ratio = float(size.width() / size.height());
    const std::pair<float, const char *> shapes[] = {{0.75f, "Export_Success_0.75:1_gav3"},
                                                     {1.0f, "Export_Success_1:1_gav3"},
                                                     {4.0f / 3.0f, "Export_Success_4:3_gav3"},
                                                     {0.5625f, "Export_Success_9:16_gav3"},
                                                     {16.0f / 9.0f, "Export_Success_16:9_gav3"}};
    // The first shape within 0.1 wins, so the order of the table matters: 655 by 1000 gives 0.655,
    // which is within 0.1 of both 0.75 and 0.5625, and takes the 0.75:1 label. 1920 by 1080 gives
    // 1.778 and takes 16:9, while a 2:1 picture matches no shape and gets no label.
    for (const auto &[shape, label] : shapes)
        if (std::fabs(ratio - shape) < 0.1f) return QString::fromLatin1(label);
    return {};
}

// Checks the choices, then either reuses the last movie or starts a render and returns. The rest
// happens in callbacks: renderDidFinish when the render ends, and the progress window's handler
// when it is cancelled or closed.
void ExportSetWindowController::runExportFlow()
{
    // Without a path there is nothing to write to, so the user is asked for one and this run ends.
    if (m_saveFilePath.isEmpty()) {
        nameMoreAction();
        return;
    }
    // A span that ends at or before its start exports nothing.
    if (m_endTotalTotalTime <= m_startTotalTime) {
        WarnAlert::alertWithMessageText(tr("Please define the video sequence that you want to export."), tr("OK"),
                                        QString(), QString(), QString(), m_window.get(), [](int) {});
        return;
    }
    // The request is for the folder, not the movie: /Movies/trip asks for /Movies. The callback is
    // empty because no later step hangs on it.
    platform::FolderAccess::shared().requestAccess(QFileInfo(m_saveFilePath).absolutePath(), this, [] {});
    // A format text that is not in the list gives -1, which the maximum turns into 0, the first
    // format.
    const qsizetype formatIndex = std::max<qsizetype>(0, formatTitles().indexOf(m_formatTF->text()));
    const QStringList titles = projectTitleWithIdentifier(kResolutionIdentifier);
    const qsizetype resolutionIndex = titles.indexOf(m_resolutionTF->text());
    // The titles and m_exportSizeArray are parallel lists, so one index serves both. An unknown
    // title gives a default QSizeF, whose sides are -1, and the check below stops the export.
    const QSizeF size = resolutionIndex >= 0 ? platform::sizeFromString(m_exportSizeArray.value(resolutionIndex)) : QSizeF();
    if (!(size.width() > 0 && size.height() > 0)) {
        WarnAlert::alertWithMessageText(tr("Please choose a resolution."), tr("OK"), QString(), QString(), QString(),
                                        m_window.get(), [](int) {});
        return;
    }
    const QString extension = extensionForFormat(formatTitles().value(formatIndex));
    // The saved path carries no extension: /Movies/trip with the extension mp4 becomes
    // /Movies/trip.mp4. This full name is what the reuse check looks for and what is uploaded.
    m_exportPath = m_saveFilePath + QLatin1Char('.') + extension;
    const float fps = m_frameRateTF->text().toFloat();
    const int wholeRate = m_frameRateTF->text().toInt();
    // Start and end are stored multiplied by the frame rate: 2 and 10 at 25 give 50 and 250. The
    // destination is left out on purpose of the comparison, so choosing another site with all else
    // equal shares the same movie without a new render.
    const QVariantMap record{{QStringLiteral("start"), m_startTotalTime * double(fps)},
                             {QStringLiteral("end"), m_endTotalTotalTime * double(fps)},
                             {QStringLiteral("formatIndex"), qulonglong(formatIndex)},
                             {QStringLiteral("resolution"), qulonglong(resolutionIndex)},
                             {QStringLiteral("frameRate"), wholeRate},
                             {QStringLiteral("exportFile"), m_saveFilePath}};
    // The same choices share the movie already made, while it is there.
    if (record == m_exportParameter && QFileInfo(m_exportPath).isFile()) {
        m_window->close();
        // The timer is tied to this controller, so the share is dropped if the controller is
        // destroyed during the wait. This path skips renderDidFinish, so the render's usage events
        // are not sent again.
        QTimer::singleShot(kShareDelayMilliseconds, this, &ExportSetWindowController::shareToPlatform);
        return;
    }

    // The destructor of the old progress window drops its handler first, so deleting it here does
    // not report a close or a cancel for the earlier render.
    delete m_renderingWC.data();
    auto *progress = new RenderingWC(this);
    m_renderingWC = progress;
    progress->setProjectName(m_projectName);
    progress->setFormat(extension);
    progress->setExportPath(m_saveFilePath);
    progress->setExportSize(size);
    progress->setFrameRate(m_frameRateTF->text());
    progress->setDuration(m_durationTF->text());
    // This must follow setFormat and setExportPath, because the text for a local export is put
    // together from both at the moment of this call.
    progress->setExportType(m_exportType);
    // The handler keeps its own share of the project, so the raw pointer it passes on stays valid
    // even if the controller has gone.
    const std::shared_ptr<VideoDataManager> project = m_project;
    QPointer<ExportSetWindowController> self(this);
    progress->setCompleteHandler([self, project](bool finished) {
        GeneralModel::shared().removeProcessProject(project.get());
        // True means only that the window closed, and it does not stop the render. After Cancel
        // the handler runs with false, and the close it makes below brings it back here with true,
        // where it stops.
        if (!self || finished) return;
        // Cancelled: the next Export renders again.
        self->m_exportParameter.clear();
        if (self->m_videoExport) self->m_videoExport->cancelExport();
        if (self->m_renderingWC) self->m_renderingWC->close();
    });
    if (QWidget *shown = progress->window()) {
        shown->adjustSize();
        const QRect over = m_window->frameGeometry();
        shown->move(over.x() + over.width() / 2 - shown->width() / 2, over.y() + over.height() / 2 - shown->height() / 2);
        shown->show();
        shown->raise();
    }
    // Stored before the render starts, so that a failure reported during the start clears it
    // instead of being overwritten by it.
    m_exportParameter = record;
    delete m_videoExport.data();
    m_videoExport = new VideoExport(project, this);
    m_videoExport->setCompleteHandler([self](bool success, const platform::Error &) {
        if (self) self->renderDidFinish(success);
    });
    // Paired with removeProcessProject, which is called both when the render ends and when the
    // progress window closes or is cancelled.
    GeneralModel::shared().addProcessProject(project.get());
    // The exporter gets the same products as the record and the path without its extension. The
    // file it writes must be the one m_exportPath names, since the share and the reuse check rely
    // on that name.
    m_videoExport->exportVideoWithStartTime(m_startTotalTime * double(fps), m_endTotalTotalTime * double(fps),
                                            qint32(formatIndex), size, double(wholeRate), m_saveFilePath);
    // Only the window closes. The controller lives on and, as parent, owns the progress window's
    // controller and the exporter.
    m_window->close();
}

void ExportSetWindowController::renderDidFinish(bool success)
{
    GeneralModel::shared().removeProcessProject(m_project.get());
    // Closing runs the progress handler with true, so the finished render is not taken for a
    // cancelled one.
    if (m_renderingWC) m_renderingWC->close();
    if (!success) {
        // Nothing was made: the next Export renders again.
        m_exportParameter.clear();
        shareFinishedIsSuccess(false, platformName(m_exportType), QUrl());
        return;
    }
    // The shape comes from the project's own size, not from the chosen resolution. With no
    // project, or no matching shape, only the general event below is sent.
    if (const QString shape = shapeLabel(m_project ? m_project->videoSize() : QSizeF()); !shape.isEmpty())
        exportEvent(shape);
    exportEvent(QStringLiteral("Export_Success_ExportVideo_gav3"));
    // A local export is done once the file exists, so its result is shown at once with a link to
    // the file. For a site the result waits until the upload reports back.
    if (m_exportType == 0) shareFinishedIsSuccess(true, platformName(0), QUrl::fromLocalFile(m_exportPath));
    else shareToPlatform();
}

void ExportSetWindowController::showExportWindowAgain()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Uploads the movie at m_exportPath to the chosen site, after a sign-in where the site needs one,
// and ends in shareFinishedIsSuccess.
void ExportSetWindowController::shareToPlatform()
{
    const int destination = m_exportType;
    if (destination < 1 || destination > 6) return;
    // Destination 1 needs a logged-in member. The record is kept, so an Export after logging in
    // finds the movie and does not render it again.
    if (destination == 1 && !OVServer::server().member()) {
        WarnAlert::alertWithMessageText(tr("Please log in with your Orvo ID and try again."), tr("OK"), QString(),
                                        QString(), QString(), nullptr, [](int) {});
        return;
    }
    const std::shared_ptr<ShareAdaptor> adaptor = ShareAdaptorFactory::make(destination);
    if (!adaptor) return;
    // The controller holds the adaptor for as long as its callbacks are pending. The upload step
    // below has only a weak reference, so an adaptor that stores the step does not keep itself
    // alive.
    m_adaptor = adaptor;
    const QString path = m_exportPath;
    // The title is the file name less its last extension: trip.final.mp4 gives "trip.final".
    const QString title = QFileInfo(m_exportPath).completeBaseName();
    const QString description = QStringLiteral("Quiblet Video");
    QPointer<ExportSetWindowController> self(this);
    const std::weak_ptr<ShareAdaptor> weak = adaptor;
    auto upload = [self, weak, destination, path, title, description] {
        const std::shared_ptr<ShareAdaptor> held = weak.lock();
        if (!self || !held) return;
        held->upload(path, title, description, [](float) {},
                     [self, destination](bool success, const QVariantMap &info) {
                         if (!self) return;
                         QUrl link;
                         // Destination 5 takes its link from the settings, 6 has none, and the
                         // others read it from the upload's reply. A missing link leaves an empty
                         // URL, which the result panel is not given.
                         if (destination == 5)
                             link = QUrl(platform::UserDefaults::standard().stringForKey(kFacebookHomePageKey));
                         else if (destination != 6)
                             link = QUrl(info.value(ShareAdaptor::kLinkKey).toString());
                         self->shareFinishedIsSuccess(success, platformName(destination), link);
                         // The adaptor is still inside this call: let it go after.
                         QTimer::singleShot(0, self, [self] {
                             if (self) self->m_adaptor.reset();
                         });
                     });
    };
    // These three sign in first and upload only when that succeeds; 1, 4 and 6 upload straight
    // away.
    if (destination == 2 || destination == 3 || destination == 5) {
        adaptor->signIn([self, upload](bool signedIn) {
            if (!self) return;
            if (!signedIn) {
                // The adaptor is still running this callback, so its release waits for the next
                // turn of the event loop.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->m_adaptor.reset();
                });
                // A refused sign-in is not shown as a failed share. The choices come back instead,
                // and the movie's record stays for another try.
                self->showExportWindowAgain();
                return;
            }
            upload();
        });
        return;
    }
    upload();
}

void ExportSetWindowController::shareFinishedIsSuccess(bool success, const QString &platformText, const QUrl &url)
{
    if (success) {
        // Finds the number again from the name. "Local" matches none of the six, so a local export
        // sends no site event.
        for (int destination = 1; destination <= 6; ++destination)
            if (platformName(destination) == platformText) exportEvent(successLabel(destination));
    }
    QVariantMap info{{QStringLiteral("isSuccess"), success}, {QStringLiteral("platform"), platformText}};
    if (url.isValid() && !url.isEmpty()) info.insert(QStringLiteral("url"), url);
    // While a result is on show it stays and a second one is not stacked on it; the usage events
    // above have been sent all the same.
    if (m_sharedView) return;
    QWidget *host = resultHost();
    if (!host) return;
    // An invisible button over the whole host: a click anywhere beside the panel ends the flow. It
    // is raised first and the panel after it, so the panel's own controls stay within reach.
    auto *catchAll = new QPushButton(QStringLiteral(" "), host);
    catchAll->setObjectName(QStringLiteral("shareResultCatchAll"));
    catchAll->setFlat(true);
    catchAll->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    catchAll->setGeometry(host->rect());
    new FollowHost(host, catchAll);
    connect(catchAll, &QPushButton::clicked, this, &ExportSetWindowController::closeAction);
    catchAll->show();
    catchAll->raise();
    m_catchAll = catchAll;

    auto *panel = new ShareFinishedView(host);
    panel->setInfo(info);
    QPointer<ExportSetWindowController> self(this);
    // Continuing takes the panel away without calling flowDidComplete, so the flow is not over and
    // the opener keeps this controller for another export.
    panel->setContinueHandler([self] {
        if (!self) return;
        self->removeResult();
        self->showExportWindowAgain();
    });
    panel->adjustSize();
    // Sets the panel at the top right: in a host 1000 wide, a panel 300 wide goes to x 680, y 10.
    // It needs the size that adjustSize has just given.
    panel->move(host->width() - panel->width() - kPanelRightMargin, kPanelTopMargin);
    panel->show();
    panel->raise();
    m_sharedView = panel;
}

void ExportSetWindowController::removeResult()
{
    // This can run inside a click or the panel's own handler, so both widgets are deleted later.
    // The pointers are cleared at once, because a panel still waiting for deletion would otherwise
    // keep the next result from being shown.
    if (m_sharedView) m_sharedView->deleteLater();
    if (m_catchAll) m_catchAll->deleteLater();
    m_sharedView = nullptr;
    m_catchAll = nullptr;
}

void ExportSetWindowController::closeAction()
{
    // The panel and button belong to the host window, not to this controller, so they must go
    // first: completing the flow lets the opener release the controller, and they would stay
    // behind.
    removeResult();
    flowDidComplete();
}
