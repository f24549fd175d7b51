/*
 * Shows the project's tracks as a vertical stack of rows, matched to the orbits by index. Binding
 * a project builds the rows, undo and redo variations sync them, and restack orders them by index
 * and sets their places. A sideways scroll from the owner goes to the rows; one that starts in a
 * row also goes to the delegate. Drops, pastes and carried clips are offered to rows, and the rows
 * concerned are then reloaded from the project.
 */
#include "app/tracks/ManyRailView.h"

#include "app/model/document/OrbitVariation.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/tracks/ManyRailViewDelegate.h"
#include "app/tracks/row/ClipRowLayout.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRowMargin = 4;

} // namespace

ManyRailView::ManyRailView(QWidget *parent) : QWidget(parent)
{
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_scrollView = new QScrollArea(m_contentView);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    m_documentView = new QWidget;
    m_documentView->setObjectName(QStringLiteral("orbitsDocument"));
    m_scrollView->setWidget(m_documentView);
    // The stack's own scroll view scrolling: the rows in view are laid out.
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshVisibleArea(); });
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MaterialListView::kVisibleRectNotification,
                       [this](const platform::Notification &) { publishVisibleRange(); });
    // Tracks that come back or go again by undo and redo.
    center.addObserver(this, OrbitVariation::kName, [this](const platform::Notification &note) {
        const QString type = note.object.toMap().value(OrbitVariation::kTypeKey).toString();
        if (type == OrbitVariation::kAdd || type == OrbitVariation::kDelete) syncRows();
    });
}

ManyRailView::~ManyRailView()
{
    // The observers capture this, so they must not outlive the view.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Binding ----

void ManyRailView::setVideoData(std::shared_ptr<VideoDataManager> project)
{
    // Binding the same project again keeps the row widgets and refreshes their content. A null
    // project falls through and clears the stack.
    if (project && project == m_videoData) {
        syncRows();
        return;
    }
    m_videoData = std::move(project);
    removeAllRows();
    if (!m_videoData) return;
    for (int64_t i = 0; i < int64_t(m_videoData->orbits().size()); ++i) addOrbitViewWithIndex(i);
}

void ManyRailView::syncRows()
{
    if (!m_videoData) return;
    const int64_t count = int64_t(m_videoData->orbits().size());
    // Loops over a copy, because rows are erased from m_rows on the way.
    for (OrbitView *row : std::vector<OrbitView *>(m_rows)) {
        // Rows go by number, not by which track left: if the middle of three is removed, row 2
        // goes and rows 0 and 1 reload with the orbits now at their index.
        if (row->index() < count) continue;
        // A track that is gone (an undone insertion, a redone deletion).
        std::erase(m_rows, row);
        row->hide();
        row->deleteLater();
    }
    for (int64_t i = 0; i < count; ++i) {
        if (OrbitView *row = rowWithIndex(i))
            reloadRow(row);
        else
            addOrbitViewWithIndex(i);
    }
    restack();
}

void ManyRailView::removeAllRows()
{
    for (OrbitView *row : m_rows) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    restack();
}

// Accepts null and indexes outside the project's orbits, so callers can pass the result of
// rowWithIndex unchecked.
void ManyRailView::reloadRow(OrbitView *row)
{
    if (!m_videoData || !row) return;
    const int64_t i = row->index();
    if (i < 0 || i >= int64_t(m_videoData->orbits().size())) return;
    row->setProperty(m_videoData->orbits()[size_t(i)]);
    row->setOrbitSources(m_videoData->materialsWithOrbitIndex(i));
}

OrbitView *ManyRailView::rowWithIndex(int64_t index) const
{
    for (OrbitView *row : m_rows)
        if (row->index() == index) return row;
    return nullptr;
}

OrbitView *ManyRailView::addOrbitViewWithIndex(int64_t index)
{
    auto *row = new OrbitView(m_documentView);
    // A first place below the existing rows; restack sets the final one.
    row->setGeometry(0, int(std::lround(moreOrbitsHeight())), width(), int(std::lround(orbitHeight())));
    row->setIndex(index);
    row->setDelegate(this);
    row->setDraggedDelegate(this);
    row->setContentOffset(m_contentWidth);
    row->setPhotoWidth(m_photoWidth);
    row->setItemSize(m_itemSize);
    if (m_videoData && index >= 0 && index < int64_t(m_videoData->orbits().size())) {
        row->setProperty(m_videoData->orbits()[size_t(index)]);
        row->setOrbitSources(m_videoData->materialsWithOrbitIndex(index));
    }
    row->resetItemSize(m_itemSize, m_photoWidth);
    row->show();
    // Goes before the first row with a higher index. When a track is inserted in the middle, the
    // later rows must be renumbered first, or two rows would share an index.
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [index](OrbitView *r) { return r->index() > index; });
    m_rows.insert(at, row);
    restack();
    return row;
}

// Each row keeps its own height and the document is sized to their sum. Call it after any change
// of rows, indexes or heights.
void ManyRailView::restack()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](OrbitView *a, OrbitView *b) { return a->index() < b->index(); });
    int y = 0;
    for (OrbitView *row : m_rows) {
        row->setGeometry(0, y, width(), row->height());
        y += row->height();
    }
    m_documentView->resize(width(), y);
}

// ---- Sizes ----

double ManyRailView::orbitHeight() const
{
    GeneralModel &general = GeneralModel::shared();
    // Although const, this also stores the height in the shared model: items 60 high give rows of
    // 64.
    general.setOribitHeight(m_itemSize.height() + kRowMargin);
    return general.oribitHeight();
}

double ManyRailView::moreOrbitsHeight() const
{
    double total = 0;
    for (const OrbitView *row : m_rows) total += row->height();
    return total;
}

void ManyRailView::resetContentHeight(double height)
{
    m_documentView->resize(m_documentView->width(), int(std::lround(height)));
}

void ManyRailView::setContentWidth(double width)
{
    m_contentWidth = width;
    for (OrbitView *row : m_rows) row->setContentOffset(width);
}

void ManyRailView::resetItemSize(QSizeF size, double photoWidth)
{
    m_itemSize = size;
    m_photoWidth = photoWidth;
    for (OrbitView *row : m_rows) row->resetItemSize(size, photoWidth);
    restack();
}

// The sizes go from the outside in, so that the visible range is published from the new viewport.
void ManyRailView::resizeEvent(QResizeEvent *)
{
    m_contentView->setGeometry(rect());
    m_scrollView->setGeometry(m_contentView->rect());
    restack();
    refreshVisibleArea();
}

void ManyRailView::publishVisibleRange()
{
    GeneralModel &general = GeneralModel::shared();
    QRectF published = general.materailVisibleRect();
    const QWidget *viewport = m_scrollView->viewport();
    // setY keeps the bottom edge and so changes the height, which is why the height is set after
    // it. The x and width are left as they were.
    published.setY(m_scrollView->verticalScrollBar()->value());
    published.setHeight(viewport->height());
    general.setMaterailVisibleRect(published);
}

void ManyRailView::refreshVisibleArea()
{
    publishVisibleRange();
    const int top = m_scrollView->verticalScrollBar()->value();
    const int bottom = top + m_scrollView->viewport()->height();
    for (OrbitView *row : m_rows) {
        // Rows that merely touch an edge of the viewport count as in view.
        if (row->y() + row->height() >= top && bottom >= row->y()) row->resetItemSize(m_itemSize, m_photoWidth);
    }
}

// ---- Scrolling ----

void ManyRailView::scrollToPoint(QPointF point)
{
    m_contentOffsetX = point.x();
    for (OrbitView *row : m_rows) row->scrollToPoint(point);
}

// Like the plain scrollToPoint, this does not tell the delegate, so a scroll that came from it
// does not go back.
void ManyRailView::scrollToContentOffsetX(float x)
{
    m_contentOffsetX = double(x);
    for (OrbitView *row : m_rows) row->scrollToContentOffsetX(x);
}

void ManyRailView::scrollToPoint(QPointF point, OrbitView *row)
{
    m_contentOffsetX = point.x();
    for (OrbitView *other : m_rows)
        if (other != row) other->scrollToPoint(point);
    if (m_delegate) m_delegate->orbitScrollToPoint(point, this);
}

void ManyRailView::scrollToPoint(QPointF point, MaterialListView *)
{
    m_contentOffsetX = point.x();
    for (OrbitView *row : m_rows) row->scrollToContentOffsetX(float(point.x()));
    if (m_delegate) m_delegate->orbitScrollToPoint(point, this);
}

float ManyRailView::currentIndicatorPosition() const
{
    return m_delegate ? m_delegate->currentIndicatorPosition() : 0;
}

// ---- Adding and deleting tracks ----

void ManyRailView::addOrbit(OrbitView *row)
{
    if (!m_videoData || !row) return;
    const int64_t count = int64_t(m_videoData->orbits().size());
    if (count >= kMostOrbits) {
        WarnAlert::alertWithMessageText(QString(), tr("Ok"), QString(), QString(),
                                        tr("We can't do that, Quiblet Video supports 3 video tracks. "), window(),
                                        [](int) {});
        return;
    }
    const int64_t r = row->index();
    if (r + 1 < count) {
        m_videoData->insertOrbitWithIndex(r + 1);
        // Makes room before the new row is created: adding after row 0 of two turns row 1 into 2
        // and frees index 1.
        for (OrbitView *later : m_rows)
            if (later->index() > r) later->setIndex(later->index() + 1);
    } else {
        m_videoData->addOrbit();
    }
    addOrbitViewWithIndex(r + 1);
    const double height = moreOrbitsHeight();
    if (m_delegate) m_delegate->endAddOrbitContentHeight(height, this);
    // Scrolls to the end of the stack; a negative value for a short stack is limited by the scroll
    // bar.
    m_scrollView->verticalScrollBar()->setValue(int(std::lround(height - m_scrollView->height())));
    // Posted last, when project and rows agree again.
    OrbitVariation::post(OrbitVariation::kAdd, r + 1);
}

void ManyRailView::deleteOrbit(OrbitView *row)
{
    if (!m_videoData || !row) return;
    const int64_t d = row->index();
    const int64_t count = int64_t(m_videoData->orbits().size());
    if (d < 0 || d >= count) return;
    // Recorded while the track is still in the project.
    OVUndoManager::defaultManager().backupRemoveOrbit(d);
    m_videoData->removeOrbitWithIndex(d);
    // The only row is kept and shows whatever the project holds after the removal.
    if (count == 1) {
        reloadRow(row);
    } else {
        std::erase(m_rows, row);
        row->hide();
        row->deleteLater();
        for (OrbitView *later : m_rows) {
            // Rows after the deleted one move down by one index to match the project, then reload.
            if (later->index() <= d) continue;
            later->setIndex(later->index() - 1);
            reloadRow(later);
        }
    }
    restack();
}

void ManyRailView::orbitViewAdjustHeightWithOffset(double, OrbitView *)
{
    // The rows after it follow its new height.
    restack();
}

// ---- Drops and pastes ----

QPointF ManyRailView::documentPoint(QPointF windowPoint) const
{
    return window() ? QPointF(m_documentView->mapFrom(window(), windowPoint.toPoint())) : windowPoint;
}

void ManyRailView::draggedObject(const SourcePtr &source, QPointF windowPoint)
{
    if (!m_videoData || !source) return;
    const QPointF point = documentPoint(windowPoint);
    const int64_t count = int64_t(m_videoData->orbits().size());
    // Below the last row a new track is made for the clip. At the track limit the project takes
    // the clip itself, the time jumps to its start, and the last row is reloaded.
    if (point.y() >= moreOrbitsHeight()) {
        if (count < kMostOrbits) {
            m_videoData->addOrbit();
            OrbitView *row = addOrbitViewWithIndex(count);
            row->insertMaterialSource(source, QPointF(0, 0));
            reloadRow(row);
        } else {
            m_videoData->addSource(source);
            m_videoData->setCurrentTime(source->startTime());
            reloadRow(rowWithIndex(count - 1));
        }
        return;
    }
    for (OrbitView *row : m_rows) {
        if (row->geometry().contains(point.toPoint())) {
            // The hit test uses document coordinates, but the row is given the window point.
            row->insertMaterialSource(source, windowPoint);
            return;
        }
    }
}

void ManyRailView::pasteSource(const SourcePtr &source, QPointF cursorPoint, QPointF indicatorPoint)
{
    if (!source) return;
    OrbitView *row = rowWithIndex(source->orbitIndex());
    if (!row) return;
    // The cursor decides the place only when it is over the clip's own track; otherwise the
    // playhead's point is used.
    const bool onRow = row->geometry().contains(documentPoint(cursorPoint).toPoint());
    row->insertMaterialSource(source, onRow ? cursorPoint : indicatorPoint);
}

// ---- The nearest marker edge ----

std::optional<timeline::MarkerEdge> ManyRailView::recentlyTimeInfoWithPoint(QPointF windowPoint) const
{
    // Carries the nearest edge so far from row to row, and stays empty when no row offers one.
    std::optional<timeline::MarkerEdge> kept;
    for (const OrbitView *row : m_rows)
        kept = tracks::nearerEdge(kept, row->materialListView()->moveCurrentTimeWithPoint(windowPoint));
    return kept;
}

// ---- A clip carried between the tracks ----

void ManyRailView::willDraggedMaterialView(MaterialView *view, MaterialListView *)
{
    for (OrbitView *row : m_rows) row->willDraggedMaterialView(view);
}

void ManyRailView::draggingWithSource(const SourcePtr &source, QRectF rect, MaterialListView *)
{
    for (OrbitView *row : m_rows) row->draggingWithSource(source, rect);
}

void ManyRailView::draggedEndWithSource(const SourcePtr &source, QRectF rect, MaterialListView *)
{
    if (!source) return;
    // Read before the rows are asked, since the one that takes the clip may change its track.
    const int64_t from = source->orbitIndex();
    int64_t to = kNoOrbit;
    // A copy, so the loop holds even if taking the clip alters m_rows. The first row to accept
    // ends the search.
    for (OrbitView *row : std::vector<OrbitView *>(m_rows)) {
        if (row->isReceiveEndDraggedWithSource(source, rect)) {
            to = row->index();
            break;
        }
    }
    if (to == kNoOrbit && m_videoData) {
        // Nobody took it: the clip goes back to its place, and its track
        // gets back its gap, start times and transitions.
        const qsizetype position = m_videoData->preparedMovePosition(source);
        if (position >= 0 && from >= 0 && from < int64_t(m_videoData->orbits().size()))
            m_videoData->moveVideoMaterialFromSource(source, position, from);
    }
    // When nobody took the clip, to is kNoOrbit and just the source track is refreshed.
    updateOrbitWithOrbit(from, to);
    GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                         QStringLiteral("Edit_Success_Move_gav3"));
}

void ManyRailView::updateOrbitWithOrbit(int64_t a, int64_t b)
{
    for (OrbitView *row : m_rows) {
        const int64_t i = row->index();
        if (i == a || (b != a && b != kNoOrbit && i == b)) {
            // Transitions are reset before the row gets its clips again.
            row->resetTransition();
            reloadRow(row);
        }
    }
}
