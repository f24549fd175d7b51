/*
 * Fills the look picker with one cell per look, all showing the same starting picture of the
 * current clip. A change of the project's current source leads to setSource, which picks where the
 * picture comes from: the thumbnail of a picture clip, or for video the supplied frame block with
 * the first thumbnail as fallback. The sources end in refresh, which replaces the whole set of
 * cells. Video pictures can arrive late, so their answers are matched against the clip they were
 * asked for. The list also remembers which cell played last, so that one preview runs at a time.
 */
#include "app/preview/FilterListView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/preview/FilterCellItem.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

const QString kWillPlayVideo = QStringLiteral("willPlayVideo");
// Two cells side by side fill the 288-point picker column; the list
// scrolls only downwards.
constexpr int kColumns = 2;
constexpr qint32 kVideoType = 1;
constexpr qint32 kPictureType = 2;

} // namespace

FilterListView::FilterListView(std::shared_ptr<VideoDataManager> currentVideo, QWidget *parent)
    : QWidget(parent)
    , m_currentVideo(std::move(currentVideo))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QCoreApplication::translate("FilterListView", "Filter"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    if (m_currentVideo) {
        // Passing the list as context ends the connection with it, so the lambda's bare pointer is
        // not used after the list is gone.
        connect(m_currentVideo.get(), &VideoDataManager::currentSourceChanged, this,
                [this] { setSource(m_currentVideo->currentSource()); });
    }
}

FilterListView::~FilterListView() = default;

void FilterListView::setSource(const std::shared_ptr<OVSource> &source)
{
    // Setting the same clip again does nothing, which keeps the cells and any running preview.
    if (source == m_source)
        return;
    // Posted before the clip is replaced, so listeners run while the list still holds the former
    // one.
    platform::NotificationCenter::defaultCenter().postNotification(kWillPlayVideo);
    m_source = source;
    reloadItemData();
}

QImage FilterListView::startImage(const QImage &frame)
{
    if (frame.isNull())
        return {};
    // Both sides take the smaller ratio, which keeps the proportions and fits the longer side: a
    // 1920 by 1080 frame is scaled by its width's ratio.
    const float factor = std::min(float(kStartSide / frame.width()), float(kStartSide / frame.height()));
    return Model::generationImageWithImage(frame, QSizeF(frame.width() * factor, frame.height() * factor));
}

void FilterListView::reloadItemData()
{
    // With no clip selected the cells already shown stay, as they do when a new picture turns out
    // null in refresh.
    if (!m_source)
        return;
    if (m_source->sourceType() == kPictureType) {
        if (auto *picture = dynamic_cast<OVImageSource *>(m_source.get()))
            refresh(picture->thumbnailImage());
        return;
    }
    auto *video = m_source->sourceType() == kVideoType ? dynamic_cast<OVVideoSource *>(m_source.get()) : nullptr;
    if (!video)
        return;
    if (!m_imageBlock) {
        startFromFirstThumbnail(*video);
        return;
    }
    // As with the thumbnail below, a late frame of another clip is ignored.
    const std::weak_ptr<OVSource> asked = m_source;
    // The clip is held weakly so that a waiting request does not keep it alive. A null frame is
    // not the end: the clip's first thumbnail is asked for instead, and that answer goes through
    // the same test again.
    m_imageBlock([self = QPointer<FilterListView>(this), asked](QImage frame) {
        const std::shared_ptr<OVSource> clip = asked.lock();
        if (!self || !clip || self->m_source != clip)
            return;
        if (!frame.isNull())
            self->refresh(startImage(frame));
        else if (auto *shown = dynamic_cast<OVVideoSource *>(clip.get()))
            self->startFromFirstThumbnail(*shown);
    });
}

void FilterListView::startFromFirstThumbnail(OVVideoSource &video)
{
    // The thumbnail may arrive after the list has moved on to another clip
    // (or is gone): then it is not this list's picture any more.
    const std::weak_ptr<OVSource> asked = m_source;
    video.getFirstThumbnailImage([self = QPointer<FilterListView>(this), asked](QImage image) {
        const std::shared_ptr<OVSource> clip = asked.lock();
        if (self && clip && self->m_source == clip)
            self->refresh(image);
    });
}

void FilterListView::refresh(const QImage &image)
{
    if (image.isNull())
        return;
    // A cell may be on the stack (its press posted what led here): old
    // cells stop listening now and go later.
    for (FilterCellItem *cell : m_cells) {
        // The handlers must go at once because deletion waits for the event loop; until then an
        // old cell would still answer "selectedItem" and undo notices beside its replacement.
        platform::NotificationCenter::defaultCenter().removeObserver(cell);
        m_grid->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    // The remembered cell is among those being deleted, and didSeleted would otherwise call
    // stopPlay on it later.
    m_filterCellItem = nullptr;
    const QList<LookEntry> entries = LookEntry::entries(m_source, image, this);
    for (int i = 0; i < entries.size(); ++i) {
        auto *cell = new FilterCellItem(this, m_grid->parentWidget());
        cell->setRepresentedObject(entries.at(i));
        // Cells fill row by row: with two columns, entry 5 goes to row 2, column 1, counted from
        // 0.
        m_grid->addWidget(cell, i / kColumns, i % kColumns);
        m_cells.push_back(cell);
    }
}

void FilterListView::didSeleted(FilterCellItem *cell, qint32)
{
    // The same cell is left alone, since it restarts itself right after this call.
    if (m_filterCellItem && m_filterCellItem != cell)
        m_filterCellItem->stopPlay();
    m_filterCellItem = cell;
}
