// The clip row's edits: moves with snapping, trims and cuts handed over by
// its clip views, look drops, speed changes, replacement, deletion,
// keyframe rows, the undo notices and the row's own menu.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/TransitionDragFrame.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/tracks/clip/ClipEditRules.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListDraggedDelegate.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/row/MaterialListViewDelegate.h"
#include "app/tracks/row/TrimFixUp.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Posted by the workspace after a speed change: {"source", "info": {"offset"}}.
const QString kChangeSpeedNotification = QStringLiteral("ChangeSpeedNotification");
constexpr double kRowMargin = 4;
// In seconds, and compared with a strict greater-than: a clip moved 0.08 s away from its neighbour
// keeps the shared transition, one moved 0.2 s away loses it.
constexpr double kDetachGap = 0.1;
// The blade tool's cursor type.
constexpr qint32 kBladeTool = 4;

using SourcePtr = std::shared_ptr<OVSource>;

// Compares pointers, so a clip matches only as the same object, not as another with equal values.
// Gives -1 for a clip that is not listed; test for that before casting to size_t.
qsizetype indexOf(const std::vector<SourcePtr> &list, const SourcePtr &source)
{
    const auto at = std::find(list.begin(), list.end(), source);
    return at == list.end() ? -1 : qsizetype(at - list.begin());
}

} // namespace

// These notices are not addressed to one row, so a handler that changes clips must first check
// that the clip belongs to this row.
void MaterialListView::observe()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, OVUndoManager::kNotification,
                       [this](const platform::Notification &note) { undoNotice(note.object.toMap()); });
    center.addObserver(this, kChangeSpeedNotification,
                       [this](const platform::Notification &note) { speedNotice(note.object.toMap()); });
    center.addObserver(this, MaterialView::kSelectedViewNotification, [this](const platform::Notification &note) {
        if (note.object.value<QObject *>() != this) setMenuHighlight(false);
    });
    center.addObserver(this, QStringLiteral("addTransition"), [this](const platform::Notification &note) {
        addTransitionNotification(int(note.object.toLongLong()));
    });
    // The preview follows the shared frame rather than this row's drag events, so a row also
    // learns when the cell has moved away from it and can take its markers down.
    connect(&GeneralModel::shared(), &GeneralModel::draggingItemFrameChanged, this,
            &MaterialListView::previewTransition);
}

// Takes the clips of this row's track from the project afresh, or keeps the old ones when there is
// no project. Transitions name clips by their position in this list, so callers follow up with
// resetTransition.
void MaterialListView::reloadMaterials()
{
    const auto video = project();
    if (!video) return;
    setMaterials(video->materialsWithOrbitIndex(m_orbitIndex));
}

// ---- What the clip views ask ----

float MaterialListView::orbitPointY() const
{
    const auto panels = m_documentView->findChildren<KeyFramesPanel *>(QString(), Qt::FindDirectChildrenOnly);
    const double panel = panels.isEmpty() ? 0 : panels.front()->height();
    return float(panel + (parentWidget() ? parentWidget()->y() : 0));
}

// Works as a latch on m_dragCursor: repeated calls with show set return at once, and the shape
// chosen first, blade or trim, stays until the latch is released.
void MaterialListView::isShowTrimCursor(bool show, MaterialView *)
{
    if (show) {
        if (m_dragCursor) return;
        const bool blade = GeneralModel::shared().currentCursorType() == kBladeTool;
        m_dragCursor = true;
        setCursor(blade ? shell::resourceCursor(QStringLiteral("cur_qv_blade"), QPoint(15, 0))
                        : shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(15, 10)));
        return;
    }
    for (MaterialView *clip : materialViews()) clip->restoreTrackArea();
    m_dragCursor = false;
    unsetCursor();
}

// The project makes the cut; when it declines, the row stays as it was. The clips are read again
// before the transitions, because a cut shifts the positions that transitions refer to.
void MaterialListView::bladeSource(const SourcePtr &source, double time)
{
    const auto video = project();
    if (!video || !source) return;
    GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                         QStringLiteral("Edit_Success_Blade_gav3"));
    // The document records the cut for undo.
    if (!video->bladeSource(source, time)) return;
    reloadMaterials();
    resetTransition();
    layoutRow();
}

// Puts a trial transition for each end of the clip to the track's own check; the trials are not
// added. Both answers stay false for a null view, a clip this row does not hold or a track index
// out of range.
void MaterialListView::isAllowAddTransitionFirst(bool &head, bool &tail, MaterialView *view)
{
    head = false;
    tail = false;
    const auto video = project();
    const qsizetype i = view ? indexOf(m_materials, view->source()) : -1;
    if (!video || i < 0 || m_orbitIndex < 0 || m_orbitIndex >= int64_t(video->orbits().size())) return;
    const OrbitProperty &orbit = *video->orbits()[size_t(m_orbitIndex)];
    for (const int location : {int(OrbitTransition::Head), int(OrbitTransition::Tail)}) {
        OrbitTransition candidate;
        candidate.setMaterialIndexs({int64_t(i)});
        candidate.setLocation(location);
        candidate.setTransitionType(1);
        (location == OrbitTransition::Head ? head : tail) = orbit.isAllowAddTranstion(candidate);
    }
}

// The earliest start, in seconds, is the end of the clip before: one that starts at 2 and lasts 3
// gives 5. The first clip, and also a clip not found here, gets 0.
std::optional<double> MaterialListView::minStartLocationWithSource(const SourcePtr &source)
{
    const qsizetype i = indexOf(m_materials, source);
    if (i <= 0) return 0.0;
    const SourcePtr &previous = m_materials[size_t(i - 1)];
    return previous->startTime() + previous->duration();
}

// One step of a trim. It reads the clip's start and duration as they stand, so the trimmed values
// must be on the clip before the call. trimFixUp works on plain copies and answers which
// transitions get a new length, which go and how far later clips move; this method applies that to
// the project and the markers.
void MaterialListView::trimingWithSource(const SourcePtr &source, bool isFirstPart, MaterialView *view)
{
    const qsizetype i = indexOf(m_materials, source);
    const auto video = project();
    if (i < 0 || !video || m_orbitIndex < 0 || m_orbitIndex >= int64_t(video->orbits().size())) return;
    // fix.parts and fix.removed hold positions in this list. Keep using it through both loops
    // instead of fetching the transitions again, since a removal could shift those positions.
    const std::vector<TransitionPtr> transitions = trackTransitions();
    std::vector<tracks::TransitionShape> shapes;
    for (const TransitionPtr &transition : transitions)
        shapes.push_back({transition->materialIndexs(), transition->location(), transition->durations(),
                          transition->isOverlap()});
    std::optional<double> nextStart;
    if (i + 1 < qsizetype(m_materials.size())) nextStart = m_materials[size_t(i + 1)]->startTime();
    const tracks::TrimFixUp fix = tracks::trimFixUp(shapes, i, isFirstPart, source->duration(),
                                                    source->startTime() + source->duration(), nextStart);
    for (const tracks::TrimFixUp::Part &part : fix.parts) {
        transitions[part.transition]->setDuration(part.duration, part.part);
        resetTransitionDuration(transitions[part.transition]);
    }
    const std::shared_ptr<OrbitProperty> orbit = video->orbits()[size_t(m_orbitIndex)];
    for (const size_t removed : fix.removed) {
        removeTransitionView(transitions[removed]);
        video->removeTransition(orbit, transitions[removed]);
    }
    // A head trim leaves the other clips' start times alone. For a tail, a push of 0.5 turns later
    // starts of 10 and 14 into 10.5 and 14.5, so the gaps among them stay.
    if (isFirstPart) {
        updateTransitionLocationWithMaterilView(view);
    } else if (fix.pushLater > 0) {
        // A longer tail pushes every later clip by the overlap.
        for (size_t later = size_t(i) + 1; later < m_materials.size(); ++later)
            m_materials[later]->setStartTime(m_materials[later]->startTime() + fix.pushLater);
    }
    layoutRow();
}

void MaterialListView::trimEndWithSource(const SourcePtr &, bool, MaterialView *view)
{
    // A marker whose transition went during the trim goes too.
    if (m_currentTransitionView) {
        // The marker was remembered when a press in its middle was passed on to a clip. The trim
        // steps may have removed its transition since, so it is looked up in the current list, and
        // the pointer is cleared along with the view.
        const std::vector<TransitionPtr> transitions = trackTransitions();
        if (std::find(transitions.begin(), transitions.end(), m_currentTransitionView->transition()) == transitions.end()) {
            discardView(m_currentTransitionView);
            m_currentTransitionView = nullptr;
        }
    }
    isShowTrimCursor(false, view);
    updateSourceTransition();
    layoutRow();
    if (const auto video = project()) video->resetPlayDuration();
}

// ---- Moving ----

double MaterialListView::adsorptionWithRect(QRectF frame, const SourcePtr &source) const
{
    // Snapping works in pixels. At 50 pixels per second a clip from 2 s to 5 s becomes a target at
    // 100 with width 150, and the playhead at 4 s one at 200 with width 1.
    const double w = GeneralModel::shared().widthOfSeconds();
    std::vector<tracks::SnapTarget> targets;
    if (const auto video = project()) targets.push_back({float(video->currentTime() * w), 1.0f});
    for (const SourcePtr &clip : m_materials) {
        if (clip == source) continue;
        targets.push_back({float(clip->startTime() * w), float(clip->duration() * w)});
    }
    const double previousX = source ? source->startTime() * w : frame.x();
    return tracks::snappedMoveX(frame.x(), frame.width(), previousX, targets).value_or(frame.x());
}

// One step of a move, with offset in pixels from the view's present place. The view is moved first
// and the start time derived from its new x; after that, transitions the gap has broken are
// removed. A step can end early, leaving view and clip where they were.
void MaterialListView::changingStartTimeWithOffset(double offset, MaterialView *view)
{
    const auto video = project();
    const SourcePtr source = view ? view->source() : nullptr;
    const qsizetype i = indexOf(m_materials, source);
    const double W = m_itemSize.width();
    if (!video || i < 0 || !(W > 0)) return;
    if (!m_moving) {
        m_moving = true;
        setCursor(shell::resourceCursor(QStringLiteral("cur_qv_position"), QPoint(15, 10)));
    }
    // The free interval between the neighbours' views.
    const MaterialView *before = i > 0 ? materialViewOfSource(m_materials[size_t(i - 1)]) : nullptr;
    const MaterialView *after = size_t(i) + 1 < m_materials.size() ? materialViewOfSource(m_materials[size_t(i + 1)]) : nullptr;
    // QRect::right() is the last pixel inside, so one is added to get the first free one: a view
    // at 100 with width 50 has right() 149 and gives 150.
    const double lower = before ? before->geometry().right() + 1 : 0;
    const std::optional<double> upper = after ? std::optional<double>(after->x()) : std::nullopt;

    double x = std::max(0.0, double(float(view->x() + offset)));
    QRectF candidate(x, view->y(), view->width(), view->height());
    // A step that would land on another clip is dropped whole. Edges that merely touch do not
    // count as crossing, so clips can sit flush.
    for (const MaterialView *other : materialViews()) {
        if (other != view && candidate.intersects(QRectF(other->geometry()))) return;
    }
    x = tracks::clampToFreeInterval(x, view->width(), lower, upper);
    candidate.moveLeft(x);
    if (GeneralModel::shared().isPressedShift()) candidate.moveLeft(adsorptionWithRect(candidate, source));
    view->setGeometry(candidate.toRect());

    // In play time: the overlaps before the clip count again.
    double L = 0;
    // Overlaps make the screen position run behind the start time. With a 1 s overlap between
    // clips 0 and 1, clip 2 at x 400 and 50 pixels per second gets 1 + 8 = 9 s. Clip 1 itself gets
    // nothing added, because 1 is not below 1.
    for (const TransitionPtr &transition : trackTransitions()) {
        const auto &indexs = transition->materialIndexs();
        if (transition->isOverlap() && indexs.size() == 2 && indexs.at(1) < int64_t(i)) L += transition->totalDuration();
    }
    source->setStartTime(L + double(float(candidate.x() / W)));

    // A gap of more than 0.1 s detaches both two-clip transitions.
    const double start = source->startTime();
    const SourcePtr previous = i > 0 ? m_materials[size_t(i - 1)] : nullptr;
    const SourcePtr next = size_t(i) + 1 < m_materials.size() ? m_materials[size_t(i + 1)] : nullptr;
    const double previousEnd = previous ? previous->startTime() + previous->duration() : 0;
    const bool gapBefore = previous && start - previousEnd > kDetachGap;
    const bool gapAfter = next && next->startTime() - (start + source->duration()) > kDetachGap;
    const QVariantMap summary = source->transitionInfo();
    const auto locationOf = [&summary](const char *key) {
        return summary.value(QString::fromLatin1(key)).toMap().value(QStringLiteral("location")).toInt();
    };
    // The wide gap must lie on a side where the clip has a two-clip transition; a gap on the other
    // side alone removes nothing. Transitions at a single clip's end stay with the clip.
    if ((gapBefore && locationOf("first") == OrbitTransition::Between)
        || (gapAfter && locationOf("tail") == OrbitTransition::Between)) {
        const std::shared_ptr<OrbitProperty> orbit = video->orbits()[size_t(m_orbitIndex)];
        for (const TransitionPtr &transition : trackTransitions()) {
            if (transition->location() != OrbitTransition::Between || !transition->materialIndexs().contains(i)) continue;
            video->removeTransition(orbit, transition);
            removeTransitionView(transition);
        }
        updateSourceTransition();
    }
    updateTransitionLocationWithMaterilView(view);
}

// Closes the move by releasing the cursor and laying the row out again. The play duration is reset
// once here, not on each step.
void MaterialListView::endChangeStartTime(MaterialView *)
{
    m_moving = false;
    unsetCursor();
    updateSourceTransition();
    layoutRow();
    if (const auto video = project()) video->resetPlayDuration();
}

// ---- Deleting, replacing, speed ----

void MaterialListView::removeMaterial(MaterialView *view)
{
    const auto video = project();
    // This shared reference keeps the clip alive: the reload can do away with the view, and the
    // notice at the end still has to hand the clip over.
    const SourcePtr source = view ? view->source() : nullptr;
    if (!video || !source) return;
    // Recorded and removed first, so the reload below no longer shows it.
    OVUndoManager::defaultManager().backupRemoveSource(source);
    video->removeSource(source);
    reloadMaterials();
    resetTransition();
    layoutRow();
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationDelete, {QVariant::fromValue(source)});
}

void MaterialListView::replaceOriginalSource(const SourcePtr &source, const SourcePtr &newSource)
{
    const auto video = project();
    if (!video) return;
    video->replaceOriginalSource(source, newSource);
    reloadMaterials();
    resetTransition();
}

// Expects the clip to carry its new duration already. The offset moves the later clips of this
// row: with -3, a clip starting at 6 s goes to 3 s. Transitions on the clip are then cut down
// where they have become longer than it.
void MaterialListView::changeVideoClipSpeed(const SourcePtr &source, double offset)
{
    const qsizetype i = indexOf(m_materials, source);
    if (i < 0) return;
    for (size_t k = size_t(i) + 1; k < m_materials.size(); ++k)
        m_materials[k]->setStartTime(m_materials[k]->startTime() + offset);
    const auto video = project();
    if (video && source->orbitIndex() >= 0 && source->orbitIndex() < int64_t(video->orbits().size())) {
        for (const TransitionPtr &transition : video->orbits()[size_t(source->orbitIndex())]->transitionInfo()) {
            const auto &indexs = transition->materialIndexs();
            for (qsizetype j = 0; j < indexs.size(); ++j) {
                if (indexs.at(j) != int64_t(i)) continue;
                // A two-clip transition without overlap keeps a length per clip. For clips 2 and 3
                // and a change to clip 3, part 1 is compared; an overlap or a one-clip transition
                // has its length in part 0.
                const bool second = transition->location() == OrbitTransition::Between && !transition->isOverlap() && j == 1;
                const qsizetype part = second ? 1 : 0;
                // Lengths are only reduced: a 1 s part on a clip now lasting 0.8 s becomes 0.8,
                // while a slowed, longer clip leaves it at 1.
                if (transition->durationAtIndex(part) > source->duration()) transition->setDuration(source->duration(), part);
            }
        }
    }
    updateSourceTransition();
    layoutRow();
}

void MaterialListView::speedNotice(const QVariantMap &record)
{
    const SourcePtr source = record.value(QStringLiteral("source")).value<SourcePtr>();
    // A clip of another row shifts nothing here, but the play duration below is reset whichever
    // row the clip is in.
    if (source && indexOf(m_materials, source) >= 0) {
        const double offset =
            double(record.value(QStringLiteral("info")).toMap().value(QStringLiteral("offset")).toFloat());
        changeVideoClipSpeed(source, offset);
    }
    for (MaterialView *view : materialViews())
        if (view->source() == source) view->showSpeedState();
    if (const auto video = project()) video->resetPlayDuration();
}

// ---- Keyframe rows ----

void MaterialListView::showHiddenKeyFramesWithIsShow(bool show, MaterialView *view)
{
    if (!view || !view->source()) return;
    // Looked up before a new panel is made, so an empty list means that this is the row's first
    // panel.
    const auto existing = m_documentView->findChildren<KeyFramesPanel *>(QString(), Qt::FindDirectChildrenOnly);
    view->source()->setIsShowKeyFrames(show);
    const double clipHeight = m_itemSize.height();
    if (show) {
        auto *panel = new KeyFramesPanel(m_documentView);
        panel->setSource(view->source());
        panel->setGeometry(view->x(), 0, view->width(), panel->height());
        panel->show();
        // Further panels share the band at y 0, so only the first asks for more height. With a
        // clip height of 60 and a panel of 40 the row asks for 60 + 40 + 4 = 104.
        if (existing.isEmpty()) {
            setKeyFrameHeight(float(panel->height()));
            if (m_delegate) m_delegate->materialListViewNeedHeight(clipHeight + panel->height() + kRowMargin);
        }
        layoutRow();
        return;
    }
    int removed = 0;
    for (KeyFramesPanel *panel : existing) {
        if (panel->source() != view->source()) continue;
        discardView(panel);
        ++removed;
    }
    // The row shrinks only when no panel is left: with two open and one hidden, 1 is not 2 and the
    // height stays. Counting avoids searching again for children that discardView may not have
    // detached yet.
    if (removed > 0 && removed == existing.size()) {
        setKeyFrameHeight(0);
        if (m_delegate) m_delegate->materialListViewNeedHeight(clipHeight + kRowMargin);
    }
    layoutRow();
}

// The panel is a child of the document view, not of the clip's view, so it would outlast that
// view. Closing it here also clears the clip's keyframe flag.
void MaterialListView::didRemoveFromSuperView(MaterialView *view)
{
    if (view && view->source() && view->source()->isShowKeyFrames()) showHiddenKeyFramesWithIsShow(false, view);
}

// ---- Undo notices ----

void MaterialListView::undoNotice(const QVariantMap &notice)
{
    const QString action = notice.value(OVUndoManager::kActionKey).toString();
    const SourcePtr clipData = notice.value(OVUndoManager::kDataKey).value<SourcePtr>();
    const bool clip = clipData && clipData->isTrackClip();
    if (action == QLatin1String("removeSource")) {
        if (MaterialView *view = clip ? materialViewOfSource(clipData) : nullptr) removeMaterial(view);
    } else if (action == QLatin1String("position") || action == QLatin1String("halfBlade")) {
        if (!clip || !materialViewOfSource(clipData)) return;
        reloadMaterials();
        resetTransition();
        layoutRow();
        // Looked up again, since the reload may have replaced the views. Keyframe panels take
        // their x and width from the clip's view, so they follow after the layout.
        const MaterialView *view = materialViewOfSource(clipData);
        for (auto *panel : m_documentView->findChildren<KeyFramesPanel *>(QString(), Qt::FindDirectChildrenOnly))
            if (view && panel->source() == clipData) panel->setGeometry(view->x(), 0, view->width(), panel->height());
    } else if (action == QLatin1String("blade")) {
        if (!clip || clipData->orbitIndex() != m_orbitIndex) return;
        reloadMaterials();
        resetTransition();
    } else if (action == QLatin1String("transition")) {
        resetTransition();
        layoutRow();
    } else if (action == QLatin1String("replaceSource")) {
        if (!clip || clipData->orbitIndex() != m_orbitIndex || indexOf(m_materials, clipData) < 0) return;
        replaceOriginalSource(clipData, notice.value(OVUndoManager::kOthersKey).value<SourcePtr>());
    }
}

// ---- Look drops ----

void MaterialListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting here is what makes Qt send this widget the move and drop events; a drag without a
    // FilterDragRecord is turned away.
    if (FilterDragRecord::recordFromMimeData(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MaterialListView::dragMoveEvent(QDragMoveEvent *event)
{
    const auto record = FilterDragRecord::recordFromMimeData(*event->mimeData());
    if (!record) return;
    event->acceptProposedAction();
    // The picker's cell follows the pointer; the preview follows the cell.
    if (record->use() == FilterDragRecord::Use::Transition) TransitionDragFrame::moved(*this, event->position());
}

void MaterialListView::dropEvent(QDropEvent *event)
{
    const auto record = FilterDragRecord::recordFromMimeData(*event->mimeData());
    event->acceptProposedAction();
    // The place of a transition comes from the shared frame of the dragged cell, so no position is
    // passed on. A look needs the pointer, converted to the document view's coordinates in which
    // the clips lie.
    if (record && record->use() == FilterDragRecord::Use::Transition) {
        dropTransition(int(record->type()));
        return;
    }
    if (!record || record->use() != FilterDragRecord::Use::Filter) return;
    dropLook(int(record->type()), m_documentView->mapFrom(this, event->position()));
}

// The look goes to the first clip view that contains the point and whose clip has parameters. A
// drop on empty track changes nothing and returns false.
bool MaterialListView::dropLook(int lookType, QPointF rowPoint)
{
    const auto video = project();
    if (!video) return false;
    for (MaterialView *view : materialViews()) {
        if (!QRectF(view->geometry()).contains(rowPoint) || !view->source() || !view->source()->parameter()) continue;
        video->setNeedSave(true);
        view->source()->parameter()->setFilterType(lookType);
        view->addedFilter();
        return true;
    }
    return false;
}

// ---- The row's menu ----

void MaterialListView::mousePressEvent(QMouseEvent *event)
{
    // Other presses go to QWidget, which ignores them by default, so they travel on to the parent
    // widget.
    if (event->button() != Qt::RightButton || m_isDisable || GeneralModel::shared().currentCursorType() == 5) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    showOrbitMenu(event->globalPosition().toPoint());
}

// Releases the cursor latch directly. If it stayed set, the next isShowTrimCursor call would
// return without setting a cursor. Unlike that method, this leaves the clips' track areas alone.
void MaterialListView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_dragCursor) {
        m_dragCursor = false;
        unsetCursor();
    }
    platform::NotificationCenter::defaultCenter().postNotification(
        timeline::kShowBladeMark, QVariantMap{{QStringLiteral("isShow"), false}});
}

void MaterialListView::setMenuHighlight(bool on)
{
    m_menuHighlighted = on;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, on ? QColor(0x00, 0xFF, 0xB4) : QColor(0x1F, 0x1F, 0x1F));
    setPalette(colours);
}

void MaterialListView::showOrbitMenu(QPoint globalPosition)
{
    setMenuHighlight(true);
    auto *menu = new OrbitMenu;
    menu->setMenuDelegate(this);
    // The menu has no parent and can outlive the row. Should the row go first, the delegate is
    // cleared so that a later choice does not reach a deleted object. With the menu as context, Qt
    // drops the connection if the menu goes first.
    connect(this, &QObject::destroyed, menu, [menu] { menu->setMenuDelegate(nullptr); });
    menu->showAt(globalPosition);
}

// The delegate is called last and nothing of the row is touched after it, which matters if the
// chosen action removes the row.
void MaterialListView::selectedMenuItem(int tag)
{
    setMenuHighlight(false);
    if (m_delegate) m_delegate->menuAction(tag);
}

void MaterialListView::menuClose()
{
    setMenuHighlight(false);
}
