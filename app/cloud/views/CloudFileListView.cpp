/*
 * Runs the cloud project grid from fetch to layout. getCloudFile asks the member for the items,
 * then showFetched picks the grid or the empty panel and hands over to searchWithString, which
 * filters, and sort, which orders and calls setContent to bind records to tiles and place them.
 * m_cloudFiles is the working list that searching and sorting replace; m_content is what the grid
 * shows, and m_tiles holds one tile per project id. An upload runs beside this: notifications move
 * its bar, and success leads back to getCloudFile.
 */
#include "app/cloud/views/CloudFileListView.h"

#include "app/cloud/CloudCoverFetches.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudProjectSyncStarter.h"
#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/cloud/views/CloudFileItem.h"
#include "app/cloud/views/CloudViewParts.h"
#include "app/member/MemberSettings.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/CustomWaitingView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The width of the empty state's explanation.
constexpr int kWarnTextWidth = 360;

QString projectName(const QVariant &record) { return record.toMap().value(QStringLiteral("project_name")).toString(); }

// A record with no version, or one that is not a number, gives 0 and so sorts after records with a
// positive version.
qint64 version(const QVariant &record) { return record.toMap().value(QStringLiteral("version")).toLongLong(); }

QString projectID(const QVariant &record) { return record.toMap().value(QStringLiteral("project_id")).toString(); }

} // namespace

CloudFileListView::CloudFileListView(QWidget *parent, OVQuibletManager *store, OVServer *server)
    : QWidget(parent)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
    , m_server(server ? *server : OVServer::server())
{
    setObjectName(QStringLiteral("CloudFileListView"));
    setAccessibleName(tr("Cloud Projects"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    buildViews();
    // Both observers capture this directly and are registered under it, so the destructor can drop
    // them together; a block left behind would run on a destroyed view.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, CloudFileItem::kDeleteCloudProjectNotification,
        [this](const platform::Notification &note) { deleteCloudProject(note.object.toMap()); });
    // The upload's progress, as the job hands it to the project.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kSyncStatusNotification, [this](const platform::Notification &note) {
            // Progress counts here while this view's own upload runs, the notification's object is
            // that project and its status is 1. The view holds the project weakly, so it does not
            // keep it alive by itself.
            const auto project = m_uploadProject.lock();
            if (!m_projectSync || !project || note.object.value<VideoDataManager *>() != project.get()
                || project->syncStatus() != 1)
                return;
            // Progress is a fraction of 1 while the bar runs from 0 to 100: 0.5 becomes 50, and
            // the cast drops parts of a percent.
            m_progressIndi->setValue(int(project->progress() * 100));
        });
}

CloudFileListView::~CloudFileListView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void CloudFileListView::buildViews()
{
    // Siblings created later lie above earlier ones, so the empty panel and the upload strip are
    // made after the grid and cover it where they overlap.
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("collectionView"));
    m_scrollView->setAccessibleName(tr("Cloud Project Grid"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    // Made without a parent, as setWidget below hands ownership to the scroll area. The area does
    // not fit it to the viewport, so layoutTiles must set its size.
    m_gridView = new QWidget;
    m_gridView->setObjectName(QStringLiteral("gridView"));
    QPalette dark = m_gridView->palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    m_gridView->setPalette(dark);
    m_gridView->setAutoFillBackground(true);
    m_scrollView->setWidget(m_gridView);

    m_uploadWarnView = new QWidget(this);
    m_uploadWarnView->setObjectName(QStringLiteral("uploadWarnView"));
    m_title1Label = new QLabel(tr("No Project Here...Yet"), m_uploadWarnView);
    m_title1Label->setObjectName(QStringLiteral("title1Label"));
    QFont titleFont = m_title1Label->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title1Label->setFont(titleFont);
    m_title2Label = new QLabel(tr("Here is where you can check the uploaded projects in Orvo Cloud."), m_uploadWarnView);
    m_title2Label->setObjectName(QStringLiteral("title2Label"));
    m_title2Label->setWordWrap(true);
    m_title2Label->setAlignment(Qt::AlignCenter);
    m_title2Label->setFixedWidth(kWarnTextWidth);
    // The height needed at 360 pixels becomes the minimum, so the column cannot squeeze the
    // wrapped lines.
    m_title2Label->setMinimumHeight(m_title2Label->heightForWidth(kWarnTextWidth));
    m_uploadBtn = new QPushButton(tr("Upload the Present Project"), m_uploadWarnView);
    m_uploadBtn->setObjectName(QStringLiteral("uploadBtn"));
    m_uploadBtn->setAccessibleName(m_uploadBtn->text());
    QFont buttonFont = m_uploadBtn->font();
    buttonFont.setPixelSize(18);
    m_uploadBtn->setFont(buttonFont);
    m_uploadBtn->setFlat(true);
    m_uploadBtn->setStyleSheet(QStringLiteral("QPushButton { color: rgb(20, 216, 160); border: none; }"
                                              "QPushButton:disabled { color: rgb(150, 150, 150); }"));
    connect(m_uploadBtn, &QAbstractButton::clicked, this, &CloudFileListView::uploadCurrentProject);
    auto *column = new QVBoxLayout(m_uploadWarnView);
    column->addStretch();
    for (QWidget *part : {static_cast<QWidget *>(m_title1Label), static_cast<QWidget *>(m_title2Label),
                          static_cast<QWidget *>(m_uploadBtn)})
        column->addWidget(part, 0, Qt::AlignHCenter);
    m_title2Label->setAlignment(Qt::AlignCenter);
    column->addStretch();

    m_uploadingView = new QWidget(this);
    m_uploadingView->setObjectName(QStringLiteral("uploadingView"));
    m_uploadingLabel = new QLabel(m_uploadingView);
    m_uploadingLabel->setObjectName(QStringLiteral("uploadingLabel"));
    m_progressIndi = new QProgressBar(m_uploadingView);
    m_progressIndi->setObjectName(QStringLiteral("progressIndi"));
    m_progressIndi->setAccessibleName(tr("Upload Progress"));
    m_progressIndi->setRange(0, 100);
    m_progressIndi->setTextVisible(false);
    m_cancelBtn = cloudviews::makeCancelButton(
        m_uploadingView,
        QStringLiteral("QPushButton { color: lightgray; border: 1px solid lightgray; border-radius: 5px; background: transparent; }"));
    m_cancelBtn->setFixedSize(64, 22);
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &CloudFileListView::cancelUpload);
    auto *strip = new QVBoxLayout(m_uploadingView);
    strip->addWidget(m_uploadingLabel);
    strip->addWidget(m_progressIndi);
    strip->addWidget(m_cancelBtn, 0, Qt::AlignRight);
    m_uploadingView->hide();
}

void CloudFileListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollView->setGeometry(rect());
    m_uploadWarnView->setGeometry(rect());
    // Centred, as 180 is half of 360, with 14 pixels left below: in a view of 1000 by 700 the
    // strip spans x 320 to 680 and y 590 to 686.
    m_uploadingView->setGeometry(width() / 2 - 180, height() - 110, 360, 96);
    // Comes after the scroll area's new geometry, since the columns are counted from its viewport
    // width.
    layoutTiles();
}

bool CloudFileListView::isEligible(const QVariantMap &record)
{
    return record.value(QStringLiteral("bucket_name")).toString() == CloudObjectKeys::bucketName()
        && record.value(QStringLiteral("platform")).toString() == MemberSettings::current().cloudPlatform
        && CloudObjectKeys::isPlainName(record.value(QStringLiteral("project_id")).toString());
}

QVariantList CloudFileListView::searched(const QVariantList &items, const QString &text)
{
    QVariantList taken;
    for (const QVariant &item : items) {
        // The items come straight from the member, so eligibility has to be tested here too,
        // whatever getCloudFile filtered.
        if (!isEligible(item.toMap())) continue;
        const QString name = projectName(item);
        // An empty text takes every eligible record. Otherwise the text may stand anywhere in the
        // name: "cat" takes "My Cats". A name shorter than the text is passed over without
        // searching it.
        if (!text.isEmpty() && (name.size() < text.size() || !name.contains(text, Qt::CaseInsensitive))) continue;
        taken.append(item);
    }
    return taken;
}

// A key other than "name" falls back to the version. Equal keys keep their incoming order: A with
// version 3, B with 5 and C with 5 become B, C, A.
QVariantList CloudFileListView::sorted(QVariantList records, const QString &sortType)
{
    if (sortType == QLatin1String("name"))
        std::stable_sort(records.begin(), records.end(), [](const QVariant &a, const QVariant &b) {
            // Case-sensitive order goes by character code, so "Zoo" comes before "apple".
            return QString::compare(projectName(a), projectName(b), Qt::CaseSensitive) < 0;
        });
    else
        std::stable_sort(records.begin(), records.end(),
                         [](const QVariant &a, const QVariant &b) { return version(a) > version(b); });
    return records;
}

QVariantList CloudFileListView::memberItems() const
{
    // Without a member the list is empty, so a search then empties the grid.
    const auto member = m_server.member();
    return member ? member->cloudItems() : QVariantList();
}

void CloudFileListView::removeOverlay()
{
    // Deleting clears the QPointer, so a second call finds null and does nothing. Callers need not
    // know whether an overlay is up.
    if (m_waitingView) delete m_waitingView.data();
}

void CloudFileListView::getCloudFile()
{
    m_cloudFiles.clear();
    removeOverlay();
    m_waitingView = new CustomWaitingView(
        QRect(width() / 2 - kOverlayWidth / 2, height() / 2 - kOverlayHeight / 2, kOverlayWidth, kOverlayHeight), this);
    m_waitingView->show();
    m_waitingView->raise();
    m_waitingView->startAnimation();
    const auto member = m_server.member();
    if (!member) {
        removeOverlay();
        return;
    }
    // Asked for only while the info is empty; the answer is not awaited, and the item fetch below
    // starts regardless.
    if (member->cloudInfo().isEmpty()) member->fetchCloudInfoWithComplention({});
    // The answer may arrive after the view is gone, so the callback holds a guarded pointer and
    // checks it first.
    const QPointer<CloudFileListView> self(this);
    member->fetchCloudItemsWithComplention(
        [self](const std::shared_ptr<OVMember> &answered, const QVariantMap &, const platform::Error &error) {
            if (!self) return;
            // On failure the tiles and m_content stay as they were, since the fetch does not touch
            // the grid before showFetched.
            if (!error.isNull()) {
                self->removeOverlay();
                return;
            }
            QVariantList eligible;
            for (const QVariant &item : answered ? answered->cloudItems() : QVariantList())
                if (isEligible(item.toMap())) eligible.append(item);
            // Set before showFetched runs, which reads it to choose between the empty panel and
            // the grid.
            self->m_cloudFiles = eligible;
            // Covers are asked again for the new listing.
            CloudCoverFetches::shared().newListing();
            platform::dispatchMain(self, [self] { self->showFetched(); });
            GeneralModel::shared().setIsGetSyncCloudStatus(true);
        });
}

void CloudFileListView::showFetched()
{
    // Decided before the search below replaces the list: a search text that matches nothing gives
    // an empty grid, not the offer to upload.
    m_uploadWarnView->setVisible(m_cloudFiles.isEmpty());
    m_uploadBtn->setEnabled(!m_uploadBtn->isHidden());
    // isHidden reads the panel's own flag; isVisible would also be false while the list itself is
    // off screen, and the grid would then be shown under the panel.
    m_scrollView->setVisible(m_uploadWarnView->isHidden());
    searchWithString(GeneralModel::shared().cloudListSearchString());
    removeOverlay();
}

void CloudFileListView::searchWithString(const QString &text)
{
    // Starts from the member's whole list each time. Narrowing the previous result instead would
    // not bring records back when the text is shortened.
    m_cloudFiles = searched(memberItems(), text);
    sort();
}

void CloudFileListView::sort()
{
    // Orders what the last search left, without fetching or filtering again.
    m_cloudFiles = sorted(m_cloudFiles, GeneralModel::shared().cloudListSortType());
    setContent(m_cloudFiles);
}

void CloudFileListView::refreshCloudList()
{
    for (const QVariant &record : std::as_const(m_content))
        if (CloudFileItem *tile = m_tiles.value(projectID(record))) tile->setRepresentedObject(record.toMap());
}

// Reuses tiles by project id: those still needed move from m_tiles to kept, and what remains in
// m_tiles is dropped. With tiles a, b and c and records b and d, b is bound again, d is created, a
// and c go.
void CloudFileListView::setContent(const QVariantList &records)
{
    m_content = records;
    QHash<QString, CloudFileItem *> kept;
    for (const QVariant &record : records) {
        const QString id = projectID(record);
        // A repeated id gets no second tile; the first record in order wins.
        if (kept.contains(id)) continue;
        CloudFileItem *tile = m_tiles.take(id);
        if (!tile) {
            tile = new CloudFileItem(m_store, m_server, m_gridView);
            // Qt does not show a child added to an already visible parent by itself.
            tile->show();
        }
        tile->setRepresentedObject(record.toMap());
        kept.insert(id, tile);
    }
    // Deleted later, not at once: a tile can be the source of the notification that led here, and
    // its own code may still be running.
    for (CloudFileItem *gone : std::as_const(m_tiles)) gone->deleteLater();
    m_tiles = kept;
    layoutTiles();
}

// The hash has no order, so the display order comes from m_content. Repeated ids are skipped as in
// setContent, or one tile would take two grid places.
QList<CloudFileItem *> CloudFileListView::tiles() const
{
    QList<CloudFileItem *> ordered;
    QSet<QString> seen;
    for (const QVariant &record : m_content) {
        const QString id = projectID(record);
        if (seen.contains(id)) continue;
        seen.insert(id);
        if (CloudFileItem *tile = m_tiles.value(id)) ordered.append(tile);
    }
    return ordered;
}

void CloudFileListView::layoutTiles()
{
    const int available = std::max(0, m_scrollView->viewport()->width());
    const int step = CloudFileItem::kTileWidth + kTileSpacing;
    // A column takes 200 + 16 pixels after the left margin: 900 available gives 884 / 216, so 4
    // columns. A width too small for one tile still gives 1, which also keeps the divisions below
    // from dividing by zero.
    const int columns = std::max(1, (available - kTileSpacing) / step);
    const QList<CloudFileItem *> ordered = tiles();
    int index = 0;
    for (CloudFileItem *tile : ordered) {
        const int row = index / columns;
        const int column = index % columns;
        tile->setGeometry(kTileSpacing + column * step, kTileSpacing + row * (CloudFileItem::kTileHeight + kTileSpacing),
                          CloudFileItem::kTileWidth, CloudFileItem::kTileHeight);
        ++index;
    }
    // Rounds up: 9 tiles in 4 columns give 12 / 4 = 3 rows, and a height of 16 + 3 * 192 = 592. No
    // tiles give 0 rows.
    const int rows = (int(ordered.size()) + columns - 1) / columns;
    // At least as high as the viewport, so the dark background fills it when the rows are few.
    m_gridView->resize(std::max(available, 1), std::max(m_scrollView->viewport()->height(),
                                                        kTileSpacing + rows * (CloudFileItem::kTileHeight + kTileSpacing)));
}

void CloudFileListView::uploadCurrentProject()
{
    // Disabled before anything else, so a second click cannot start another upload; the paths that
    // end without a running upload or a transfer elsewhere enable it again.
    m_uploadBtn->setEnabled(false);
    const auto project = m_store.currentVideo();
    // With no open project there is nothing to upload.
    if (!project) {
        m_uploadBtn->setEnabled(true);
        return;
    }
    auto job = std::make_shared<OrvoCloudProjectSync>();
    job->setMember(m_server.member());
    const QPointer<CloudFileListView> self(this);
    // The callback shares ownership of the project, so it can set the progress at the end, but it
    // does not hold the view; once the view is gone the result is ignored.
    const auto done = [self, project](bool success, const platform::Error &) {
        if (!self) return;
        self->m_uploadingView->hide();
        self->m_projectSync.reset();
        if (success) {
            project->setProgress(1.0f);
            // The new fetch brings the uploaded project into the grid, and showFetched decides
            // anew which of the panel and the grid is shown.
            self->getCloudFile();
        } else {
            self->m_uploadWarnView->show();
            self->m_uploadWarnView->raise();
            self->m_uploadBtn->setEnabled(true);
        }
    };
    // A project already transferring keeps the button disabled.
    if (!CloudProjectSyncStarter::startUpload(project, done, job)) return;
    // Reached after a successful start only. The job and the strip set here are what done later
    // resets and hides.
    m_projectSync = job;
    m_uploadingView->show();
    m_uploadingView->raise();
    m_uploadWarnView->hide();
    m_progressIndi->setValue(0);
    m_uploadingLabel->setText(QStringLiteral("%1 %2").arg(project->projectName(), tr("Uploading...")));
    m_uploadProject = project;
}

void CloudFileListView::cancelUpload()
{
    // The panel comes back at once, without waiting for the job's answer. m_projectSync stays set
    // here, as it is done that resets it.
    if (m_projectSync) m_projectSync->cancelSync();
    m_uploadingView->hide();
    m_uploadWarnView->show();
    m_uploadWarnView->raise();
    m_uploadBtn->setEnabled(true);
}

void CloudFileListView::deleteCloudProject(const QVariantMap &record)
{
    QVariantList left;
    // Compares whole records, not ids, so a record that differs in one value stays.
    for (const QVariant &shown : std::as_const(m_content))
        if (shown.toMap() != record) left.append(shown);
    setContent(left);
    if (left.isEmpty()) {
        m_uploadWarnView->show();
        m_uploadWarnView->raise();
        m_uploadBtn->setEnabled(true);
    }
}
