// The timeline's layer rows: bars and headers built from the listed
// layers, their layout with the expanded keyframe rows, the bars' and the
// headers' reports, and reordering by header drag.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFrameToolbar.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/scale/LayerReorder.h"
#include "app/timeline/scale/LayerRows.h"
#include "app/timeline/view/IndexScrollDocumentView.h"
#include "app/timeline/view/TagIndexView.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

using namespace timeline;

namespace {

// Opacity of the other bars while one is dragged.
constexpr double kDimmed = 0.7;

// Keyframe panels and toolbars go once the event being handled is over.
void retire(QWidget *view)
{
    view->hide();
    view->deleteLater();
}
// Bars and headers go at once unless the rebuild comes from one of their
// own handlers (deleting the rest at once keeps a rebuild linear: each
// deferred deletion scans the posted events).
void retireRow(QWidget *view, bool handlingEvent)
{
    if (handlingEvent) retire(view);
    else delete view;
}

} // namespace

const QString TimeLineView::kAdjustOrderNotification = QStringLiteral("AdjustOrderNotification");

std::vector<TimeLineTagView *> TimeLineView::tagViews() const
{
    std::vector<TimeLineTagView *> bars;
    for (const LayerRow &row : m_rows) bars.push_back(row.bar);
    return bars;
}

std::vector<TagIndexView *> TimeLineView::tagIndexViews() const
{
    std::vector<TagIndexView *> headers;
    for (const LayerRow &row : m_rows) headers.push_back(row.header);
    return headers;
}

KeyFramesPanel *TimeLineView::keyFramesPanelOf(const SourcePtr &source) const
{
    for (const KeyFrameRows &rows : m_keyFrameRows)
        if (rows.source == source) return rows.panel;
    return nullptr;
}

KeyFrameToolbar *TimeLineView::keyFrameToolbarOf(const SourcePtr &source) const
{
    for (const KeyFrameRows &rows : m_keyFrameRows)
        if (rows.source == source) return rows.toolbar;
    return nullptr;
}

TimeLineTagView *TimeLineView::barOf(const SourcePtr &source) const
{
    for (const LayerRow &row : m_rows)
        if (row.source == source) return row.bar;
    return nullptr;
}

// Position in m_annotations, counted from 0, or -1 when the layer is not listed. Headers carry
// this number plus one.
int TimeLineView::rowOf(const SourcePtr &source) const
{
    const auto found = std::find(m_annotations.begin(), m_annotations.end(), source);
    return found == m_annotations.end() ? -1 : int(found - m_annotations.begin());
}

// Replaces the bars and headers for m_annotations, then lays them out. The sources are
// dereferenced on the way, so the list must hold no null; setShowType filters those out.
void TimeLineView::rebuildRows()
{
    // Bars and headers are built anew; keyframe panels and toolbars stay
    // for layers still listed with their keyframes shown.
    for (const LayerRow &row : m_rows) {
        retireRow(row.bar, row.bar->isHandlingEvent());
        retireRow(row.header, row.header->isHandlingEvent());
    }
    m_rows.clear();
    // These point at bars that have just been deleted or retired, so a rebuild also drops a drag
    // in progress.
    m_currentTagView = nullptr;
    m_sortTagViews.clear();
    std::vector<KeyFrameRows> kept;
    for (const KeyFrameRows &rows : m_keyFrameRows) {
        // Panels go when their layer is null, unlisted or has its keyframes hidden. Of several
        // entries for one layer the first is kept.
        const bool stays = rows.source && rows.source->isShowKeyFrames()
                           && std::find(m_annotations.begin(), m_annotations.end(), rows.source) != m_annotations.end()
                           && std::none_of(kept.begin(), kept.end(),
                                           [&rows](const KeyFrameRows &other) { return other.source == rows.source; });
        if (stays) {
            kept.push_back(rows);
        } else {
            retire(rows.panel);
            retire(rows.toolbar);
        }
    }
    m_keyFrameRows = kept;

    // Holds one name per listed layer in the same order, and an empty one leaves the bar's own
    // name in place.
    const QStringList names = temporaryTagNames(m_annotations);
    for (size_t i = 0; i < m_annotations.size(); ++i) {
        const SourcePtr &source = m_annotations[i];
        TimeLineTagView *bar = TimeLineTagView::createWithSourceInfo(source, m_barDocument);
        if (!names.at(qsizetype(i)).isEmpty()) bar->setTempTagName(names.at(qsizetype(i)));
        bar->setDelegate(this);
        bar->show();
        auto *header = new TagIndexView(m_indexDocument);
        // Counted from 1, unlike the row numbers; highlightCurrentHeader and moveOriginIndex
        // convert between the two.
        header->setIndex(int(i) + 1);
        header->setTagInfo(source);
        header->setDelegate(m_indexDocument);
        // The header takes its colours from the bar, so the bar has to be created first.
        header->setColors(bar->colors());
        header->show();
        m_rows.push_back({source, bar, header});
    }
    layoutRows();
    // The current source's header stays highlighted across rebuilds.
    highlightCurrentHeader();
}

// Works in two passes, because turning y-up frames into widget coordinates needs the final
// document height. Row 0 is therefore at the bottom: with bars 20 high and a gap of 2, two rows
// start at 0 and 22, the height is 44, and their widget tops become 24 and 2.
void TimeLineView::layoutRows()
{
    const double height = barHeight(m_objectScale);
    const double scale = m_scaleWidth;
    struct Placed {
        QWidget *view;
        QRectF frame; // y up
    };
    std::vector<Placed> placed;
    float y = 0;
    for (const LayerRow &row : m_rows) {
        const SourcePtr &source = row.source;
        const QRectF bar(source->startTime() * scale, double(y), source->duration() * scale, height);
        // The panel takes the lower part of the slot and the bar sits above it. The toolbar beside
        // it in the header column gets the same height, which keeps both columns level.
        if (source->isShowKeyFrames()) {
            for (const KeyFrameRows &rows : m_keyFrameRows) {
                if (rows.source != source) continue;
                const double panelHeight = rows.panel->height();
                placed.push_back({rows.toolbar, QRectF(0, double(y), kHeaderColumnWidth, panelHeight)});
                placed.push_back({rows.panel, QRectF(bar.x(), double(y), bar.width(), panelHeight)});
                y += float(panelHeight);
                break;
            }
        }
        placed.push_back({row.bar, QRectF(bar.x(), double(y), bar.width(), height)});
        placed.push_back({row.header, QRectF(0, double(y), kHeaderColumnWidth, height)});
        y += float(height + kRowGap);
    }
    const double documentHeight = m_rows.empty() ? 0.0 : double(y);
    const int h = int(std::ceil(documentHeight));
    // Done quietly, as a changed document size can shift the scroll bars without the user
    // scrolling.
    m_scrollView->quietly([&] { m_barDocument->resize(int(std::ceil(documentWidth())), h); });
    m_indexDocument->resize(kHeaderColumnWidth, h);
    for (const Placed &each : placed) {
        const QRectF frame = platform::flippedRect(each.frame, h);
        // Bars receive the fractional frame, since frameChangeWithOVSource turns it back into
        // times; other widgets take whole pixels.
        if (auto *bar = qobject_cast<TimeLineTagView *>(each.view)) bar->setFrame(frame);
        else each.view->setGeometry(frame.toRect());
    }
}

// No current source, or one that is not listed, gives row -1 and deselects every header.
void TimeLineView::highlightCurrentHeader()
{
    const SourcePtr current = m_videoData ? m_videoData->currentSource() : nullptr;
    const int row = current ? rowOf(current) : -1;
    for (const LayerRow &each : m_rows) each.header->setSelected(row >= 0 && each.header->index() - 1 == row);
}

// ---- The bars' reports

void TimeLineView::frameChangeWithOVSource(const SourcePtr &source, TimeLineTagView *bar, bool)
{
    // The reverse of layoutRows: at 50 points per second, a bar at x 150 with width 300 gives a
    // start of 3 s and a duration of 6 s.
    if (!source || !(m_scaleWidth > 0)) return;
    source->setStartTime(bar->frame().x() / m_scaleWidth);
    source->setDuration(bar->frame().width() / m_scaleWidth);
}

// Goes the other way from frameChangeWithOVSource: the layer's duration sets the bar's width, and
// the project then works out its play duration anew.
void TimeLineView::resetDurationWithTagView(TimeLineTagView *bar)
{
    const SourcePtr source = bar->tagInfo();
    if (!source) return;
    QRectF frame = bar->frame();
    frame.setWidth(source->duration() * m_scaleWidth);
    bar->setFrame(frame);
    if (m_videoData) m_videoData->resetPlayDuration();
}

// Shows the trim cursor on the document itself when the pointer hovers where a bar wants it. The
// event is watched without being consumed, so normal handling continues.
bool TimeLineView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_barDocument && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        // Moves with a button held belong to a drag and leave the cursor alone.
        if (move->buttons() == Qt::NoButton) {
            const bool trim = std::any_of(m_rows.begin(), m_rows.end(), [move](const LayerRow &row) {
                return row.bar->showsTrimCursorAt(move->position());
            });
            if (trim) {
                m_barDocument->setCursor(TimeLineTagView::trimHoverCursor());
                m_documentTrimCursor = true;
            } else if (m_documentTrimCursor) {
                // m_documentTrimCursor tells that the cursor was set here, so it is removed once
                // and not on each move.
                m_barDocument->unsetCursor();
                m_documentTrimCursor = false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimeLineView::tagViewMouseUp()
{
    removeCurrentCursor();
}

void TimeLineView::removeAnnotation(TimeLineTagView *bar)
{
    const SourcePtr source = bar ? bar->tagInfo() : nullptr;
    if (!source || !m_videoData) return;
    // Recorded before the removal, while the project still holds the layer at its place.
    OVUndoManager::defaultManager().backupRemoveSource(source);
    m_videoData->removeSource(source);
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationDelete, {QVariant::fromValue(source)});
}

// Adds or retires the keyframe rows of one layer. The layer's isShowKeyFrames flag is not touched
// here, yet layoutRows places only panels whose flag is on, so it has to be set before this is
// called.
void TimeLineView::isShowKeyFramePanel(bool show, TimeLineTagView *bar)
{
    const SourcePtr source = bar ? bar->tagInfo() : nullptr;
    if (!source) return;
    if (show) {
        auto *panel = new KeyFramesPanel(m_barDocument);
        // Starts with no height; layoutRows reads the height the panel has by then and sets its
        // final place.
        panel->setGeometry(bar->geometry().x(), 0, bar->geometry().width(), 0);
        panel->setSource(source);
        panel->show();
        auto *toolbar = new KeyFrameToolbar(m_indexDocument);
        toolbar->setSource(source);
        toolbar->show();
        m_keyFrameRows.push_back({source, panel, toolbar});
    } else {
        const auto found = std::find_if(m_keyFrameRows.begin(), m_keyFrameRows.end(),
                                        [&source](const KeyFrameRows &rows) { return rows.source == source; });
        // Nothing was shown for this layer, so the layout stands as it is.
        if (found == m_keyFrameRows.end()) return;
        retire(found->panel);
        retire(found->toolbar);
        m_keyFrameRows.erase(found);
    }
    layoutRows();
}

// ---- Selection from a header

void TimeLineView::tagIndexSelected(bool selected, int row)
{
    if (row < 0 || row >= int(m_annotations.size())) return;
    // Held by value, so the layer outlives any change of the list that setCurrentSource sets off.
    // The bar is looked up afterwards for the same reason.
    const SourcePtr source = m_annotations[size_t(row)];
    if (m_videoData) m_videoData->setCurrentSource(selected ? source : nullptr);
    if (TimeLineTagView *bar = barOf(source)) {
        if (selected) bar->setFocus(Qt::MouseFocusReason);
        else bar->clearFocus();
    }
}

// ---- Reordering by header drag

void TimeLineView::willMoveTag(int row, TagIndexView *header)
{
    m_moveIndex = row;
    m_sortTagViews = tagViews();
    // Widget y grows downwards while row 0 is at the bottom, so sorting by falling y makes
    // positions in m_sortTagViews equal row numbers.
    std::sort(m_sortTagViews.begin(), m_sortTagViews.end(),
              [](const TimeLineTagView *a, const TimeLineTagView *b) { return a->y() > b->y(); });
    for (TimeLineTagView *bar : m_sortTagViews) bar->setAlphaValue(kDimmed);
    if (row < 0 || row >= int(m_sortTagViews.size())) return;
    m_currentTagView = m_sortTagViews[size_t(row)];
    m_currentTagView->setAlphaValue(1);
    m_currentTagView->raise();
    QRectF frame = m_currentTagView->frame();
    // Header and bar share the same vertical coordinates, so the header's y can be used directly.
    frame.moveTop(header->y());
    m_currentTagView->setFrame(frame);
    // The dragged layer's keyframes collapse for the drag.
    const SourcePtr source = m_currentTagView->tagInfo();
    const auto found = std::find_if(m_keyFrameRows.begin(), m_keyFrameRows.end(),
                                    [&source](const KeyFrameRows &rows) { return rows.source == source; });
    if (found != m_keyFrameRows.end()) {
        // The flag is cleared along with the panel, so a later layout does not reserve space for
        // it. Nothing in the drag turns it on again.
        source->setIsShowKeyFrames(false);
        retire(found->panel);
        retire(found->toolbar);
        m_keyFrameRows.erase(found);
    }
}

// The bar follows the header vertically and keeps its x. The scroll is silent, so the current time
// does not change.
void TimeLineView::movingToPoint(TagIndexView *header, int scrollY)
{
    if (!m_currentTagView) return;
    QRectF frame = m_currentTagView->frame();
    frame.moveTop(header->y());
    m_currentTagView->setFrame(frame);
    m_scrollView->scrollContentTo(QPoint(m_scrollView->visibleOrigin().x(), scrollY));
}

void TimeLineView::moveOriginIndex(int from, int to)
{
    if (from < 0 || to < 0 || from >= int(m_sortTagViews.size()) || to >= int(m_sortTagViews.size())) return;
    TimeLineTagView *moved = m_sortTagViews[size_t(from)];
    m_sortTagViews.erase(m_sortTagViews.begin() + from);
    // The position counts after the removal, so it is where the bar ends up: moving A from 0 to 2
    // in A, B, C, D gives B, C, A, D.
    m_sortTagViews.insert(m_sortTagViews.begin() + to, moved);
    const double h = m_barDocument->height();
    const double pitch = rowPitch(m_objectScale);
    float y = 0;
    for (TimeLineTagView *bar : m_sortTagViews) {
        const SourcePtr source = bar->tagInfo();
        // The dragged bar follows its header instead, but its slot still counts below, which
        // leaves a gap where it would land.
        if (bar != m_currentTagView) {
            if (source->isShowKeyFrames()) {
                if (KeyFramesPanel *panel = keyFramesPanelOf(source)) {
                    const QRectF up(panel->x(), double(y), panel->width(), panel->height());
                    panel->setGeometry(platform::flippedRect(up, h).toRect());
                    if (KeyFrameToolbar *toolbar = keyFrameToolbarOf(source))
                        toolbar->setGeometry(platform::flippedRect(QRectF(0, double(y), kHeaderColumnWidth,
                                                                          panel->height()), h).toRect());
                    y += float(panel->height());
                }
            }
            const QRectF up(bar->frame().x(), double(y), bar->frame().width(), bar->frame().height());
            bar->setFrame(platform::flippedRect(up, h));
        }
        // m_annotations keeps its old order during the drag, so a header is still found by its
        // original number.
        const int row = rowOf(source);
        for (TagIndexView *header : tagIndexViews())
            if (header->index() == row + 1) header->move(header->x(), bar->y());
        y += float(pitch);
    }
}

void TimeLineView::moveEndToIndex(int row)
{
    TimeLineTagView *dragged = m_currentTagView;
    for (TimeLineTagView *bar : m_sortTagViews) bar->setAlphaValue(1);
    // Without a dragged bar or a project there is nothing to reorder; the opacity is already
    // restored and the drag state is dropped.
    if (!dragged || !m_videoData) {
        m_sortTagViews.clear();
        m_currentTagView = nullptr;
        return;
    }
    const QRectF up(dragged->frame().x(), double(row) * rowPitch(m_objectScale), dragged->frame().width(),
                    dragged->frame().height());
    dragged->setFrame(platform::flippedRect(up, m_barDocument->height()));

    const SourcePtr source = dragged->tagInfo();
    // The rows show only layers of the chosen type, so a row number is no index here. With A, X,
    // B, C stored and X unlisted, B is row 1 but stored at 2.
    const auto &stored = m_videoData->allSources();
    auto storedIndex = [&stored](const SourcePtr &layer) {
        return qsizetype(std::find(stored.begin(), stored.end(), layer) - stored.begin());
    };
    const qsizetype from = storedIndex(source);
    // Recorded before the move, while from is still the layer's stored index.
    OVUndoManager::defaultManager().backupLayerOrderOfSource(source, 0, from);
    std::optional<qsizetype> below;
    std::optional<qsizetype> above;
    // The layer under the new row is the reference; the bottom row has none and uses the one above
    // it. A lone layer has neither.
    if (row > 0 && row - 1 < int(m_sortTagViews.size())) below = storedIndex(m_sortTagViews[size_t(row - 1)]->tagInfo());
    else if (row == 0 && m_sortTagViews.size() > 1) above = storedIndex(m_sortTagViews[1]->tagInfo());
    // Without a target index the stored order stays, but the notifications below still go out.
    if (const auto to = reorderStoredIndex(from, below, above)) m_videoData->moveAnnotationFromIndex(from, *to, 0);
    platform::NotificationCenter::defaultCenter().postNotification(kAdjustOrderNotification,
                                                                   QVariant::fromValue(source));
    // Dropped before the variation is posted, because a rebuild in response would delete these
    // bars.
    m_sortTagViews.clear();
    m_currentTagView = nullptr;
    VideoDataManager::postSourcesVariation(QStringLiteral("AdjustOrder"), {});
}
