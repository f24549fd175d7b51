/*
 * Turns the store's projects into rows of a recycling list: reloadData passes on the row height
 * and project count, and the list calls back to make cells and bind them by index. A cell keeps
 * the project it was bound to, so the highlight and picture updates walk the rows that have
 * widgets and compare projects, not indexes. Pictures take their own path: each layout asks for
 * those in view, and a finished one is taken over by the cells bound to its project. Clicks come
 * back through the delegate interface and lead to the store's current project.
 */
#include "app/cloud/views/FileListView.h"

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/cloud/views/CloudFileItem.h"
#include "app/cloud/views/ProjectRowPictures.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/RecyclingListView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RecentDocuments.h"

#include <QtCore/QPointer>


FileListView::FileListView(QWidget *parent)
    : FileListView(OVQuibletManager::defaultManager(), OVServer::server(), parent)
{
}

FileListView::FileListView(OVQuibletManager &store, OVServer &server, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_server(server)
    , m_pictures(std::make_unique<ProjectRowPictures>(
          QSize(FileTableCell::kPictureWidth, FileTableCell::kPictureHeight)))
{
    setObjectName(QStringLiteral("FileListView"));
    setAccessibleName(tr("All Projects"));
    m_bgView = new PanelBGView(this);
    m_bgView->setObjectName(QStringLiteral("bgView"));
    m_bgView->setTitle(tr("All Projects"));
    m_tableView = new RecyclingListView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setAccessibleName(tr("Projects"));
    // A scroll area's viewport fills with the Base role: both roles are the
    // list's dark ground, under the white names.
    QPalette palette = m_tableView->viewport()->palette();
    palette.setColor(QPalette::Window, QColor(44, 44, 44));
    palette.setColor(QPalette::Base, QColor(44, 44, 44));
    m_tableView->viewport()->setPalette(palette);
    // The maker and binder are set before the reload that ends the constructor, so the list has
    // them for its first fill. The cells share this view's store, server and picture source.
    m_tableView->setRowMaker([this](QWidget *viewport) -> QWidget * {
        auto *cell = new FileTableCell(m_store, m_server, *m_pictures, viewport);
        cell->setDelegate(this);
        return cell;
    });
    m_tableView->setRowBinder([this](QWidget *row, int index) { bindRow(row, index); });
    connect(m_tableView, &RecyclingListView::rowsLaidOut, this, &FileListView::loadVisiblePictures);
    // The signal names just a project, so the kept rows are searched for it; a row bound to
    // another project since the request is passed over. The raw pointer is compared and never
    // followed.
    connect(m_pictures.get(), &ProjectRowPictures::pictureReady, this, [this](const VideoDataManager *project) {
        for (const auto &[index, row] : m_tableView->keptRows()) {
            auto *cell = static_cast<FileTableCell *>(row);
            if (cell->videoData().get() == project) cell->refreshPicture();
        }
    });

    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, VideoDataManager::kVideoSourcesVariation,
                       [this](const platform::Notification &) { sourceVariation(); });
    center.addObserver(this, CloudFileItem::kImportDocumentFinishedNotification,
                       [this](const platform::Notification &) { reloadData(); });
    center.addObserver(this, CloudFileItem::kDeleteCloudProjectNotification, [this](const platform::Notification &) { reloadData(); });
    // A change of the open project restyles the names; no row is bound again. The cloud flag below
    // needs a full reload, because it also changes the row height.
    connect(&m_store, &OVQuibletManager::currentVideoChanged, this, &FileListView::highlightOpenProject);
    connect(&GeneralModel::shared(), &GeneralModel::isGetSyncCloudStatusChanged, this, &FileListView::reloadData);
    reloadData();
}

FileListView::~FileListView()
{
    // The handlers capture `this`, so they must leave the program-wide center before the view is
    // gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void FileListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bgView->setGeometry(rect());
    // A panel 400 high gives the list 372; one lower than kListTop gives it 0 instead of a
    // negative height.
    m_tableView->setGeometry(0, kListTop, width(), std::max(0, height() - kListTop));
}

int FileListView::rowHeight() const
{
    // The 20 extra points hold the cell's state band, which the cell places at y = 80 (80 + 20 =
    // 100).
    return GeneralModel::shared().isGetSyncCloudStatus() ? kRowHeightWithCloudState : kRowHeight;
}

void FileListView::reloadData()
{
    // The height goes first, since the flag behind it may have changed since the last reload and
    // it decides how many rows fit.
    m_tableView->setRowHeight(rowHeight());
    m_tableView->reloadData(int(m_store.videoProjects().size()));
}

void FileListView::refreshList()
{
    reloadData();
}

void FileListView::bindRow(QWidget *row, int index)
{
    auto *cell = static_cast<FileTableCell *>(row);
    const auto &projects = m_store.videoProjects();
    // An index past the end binds null instead of reading outside the vector.
    cell->setVideoData(index < int(projects.size()) ? projects[size_t(index)] : nullptr);
}

void FileListView::loadVisiblePictures()
{
    // Both ends are inclusive. Rows kept outside this range are not asked to load, and an index
    // without a widget is skipped.
    const auto [first, last] = m_tableView->visibleRange();
    for (int index = first; index <= last; ++index)
        if (FileTableCell *cell = cellAt(index)) cell->loadPicture();
}

FileTableCell *FileListView::cellAt(int index) const
{
    // The cast relies on the row maker, which makes nothing but FileTableCell; a null row stays
    // null.
    return static_cast<FileTableCell *>(m_tableView->rowWidget(index));
}

FileTableCell *FileListView::currentSourceCell() const
{
    const auto current = m_store.currentVideo();
    // Needed because a row bound to null would otherwise match a null current project.
    if (!current) return nullptr;
    for (const auto &[index, row] : m_tableView->keptRows()) {
        auto *cell = static_cast<FileTableCell *>(row);
        if (cell->videoData() == current) return cell;
    }
    return nullptr;
}

void FileListView::highlightOpenProject()
{
    const auto current = m_store.currentVideo();
    for (const auto &[index, row] : m_tableView->keptRows()) {
        auto *cell = static_cast<FileTableCell *>(row);
        // Each kept row gets a value, so one pass both clears the old highlight and sets the new
        // one. The first test keeps unbound rows plain when no project is open.
        cell->setIsHighlight(cell->videoData() && cell->videoData() == current);
    }
}

void FileListView::sourceVariation()
{
    // The open project's first clip may have come or gone: its row shows
    // the picture of the clip now first, or none.
    if (FileTableCell *cell = currentSourceCell()) {
        // The order matters: refreshPicture takes over what the picture source holds now, and
        // loadPicture asks for a picture only if that left the cell without one.
        cell->refreshPicture();
        cell->loadPicture();
    }
}

void FileListView::cellClicked(FileTableCell *cell)
{
    // A shared pointer of its own keeps the project alive and fixed, even if the cell is bound to
    // another one before the question below is answered.
    const std::shared_ptr<VideoDataManager> project = cell->videoData();
    if (!project) return;
    if (project->syncStatus() == 0) {
        openProject(project);
        platform::NotificationCenter::defaultCenter().postNotification(GeneralModel::kProcessProjectsNotification);
        return;
    }
    // An answer that comes after the list is gone does nothing.
    QPointer<FileListView> self(this);
    WarnAlert::alertWithMessageText(
        tr("Cannot open the project, because we are synchronizing the project between your computer and Orvo "
           "Cloud. Do you wnat to cancel the synchronization?  "),
        tr("Yes"), tr("No"), QString(), QString(), window(), [self, project](int response) {
            if (!self || response != WarnAlert::kFirstButtonReturn) return;
            // The job is looked up at the time of the answer, as the transfer may have ended while
            // the question was up; without a job the project simply opens.
            if (const auto job = project->syncModel()) job->cancelSync();
            self->openProject(project);
        });
}

void FileListView::openProject(const std::shared_ptr<VideoDataManager> &project)
{
    m_store.setCurrentVideo(project);
    platform::RecentDocuments::noteNewRecentDocumentPath(project->projectPath());
    // The highlight follows the open project only, also when the store
    // refused to open this one.
    highlightOpenProject();
}

void FileListView::showToast(const QString &message)
{
    CustomAlertView::alertViewWithMessage(message, this);
}
