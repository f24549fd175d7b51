/*
 * Shows one cloud project as a tile and runs its download and delete actions. setRepresentedObject
 * binds a record to a project object, and from then on the project's sync notifications drive
 * updateSyncStatus, which picks between the status line and the progress line. The tile is also
 * the delegate of its details popup, so the popup's buttons and the tile's own buttons end in the
 * same actions. Downloads and deletions can outlast the tile: their completion handlers hold the
 * project itself and reach the tile only through a guarded pointer.
 */
#include "app/cloud/views/CloudFileItem.h"

#include "app/cloud/CloudCoverFetches.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudPlaceholders.h"
#include "app/cloud/CloudProjectBinding.h"
#include "app/cloud/CloudProjectSyncStarter.h"
#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/cloud/ProjectCover.h"
#include "app/cloud/views/CloudFileItemBGView.h"
#include "app/cloud/views/CloudViewParts.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// Posted with the deleted record as its object, and only after the server has confirmed the
// deletion.
const QString CloudFileItem::kDeleteCloudProjectNotification = QStringLiteral("deleteCloudProject");
// Posted when the download of a project that had cloud status 2 ends, whether it succeeded or not.
const QString CloudFileItem::kImportDocumentFinishedNotification = QStringLiteral("importDocumentFinished");

namespace {

constexpr int kInset = CloudFileItemBGView::kBorderWidth + 2;
constexpr int kCoverHeight = 108;
constexpr int kButtonSide = 24;
const QColor kSecondaryText(170, 170, 170);

StatusButton *makeButton(QWidget *parent, const QString &name, const QString &image, const QString &title)
{
    auto *button = new StatusButton(parent);
    button->setObjectName(name);
    button->setNormalImage(shell::InterfaceImage::named(image));
    // Both states use the same image, so selecting the button does not change its picture.
    button->setSelectedImage(shell::InterfaceImage::named(image));
    button->setIsSelected(false);
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

// The cover file a record names: the last path component of its
// "cover_name" in the cover folder; null when it is no plain name.
QString coverFileName(const QVariantMap &record)
{
    // Folders in the record's name are dropped: "a/b/c.png" gives "c.png", which is then looked up
    // in the local cover folder.
    const QString name = record.value(QStringLiteral("cover_name")).toString().section(QLatin1Char('/'), -1);
    return CloudObjectKeys::isPlainName(name) ? name : QString();
}

} // namespace

CloudFileItem::CloudFileItem(OVQuibletManager &store, OVServer &server, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_server(server)
{
    setObjectName(QStringLiteral("CloudFileItem"));
    resize(kTileWidth, kTileHeight);
    buildViews();
    auto &center = platform::NotificationCenter::defaultCenter();
    // Both handlers capture a bare this and depend on the destructor removing them. This
    // notification carries a raw project pointer, while the delete notification below carries a
    // shared one, so each is unpacked with its own type.
    center.addObserver(this, VideoDataManager::kSyncStatusNotification, [this](const platform::Notification &note) {
        if (m_videoData && note.object.value<VideoDataManager *>() == m_videoData.get()) updateSyncStatus();
    });
    // When the bound project is deleted locally, the kept record is bound again, so the tile takes
    // whatever project the binding now gives and redraws its texts, state and cover.
    center.addObserver(this, FileTableCell::kDeleteProjectNotification, [this](const platform::Notification &note) {
        if (m_videoData && note.object.value<std::shared_ptr<VideoDataManager>>() == m_videoData)
            setRepresentedObject(m_record);
    });
}

CloudFileItem::~CloudFileItem()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Siblings created later lie on top of earlier ones, so the duration badge and the button strip
// must be created after the cover they overlap. Positions are set in resizeEvent.
void CloudFileItem::buildViews()
{
    m_itemBGView = new CloudFileItemBGView(this);
    QWidget *bg = m_itemBGView;

    m_coverImageView = new QLabel(bg);
    m_coverImageView->setObjectName(QStringLiteral("coverImageView"));
    m_coverImageView->setAccessibleName(tr("Cover"));
    m_coverImageView->setScaledContents(true);
    m_coverImageView->setStyleSheet(QStringLiteral("background: rgb(211, 211, 211);"));

    m_durationBgView = new QWidget(bg);
    m_durationBgView->setObjectName(QStringLiteral("durationBgView"));
    m_durationBgView->setAttribute(Qt::WA_StyledBackground);
    m_durationBgView->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 128); border-radius: 4px;"));
    m_durationLabel = cloudviews::makeLabel(m_durationBgView, QStringLiteral("durationLabel"), 11, Qt::white);
    // The badge's style has no selector and so also reaches its child label; without this line the
    // half-transparent black would be painted a second time behind the text.
    m_durationLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    m_durationLabel->setAlignment(Qt::AlignCenter);

    m_nameLabel = cloudviews::makeLabel(bg, QStringLiteral("nameLabel"), 13, Qt::white);

    m_cloudStatusView = new QWidget(bg);
    m_cloudStatusView->setObjectName(QStringLiteral("cloudStatusView"));
    m_cloudStatusIcon = new QLabel(m_cloudStatusView);
    m_cloudStatusIcon->setObjectName(QStringLiteral("cloudStatusIcon"));
    m_cloudStatusIcon->setGeometry(0, 2, 16, 16);
    m_cloudStatusIcon->setScaledContents(true);
    m_cloudStatusLabel = cloudviews::makeLabel(m_cloudStatusView, QStringLiteral("cloudStatusLabel"), 11, kSecondaryText);

    m_progressBgView = new QWidget(bg);
    m_progressBgView->setObjectName(QStringLiteral("progressBgView"));
    m_progressLabel = cloudviews::makeLabel(m_progressBgView, QStringLiteral("progressLabel"), 11, kSecondaryText);
    m_cancelBtn = cloudviews::makeCancelButton(m_progressBgView,
                                               QStringLiteral("QPushButton { color: #303030; background: rgb(235, 235, 235); "
                                                              "border: 1px solid lightgray; border-radius: 5px; }"));
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &CloudFileItem::cancelSync);
    m_progressBgView->hide();

    m_tapBtnsView = new QWidget(bg);
    m_tapBtnsView->setObjectName(QStringLiteral("tapBtnsView"));
    m_downloadBtn = makeButton(m_tapBtnsView, QStringLiteral("downloadBtn"), QStringLiteral("ic_download_light"), tr("Download"));
    m_deleteBtn = makeButton(m_tapBtnsView, QStringLiteral("deleteBtn"), QStringLiteral("ic_delete_light"), tr("Delete"));
    m_moreBtn = makeButton(m_tapBtnsView, QStringLiteral("moreBtn"), QStringLiteral("btn_more_rec01"), tr("More"));
    connect(m_downloadBtn, &QAbstractButton::clicked, this, &CloudFileItem::downloadProjectAction);
    connect(m_deleteBtn, &QAbstractButton::clicked, this, &CloudFileItem::deleteAction);
    connect(m_moreBtn, &QAbstractButton::clicked, this, &CloudFileItem::moreAction);
    m_tapBtnsView->setAttribute(Qt::WA_StyledBackground);
    // The "#tapBtnsView" selector keeps the background and rounded corners off the three buttons
    // inside the strip.
    m_tapBtnsView->setStyleSheet(QStringLiteral("#tapBtnsView { background: rgba(0, 0, 0, 110); border-radius: 4px; }"));
    m_tapBtnsView->hide();

    const QPointer<CloudFileItem> self(this);
    // The strip with the three buttons is visible only while the background view reports a
    // highlight.
    m_itemBGView->setHighlightBlock([self](bool highlighted) {
        if (self) self->m_tapBtnsView->setVisible(highlighted);
    });
}

void CloudFileItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    m_itemBGView->setGeometry(rect());
    const QRect cover(kInset, kInset, w - 2 * kInset, kCoverHeight);
    m_coverImageView->setGeometry(cover);
    m_durationBgView->setGeometry(cover.right() - 66, cover.bottom() - 22, 62, 18);
    m_durationLabel->setGeometry(0, 0, 62, 18);
    // The strip is 3 * 24 + 4 = 76 pixels wide and 28 high, which leaves 2 pixels around the
    // buttons placed at x = 2, 26 and 50. A change of kButtonSide moves them all together.
    m_tapBtnsView->setGeometry(cover.right() - 3 * kButtonSide - 8, cover.top() + 4, 3 * kButtonSide + 4, kButtonSide + 4);
    m_downloadBtn->setGeometry(2, 2, kButtonSide, kButtonSide);
    m_deleteBtn->setGeometry(2 + kButtonSide, 2, kButtonSide, kButtonSide);
    m_moreBtn->setGeometry(2 + 2 * kButtonSide, 2, kButtonSide, kButtonSide);
    const int textWidth = w - 2 * kInset - 4;
    m_nameLabel->setGeometry(kInset + 2, cover.bottom() + 6, textWidth, 20);
    // The status line and the progress line share this rectangle, which works because
    // updateSyncStatus shows at most one of them at a time.
    const QRect band(kInset + 2, cover.bottom() + 30, textWidth, 24);
    m_cloudStatusView->setGeometry(band);
    m_cloudStatusLabel->setGeometry(22, 0, band.width() - 22, 20);
    m_progressBgView->setGeometry(band);
    m_progressLabel->setGeometry(0, 0, band.width() - 64, 22);
    m_cancelBtn->setGeometry(band.width() - 60, 1, 60, 22);
}

QString CloudFileItem::durationText(int seconds)
{
    // 3725 seconds give "01:02:05". Hours are not wrapped into days, so 360000 seconds give
    // "100:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void CloudFileItem::setRepresentedObject(const QVariantMap &record)
{
    // An empty record leaves the tile as it was, still bound to its earlier project.
    if (record.isEmpty()) return;
    // The delete handler passes m_record itself, so this can be a self-assignment, which
    // QVariantMap allows.
    m_record = record;
    m_videoData = CloudProjectBinding::bind(record, m_store);
    m_nameLabel->setText(record.value(QStringLiteral("project_name")).toString());
    const QVariant infos = record.value(QStringLiteral("other_infos"));
    if (infos.typeId() == QMetaType::QVariantMap)
        m_durationLabel->setText(durationText(infos.toMap().value(QStringLiteral("duration")).toInt()));
    m_durationBgView->setVisible(!m_durationLabel->text().isEmpty());
    updateSyncStatus();

    // The old picture goes first, because the return below would otherwise leave the previous
    // record's cover on this tile.
    m_coverImageView->clear();
    const QString coverName = coverFileName(record);
    if (coverName.isEmpty() || !m_videoData) return;
    // A cover already on disk appears at once, and the fetch then replaces it. If there is no such
    // file yet, showCover just leaves the label empty until the fetch reports.
    showCover(ProjectCover::coverDirectory() + QLatin1Char('/') + coverName);
    const QPointer<CloudFileItem> self(this);
    // The result may arrive after the tile is gone, hence the guarded pointer. An empty path means
    // there is no cover to show, and the label is cleared.
    CloudCoverFetches::shared().fetch(coverName, m_videoData, m_server.member(), this, [self](const QString &path) {
        if (!self) return;
        if (path.isEmpty())
            self->m_coverImageView->clear();
        else
            self->showCover(path);
    });
}

void CloudFileItem::showCover(const QString &path)
{
    // Covers hold TIFF bytes under their ".png" name.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    // A missing or unreadable file gives a null image and clears the label, so an earlier picture
    // does not stay behind.
    if (picture.isNull()) {
        m_coverImageView->clear();
        return;
    }
    m_coverImageView->setPixmap(QPixmap::fromImage(GeneralModel::clipImage(picture, m_coverImageView->size())));
}

void CloudFileItem::updateSyncStatus()
{
    // 0 means no transfer, 1 an upload, and other values are shown as a download. Without a
    // project the value is 0, so the progress branch below can use m_videoData unchecked.
    const int sync = m_videoData ? m_videoData->syncStatus() : 0;
    m_cloudStatusView->setVisible(m_videoData && sync == 0);
    m_progressBgView->setVisible(sync != 0);
    if (m_videoData) {
        const int status = m_videoData->cloudStatus();
        m_cloudStatusIcon->setPixmap(
            QPixmap::fromImage(shell::InterfaceImage::named(m_videoData->clousStatusIconWithStatus(status))));
        m_cloudStatusLabel->setText(m_videoData->cloudStatusStringWithStatus(status));
    }
    if (sync != 0) {
        const QString verb = sync == 1 ? tr("Uploading...") : tr("Downloading...");
        // The cast cuts off the fraction: a progress of 0.456 shows as 45%. The last percent sign
        // has no digit after it, so arg leaves it in the text.
        m_progressLabel->setText(QStringLiteral("%1%2%").arg(verb).arg(int(m_videoData->progress() * 100)));
    }
    const bool idle = m_videoData && sync == 0;
    m_downloadBtn->setEnabled(idle);
    m_deleteBtn->setEnabled(idle);
    // The details stay reachable during a transfer; the popup disables its own download and delete
    // buttons then.
    m_moreBtn->setEnabled(m_videoData != nullptr);
}

void CloudFileItem::moreAction()
{
    if (!m_videoData) return;
    // An earlier popup is closed first, so the tile does not have two of them open.
    if (m_popover) m_popover->close();
    auto *panel = new CloudFileDetailView(this);
    panel->setDelegate(this);
    panel->setDetailInfo(m_record);
    panel->setVideoData(m_videoData);
    // The size must be settled after the texts are filled in and before the move, which uses the
    // width to centre the panel. With the button's middle at x = 500 and a panel 300 wide, the
    // left edge lands at 350, 4 pixels below the button.
    panel->adjustSize();
    const QPoint below = m_moreBtn->mapToGlobal(QPoint(m_moreBtn->width() / 2, m_moreBtn->height()));
    panel->move(below.x() - panel->width() / 2, below.y() + 4);
    m_popover = panel;
    panel->show();
}

void CloudFileItem::downloadProject(CloudFileDetailView *)
{
    // The action runs before the popup closes. It may only have opened a question by then, so the
    // popup can be gone before the user answers.
    downloadProjectAction();
    if (m_popover) m_popover->close();
}

void CloudFileItem::deleteCloudProject(CloudFileDetailView *)
{
    deleteAction();
    if (m_popover) m_popover->close();
}

void CloudFileItem::downloadProjectAction()
{
    // A project with a transfer under way is left alone, so a second click does not start another
    // one.
    if (!m_videoData || m_videoData->syncStatus() != 0) return;
    // Local work the cloud does not have is never replaced unasked.
    if (m_videoData->isNeedSave() || m_videoData->isLocalVersionNewer()) {
        const QPointer<CloudFileItem> self(this);
        const auto project = m_videoData;
        WarnAlert::alertWithMessageText(
            tr("The project on this computer has changes that are not in Orvo Cloud. Replace them with the cloud version?"),
            tr("Replace"), tr("Cancel"), QString(), QString(), window(), [self, project](int response) {
                // The answer may come much later. The download starts only if the tile still
                // exists and still shows the project the question was about; otherwise a "Replace"
                // meant for one project would hit another.
                if (response == WarnAlert::kFirstButtonReturn && self && self->m_videoData == project) self->startDownload();
            });
        return;
    }
    startDownload();
}

void CloudFileItem::startDownload()
{
    const auto project = m_videoData;
    // Checked again here because a transfer may have begun while the question was open.
    if (!project || project->syncStatus() != 0) return;
    // Taken before the transfer starts, since the completion handler must decide by the state the
    // project had then, and the status may have changed by the end.
    const int statusBefore = project->cloudStatus();
    // Copied out of the tile so that the handler does not need self to reach the store. The store
    // therefore has to outlive the download.
    OVQuibletManager *store = &m_store;
    const QPointer<CloudFileItem> self(this);
    auto job = std::make_shared<OrvoCloudProjectSync>();
    job->setMember(m_server.member());
    // These steps belong to the project, not the tile: they run when the
    // tile is gone too.
    const auto done = [self, project, statusBefore, store](bool success, const platform::Error &) {
        // After a successful download the local copy is the cloud copy, so its modified version is
        // set to the synced one.
        if (success) project->setModifiedVersion(project->syncedVersion());
        // Status 2 marks a project that so far had only a placeholder folder here. Success adds it
        // to the store, and failure removes the folder again. Both outcomes post the finished
        // notification; a project with another status skips this whole step.
        if (statusBefore == 2) {
            if (success)
                store->addVideoProject(project);
            else
                CloudPlaceholders::shared().removeFolder(project->projectPath());
            platform::NotificationCenter::defaultCenter().postNotification(kImportDocumentFinishedNotification);
        }
        if (self) {
            // Dropping the job makes a later cancelSync do nothing. The refresh follows so that
            // the tile leaves its progress line.
            self->m_projectSync.reset();
            self->updateSyncStatus();
        }
    };
    // The job is kept only when the starter accepts it, so that the cancel button has something to
    // stop.
    if (CloudProjectSyncStarter::startDownload(project, done, job)) m_projectSync = std::move(job);
}

void CloudFileItem::cancelSync()
{
    // Cancelling only asks the job to stop; m_projectSync is released later by the completion
    // handler. Without a held job the call has no effect.
    if (m_projectSync) m_projectSync->cancelSync();
}

void CloudFileItem::deleteAction()
{
    if (!m_videoData || m_videoData->syncStatus() != 0) return;
    const QPointer<CloudFileItem> self(this);
    WarnAlert::alertWithMessageText(tr("Are you sure you want to delete this project from your Orvo Cloud?"), tr("Yes"),
                                    tr("Cancel"), QString(), QStringLiteral(""), window(), [self](int response) {
                                        // The deletion goes ahead only on the first button, and
                                        // only while the tile still exists.
                                        if (response == WarnAlert::kFirstButtonReturn && self) self->deleteConfirmed();
                                    });
}

void CloudFileItem::deleteConfirmed()
{
    const auto member = m_server.member();
    if (!member || !m_videoData) return;
    const auto project = m_videoData;
    const QVariantMap record = m_record;
    // The handler captures the project and a copy of the record instead of the tile, so the local
    // clean-up is completed even when the tile has been destroyed or given another record
    // meanwhile.
    member->deleteCloudItem(project->projectID(), [project, record](const std::shared_ptr<OVMember> &, const QVariantMap &,
                                                                    const platform::Error &error) {
        // On an error nothing local is touched and no notification goes out, so the tile keeps
        // showing the project.
        if (!error.isNull()) return;
        // With status 2 there is no local work to keep, so the placeholder is forgotten and its
        // folder removed. In other cases the local project stays, and only its synced version is
        // cleared, because the cloud copy it referred to is gone.
        if (project->cloudStatus() == 2) {
            CloudProjectBinding::forgetPlaceholder(project);
            CloudPlaceholders::shared().removeFolder(project->projectPath());
        } else {
            project->setSyncedVersion(QString());
        }
        const QString coverName = coverFileName(record);
        if (!coverName.isEmpty()) {
            const QString path = ProjectCover::coverDirectory() + QLatin1Char('/') + coverName;
            const QFileInfo cover(path);
            // Only a regular file is removed; a link or a folder under the cover's name is left in
            // place.
            if (cover.isFile() && !cover.isSymLink()) QFile::remove(path);
        }
        platform::NotificationCenter::defaultCenter().postNotification(kDeleteCloudProjectNotification, record);
    });
}
