// The clip row's transitions: added from a clip's menu and the transition
// list, previewed and dropped from the transition picker, removed from a
// marker, and lengthened or shortened by dragging a marker's edge; a press
// in a marker's middle near a clip's edge goes on to that clip (its trim).
// Every change goes through the project's track list and records its undo.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListDraggedDelegate.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "app/tracks/transition/TransitionPlacement.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString kOpenTransitionList = QStringLiteral("openTransitionList");
constexpr double kScrollLead = 300;
constexpr double kWideClip = 500;
// Pixels from a clip's left or right side within which a press on a marker's middle is handed to
// the clip.
constexpr double kHandOverReach = 10;

void reportTransition()
{
    GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                         QStringLiteral("Effect_Success_Transition_gav3"));
}

// The seconds of a clip summary's end ("first" or "tail"), 0 without one.
double summaryDuration(const std::shared_ptr<OVSource> &clip, const char *end)
{
    const QVariantMap info = clip->transitionInfo().value(QLatin1String(end)).toMap();
    return info.value(QStringLiteral("duration")).toDouble();
}

} // namespace

// Gives null without a project or for an index outside the track list, so callers need one test
// for both. The range is checked before the cast, since a negative index would turn into a huge
// size_t.
std::shared_ptr<OrbitProperty> MaterialListView::orbit() const
{
    const auto video = project();
    if (!video || m_orbitIndex < 0 || m_orbitIndex >= int64_t(video->orbits().size())) return nullptr;
    return video->orbits()[size_t(m_orbitIndex)];
}

// Sends a copy of the event with its position converted to the target's coordinates; buttons,
// modifiers and global position stay the same. sendEvent runs the target's handler before it
// returns, so the copy can live on the stack. Whether the target accepts it does not show on the
// original event.
void MaterialListView::forwardMouse(QMouseEvent *event, QWidget *to)
{
    if (!event || !to) return;
    const QPointF local = to->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    QCoreApplication::sendEvent(to, &copy);
}

// ---- Added from the clip menu ----

void MaterialListView::willAddTransitionWithLocation(int location, MaterialView *view)
{
    if (!view) return;
    const double right = view->x() + view->width();
    double x = 0;
    // For the head, a clip at 1000 scrolls to 700 and one at 200 to 0. For the tail, a clip at
    // 1000 that is 800 wide ends at 1800 and scrolls to 1500; one 400 wide is not wide enough for
    // that lead and scrolls to its middle, 1200.
    if (location == OrbitTransition::Head)
        x = std::max(0.0, view->x() - kScrollLead);
    else
        x = view->width() > kWideClip ? right - kScrollLead : right - view->width() / 2.0;
    if (m_draggedDelegate)
        m_draggedDelegate->scrollToPoint(QPointF(x, 0), this);
    else
        scrollToPoint(QPointF(x, 0));
    layoutRow();
    platform::NotificationCenter::defaultCenter().postNotification(kOpenTransitionList);
}

// The notice brings only the type; the clip and its end wait in GeneralModel's pending record.
// Other rows hear the same notice, so the clip's track index and its place in this row's list
// decide which row acts.
void MaterialListView::addTransitionNotification(int type)
{
    const auto video = project();
    const auto track = orbit();
    const QVariantMap pending = GeneralModel::shared().willAddTransitionInfo();
    const auto clip = pending.value(QStringLiteral("source")).value<SourcePtr>();
    if (!video || !track || !clip || clip->orbitIndex() != m_orbitIndex) return;
    const auto at = std::find(m_materials.begin(), m_materials.end(), clip);
    if (at == m_materials.end()) return;
    video->setNeedSave(true);
    const int location = pending.value(QStringLiteral("location")).toInt();
    if (location != OrbitTransition::Head && location != OrbitTransition::Tail) return;
    // The opposite end's transition already uses part of the clip, so its length goes into the
    // sum. When menuTransitionLength finds no length, nothing is added.
    const double otherEnd = summaryDuration(clip, location == OrbitTransition::Head ? "tail" : "first");
    const std::optional<double> length = tracks::menuTransitionLength(clip->duration(), otherEnd);
    if (!length) return;

    auto transition = std::make_shared<OrbitTransition>();
    transition->setLocation(location);
    transition->setTransitionType(type);
    transition->setDurations({*length});
    transition->setMaterialIndexs({int64_t(at - m_materials.begin())});
    // Through the track's own check; the undo step only for what was added.
    if (!video->addTransition(track, transition)) return;
    OVUndoManager::defaultManager().backupAddTransition(transition, track);
    if (MaterialView *view = materialViewOfSource(clip)) view->removeTranstionMarker();
    updateSourceTransition();
    resetTransition();
    layoutRow();
    video->resetPlayDuration();
    reportTransition();
}

// ---- Removed from a marker ----

void MaterialListView::removeTransition(OrbitTransitionView *view)
{
    if (!view) return;
    const auto video = project();
    const auto track = orbit();
    // A shared reference of its own, because the marker view is discarded before the method ends.
    const TransitionPtr transition = view->transition();
    if (video && track && transition) {
        video->setNeedSave(true);
        // A marker can stand for a transition that has already left the track. Then no undo step
        // is recorded and only the marker goes. Otherwise the step is recorded while the track
        // still holds the transition.
        const auto &list = track->transitionInfo();
        if (std::find(list.begin(), list.end(), transition) != list.end()) {
            OVUndoManager::defaultManager().backupRemoveTransition(transition, track);
            video->removeTransition(track, transition);
        }
    }
    if (view == m_currentTransitionView) m_currentTransitionView = nullptr;
    discardView(view);
    layoutRow();
    if (video) {
        video->save();
        video->resetPlayDuration();
    }
    updateSourceTransition();
}

// ---- The picker's drag: preview and drop ----

std::vector<MaterialView *> MaterialListView::markerViews() const
{
    // The list holds QPointers, which turn null when a clip view is destroyed, so dead views drop
    // out here.
    std::vector<MaterialView *> views;
    for (const QPointer<MaterialView> &view : m_markerViewAry)
        if (view) views.push_back(view);
    return views;
}

void MaterialListView::clearTransitionPreview()
{
    for (MaterialView *view : markerViews()) view->removeTranstionMarker();
    m_markerViewAry.clear();
    m_draggingLocation = 0;
}

namespace {

// Where the picker's cell would put a transition among the row's clip
// views (document order), with the views themselves.
struct PlacedSpot {
    // 0 means that the cell is over no usable place. Otherwise there is one view for a clip's end
    // and two for a place between clips.
    int location = 0;
    std::vector<MaterialView *> views;
};

// locateTransition sees only rectangles and answers with positions in that list. The frames are
// built in the order of the views, so the same positions lead back to the views.
PlacedSpot placeCell(const std::vector<MaterialView *> &views, QRectF cell, double keyFrameHeight, double clipHeight)
{
    std::vector<QRectF> frames;
    for (const MaterialView *view : views) frames.push_back(QRectF(view->geometry()));
    const tracks::TransitionSpot spot = tracks::locateTransition(cell, frames, keyFrameHeight, clipHeight);
    PlacedSpot placed{spot.location, {}};
    for (size_t i : spot.views) placed.views.push_back(views[i]);
    return placed;
}

} // namespace

// Runs whenever the dragged cell's frame changes, in each row. An empty frame, a cell centred
// outside this row, a disabled row or a refused transition takes the markers down, so at most the
// row under the cell shows them. The frame is in window coordinates and is converted before it is
// compared with clips.
void MaterialListView::previewTransition()
{
    const QRectF frame = GeneralModel::shared().draggingItemFrame();
    const QWidget *top = window();
    if (!top || frame.isEmpty()) {
        clearTransitionPreview();
        return;
    }
    const QPointF centre = mapFrom(top, frame.center().toPoint());
    const auto track = orbit();
    if (m_isDisable || !track || !rect().contains(centre.toPoint())) {
        clearTransitionPreview();
        return;
    }
    const QRectF cell(m_documentView->mapFrom(top, frame.topLeft().toPoint()), frame.size());
    const PlacedSpot spot = placeCell(materialViews(), cell, m_keyFrameHeight, m_itemSize.height());
    if (spot.location == 0) {
        clearTransitionPreview();
        return;
    }
    OrbitTransition trial;
    trial.setLocation(spot.location);
    trial.setTransitionType(int32_t(GeneralModel::shared().dragedTransitionType()));
    const auto indexOf = [this](const MaterialView *view) {
        return int64_t(std::find(m_materials.begin(), m_materials.end(), view->source()) - m_materials.begin());
    };
    bool refused = false;
    if (spot.views.size() == 1) {
        refused = VideoDataManager::isBlendTransition(trial.transitionType());
        trial.setMaterialIndexs({indexOf(spot.views.front())});
    } else {
        const int64_t i0 = indexOf(spot.views[0]);
        const int64_t i1 = indexOf(spot.views[1]);
        trial.setMaterialIndexs({std::min(i0, i1), std::max(i0, i1)});
        // The pixel gap is turned into seconds: at 50 pixels per second, 2 pixels are 0.04 s and
        // pass, while 3 pixels are 0.06 s and are refused.
        const double gap = (spot.views[1]->x() - (spot.views[0]->x() + spot.views[0]->width())) / m_itemSize.width();
        refused = gap > 0.05;
    }
    if (refused || !track->isAllowAddTranstion(trial)) {
        clearTransitionPreview();
        return;
    }
    const std::vector<MaterialView *> shown = markerViews();
    // The same place on the same clips keeps its markers, so they are not taken down and put up
    // again with each small movement.
    if (spot.location == m_draggingLocation && shown == spot.views) return;
    clearTransitionPreview();
    // Set after the clearing, which puts it back to 0.
    m_draggingLocation = spot.location;
    for (MaterialView *view : spot.views) m_markerViewAry.emplace_back(view);
    if (spot.location == OrbitTransition::Between) {
        const int64_t i0 = indexOf(spot.views[0]);
        const int64_t i1 = indexOf(spot.views[1]);
        // The flag is true for the later clip of the pair, whose head takes the marker. With i0 =
        // 2 and i1 = 3 the first view gets false and the second true, matching the single-clip
        // case, where true goes with Head.
        spot.views[0]->willAddTransitionLocation(3, i1 < i0);
        spot.views[1]->willAddTransitionLocation(3, i0 < i1);
    } else {
        spot.views.front()->willAddTransitionLocation(spot.location, spot.location == OrbitTransition::Head);
    }
}

// Works the place out anew from the dragged cell's frame instead of relying on the preview, which
// is cleared first. The result tells whether the transition stayed on the track, not just whether
// the project took it at first.
bool MaterialListView::dropTransition(int type)
{
    clearTransitionPreview();
    const auto video = project();
    const auto track = orbit();
    const QWidget *top = window();
    if (!video || !track || !top || m_isDisable) return false;
    video->setNeedSave(true);
    const QRectF frame = GeneralModel::shared().draggingItemFrame();
    const QRectF cell(m_documentView->mapFrom(top, frame.topLeft().toPoint()), frame.size());
    const PlacedSpot spot = placeCell(materialViews(), cell, m_keyFrameHeight, m_itemSize.height());
    if (spot.location == 0) return false;

    QList<int64_t> indexs;
    for (const MaterialView *view : spot.views) {
        const auto at = std::find(m_materials.begin(), m_materials.end(), view->source());
        if (at == m_materials.end()) return false;
        indexs.push_back(int64_t(at - m_materials.begin()));
    }
    std::sort(indexs.begin(), indexs.end());
    if (spot.location == OrbitTransition::Between) {
        const SourcePtr &first = m_materials[size_t(indexs[0])];
        const SourcePtr &second = m_materials[size_t(indexs[1])];
        // Measured from the clips' times, not from whole pixels as in the preview, and with a
        // tighter limit of 0.01 s.
        if (second->startTime() - (first->startTime() + first->duration()) > 0.01) return false;
    }
    auto transition = std::make_shared<OrbitTransition>();
    transition->setMaterialIndexs(indexs);
    transition->setLocation(spot.location);
    transition->setTransitionType(type);
    // Added first and given its lengths afterwards, once the room on the clips is known. If it
    // does not fit it is taken off again below, which is why the undo step is recorded only in the
    // branch that keeps it.
    if (!video->addTransition(track, transition)) return false;
    reportTransition();

    // Each clip's room: its length less what the first other transition
    // on it takes.
    std::vector<tracks::ClipRoom> rooms;
    for (const int64_t index : indexs) {
        tracks::ClipRoom room;
        room.length = m_materials[size_t(index)]->duration();
        for (const TransitionPtr &other : track->transitionInfo()) {
            if (other == transition) continue;
            const qsizetype j = other->materialIndexs().indexOf(index);
            if (j < 0) continue;
            // An overlap takes its whole length from the clip, another transition only the part
            // that belongs to this clip. A 4 s clip with a 1.5 s part in a plain two-clip
            // transition has length 4 and taken 1.5.
            room.taken = other->isOverlap() ? other->totalDuration() : other->durationAtIndex(j);
            room.isFirst = j == 0 || other->location() == OrbitTransition::Head;
            break;
        }
        rooms.push_back(room);
    }
    const tracks::TransitionDrop drop =
        tracks::dropTransition(spot.location, transition->isOverlap(), rooms, QRectF(spot.views.front()->geometry()),
                               m_itemSize.width());
    if (drop.kept) {
        transition->setDurations(drop.durations);
        OVUndoManager::defaultManager().backupAddTransition(transition, track);
    } else {
        video->removeTransition(track, transition);
    }
    // From here on both outcomes share the steps, so the row and the saved project also match
    // after a transition was taken off again.
    updateSourceTransition();
    resetTransition();
    layoutRow();
    video->setNeedSave(true);
    video->save();
    video->resetPlayDuration();
    return drop.kept;
}

// ---- A marker's gestures ----

void MaterialListView::bladeSourceWithEvent(QMouseEvent *event, OrbitTransitionView *)
{
    // A marker lies over the clips and receives the blade's press in their place; the first
    // visible clip under the pointer gets it.
    const QPointF point = m_documentView->mapFromGlobal(event->globalPosition());
    for (MaterialView *view : materialViews()) {
        if (!view->isVisible() || !QRectF(view->geometry()).contains(point)) continue;
        forwardMouse(event, view);
        return;
    }
}

// Returns true when the gesture is taken up, either as a drag of the marker's edge or as a press
// passed to a clip. It fills the members that draggingWithPoint and draggingEndEvent rely on, so
// it has to run before them.
bool MaterialListView::willDraggedTranstion(const TransitionPtr &transition, QMouseEvent *event,
                                            OrbitTransitionView *view)
{
    if (!transition || !view) return false;
    const auto viewOfIndex = [this](int64_t index) -> MaterialView * {
        return index >= 0 && size_t(index) < m_materials.size() ? materialViewOfSource(m_materials[size_t(index)])
                                                                : nullptr;
    };
    if (view->isAdjustTransition()) {
        if (!m_dragCursor) {
            m_dragCursor = true;
            setCursor(shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(15, 10)));
        }
        const QList<int64_t> &indexs = transition->materialIndexs();
        m_materialVieArray.clear();
        if (transition->isOverlap()) {
            // Kept in index order, so the drag finds the first clip at the front and the last at
            // the back.
            for (const int64_t index : indexs)
                if (MaterialView *clip = viewOfIndex(index)) m_materialVieArray.emplace_back(clip);
        } else {
            for (MaterialView *clip : materialViews()) clip->removeTrack();
            // Picks the clip whose share the edge changes. For clips 2 and 3 the left edge belongs
            // to clip 2 and the right edge to clip 3; a transition on a single clip has just that
            // one.
            if (!indexs.isEmpty())
                m_transiMaterView = viewOfIndex(view->isLeft() || transition->location() != OrbitTransition::Between
                                                    ? indexs.front()
                                                    : indexs.back());
        }
        return true;
    }
    // A press in the middle near a clip's edge trims that clip.
    const QPointF point = m_documentView->mapFromGlobal(event->globalPosition());
    for (MaterialView *clip : materialViews()) {
        if (!clip->isVisible() || !QRectF(clip->geometry()).contains(point)) continue;
        const double right = clip->x() + clip->width();
        // A clip from 100 to 300 takes presses beyond 290, or beyond 100 and before 110. Between
        // those bands the press is left alone and false is returned.
        const bool nearEdge =
            point.x() > right - kHandOverReach || (point.x() > clip->x() && point.x() - clip->x() < kHandOverReach);
        if (!nearEdge) return false;
        // Both members are set before the press is forwarded, because the clip handles it at once.
        // trimEndWithSource later uses the marker to discard it if its transition went.
        m_currentTransitionView = view;
        m_transiMaterView = clip;
        forwardMouse(event, clip);
        return true;
    }
    return false;
}

// Three cases: a drag begun in the marker's middle goes on to the clip, an overlap changes its
// transition and the layout at each step, and other transitions only move the marker, their length
// being stored by draggingEndEvent.
void MaterialListView::draggingWithPoint(QPointF windowPoint, QMouseEvent *event, OrbitTransitionView *view)
{
    if (!view || !view->transition()) return;
    if (!view->isAdjustTransition()) {
        if (m_transiMaterView) forwardMouse(event, m_transiMaterView);
        return;
    }
    const QWidget *top = window();
    const double px = top ? m_documentView->mapFrom(top, windowPoint.toPoint()).x() : windowPoint.x();
    const double W = m_itemSize.width();
    const TransitionPtr transition = view->transition();
    if (transition->isOverlap()) {
        if (m_materialVieArray.empty() || !m_materialVieArray.front() || !m_materialVieArray.back()) return;
        MaterialView *first = m_materialVieArray.front();
        MaterialView *last = m_materialVieArray.back();
        first->removeTrack();
        last->removeTrack();
        tracks::OverlapEdge step;
        step.isLeft = view->isLeft();
        step.markerX = view->x();
        step.markerWidth = view->width();
        step.pointerX = px;
        step.scale = W;
        step.firstDuration = first->source()->duration();
        // The other transitions on the two clips, at the first one's head and the last one's tail,
        // limit how far the overlap can grow.
        step.firstHead = summaryDuration(first->source(), "first");
        step.lastDuration = last->source()->duration();
        step.lastTail = summaryDuration(last->source(), "tail");
        const std::optional<double> n = tracks::overlapEdgeStep(step);
        if (!n) return;
        // One entry: the clips overlap by the whole length.
        transition->setDurations({*n});
        // The length of an overlap decides where the clips lie, so the row is laid out again
        // before the marker shows its new duration.
        layoutRow();
        view->setDuration(*n);
        return;
    }
    if (!m_transiMaterView) return;
    tracks::MarkerEdgeStep step;
    // A head transition is changed at its right edge and a tail transition at its left; between
    // clips it is the edge that was grabbed.
    step.rightEdge = transition->location() == OrbitTransition::Head
                  || (transition->location() == OrbitTransition::Between && !view->isLeft());
    step.markerX = view->x();
    step.markerWidth = view->width();
    step.pointerX = px;
    step.clipLeft = m_transiMaterView->x();
    step.clipRight = m_transiMaterView->x() + m_transiMaterView->width();
    for (const OrbitTransitionView *other : transitionViews())
        if (other != view) step.others.emplace_back(other->x(), other->x() + other->width());
    // The pair is the marker's new x and width. Without a result the marker keeps its frame, and
    // the duration below is still taken from its width: 75 pixels at 50 per second are 1.5 s.
    if (const auto moved = tracks::markerEdgeStep(step))
        view->setGeometry(int(std::lround(moved->first)), view->y(), int(std::lround(moved->second)), view->height());
    view->setDuration(float(view->width() / W));
}

// The left edge counts as taken and the right edge as free: a marker at 100 with width 40 refuses
// 100 to just under 140 and allows 140.
bool MaterialListView::isValidDraggedWithOffset(double x, OrbitTransitionView *view) const
{
    for (const OrbitTransitionView *other : transitionViews())
        if (other != view && other->x() <= x && x < other->x() + other->width()) return false;
    return true;
}

void MaterialListView::draggingEndEvent(QMouseEvent *event, OrbitTransitionView *view)
{
    if (m_dragCursor) {
        m_dragCursor = false;
        unsetCursor();
    }
    const TransitionPtr transition = view ? view->transition() : nullptr;
    const double W = m_itemSize.width();
    if (view && transition && view->isAdjustTransition()) {
        // Gives back the track areas that were removed when the edge drag began.
        for (MaterialView *clip : materialViews()) clip->restoreTrackArea();
        if (transition->location() == OrbitTransition::Between && !transition->isOverlap()) {
            if (MaterialView *clip = m_transiMaterView) {
                // The share is measured from the marker's dragged edge to the far side of the clip
                // it covers. With 50 pixels per second, a first clip ending at 300 and a marker
                // starting at 250, the first share is 1 s. The right edge measures from the second
                // clip's left side in the same way.
                if (view->isLeft()) {
                    const double d = (clip->x() + clip->width() - view->x()) / W;
                    transition->setDuration(GeneralModel::precisionTime(float(d)), 0);
                } else {
                    const double d = (view->x() + view->width() - clip->x()) / W;
                    transition->setDuration(GeneralModel::precisionTime(float(d)), 1);
                }
            }
        } else if (!transition->isOverlap()) {
            // One-clip transitions take the duration the marker got during the drag. An overlap
            // needs nothing here, as its length was stored at each step.
            transition->setDuration(GeneralModel::precisionTime(float(view->duration())), 0);
        }
        m_materialVieArray.clear();
    } else if (m_transiMaterView) {
        forwardMouse(event, m_transiMaterView);
    }
    updateSourceTransition();
    if (const auto video = project()) video->resetPlayDuration();
    // Forgotten only after the release has been passed on, since the forwarding above still needs
    // it.
    m_transiMaterView = nullptr;
    if (view && transition) {
        view->setDuration(transition->totalDuration());
        layoutRow();
    }
}
