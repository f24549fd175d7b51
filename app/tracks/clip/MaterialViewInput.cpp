// The clip view's pointer and key input: hover cursors and the blade mark,
// trims, moves, clicks, the blade click, the context menu and shortcuts.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/timeline/parts/StartEndTimeView.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/tracks/clip/ClipEditRules.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/clip/MaterialViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Carries a press from start to finish through two pieces of state: m_mouseEvent says which edit
// is running, and the clip claimed in GeneralModel's dragMaterialData says whose drag it is. The
// press sets both, each move applies only the distance since m_previousPoint and only while this
// clip holds the claim, and the release drops the claim, then ends the edit or falls through to a
// click. Distances are taken in row or window coordinates because the view itself moves and
// resizes under the pointer. Blade cuts happen wholly in the press and make no claim.
enum Tool { Select = 1, Trim = 2, Position = 3, Blade = 4, Zoom = 5 };

constexpr double kBladeReach = 30;
// Longest distance in points between press and release at which a finished move still counts as a
// click.
constexpr double kClickDistance = 10;
// A press this close to the right edge starts the tail trim, never a carry.
constexpr double kLongPressTailZone = 20;
constexpr int kSelectDelayMs = 200;
const QString kPosition = QStringLiteral("position");
const QString kHalfBlade = QStringLiteral("halfBlade");

// Read anew on each call, so a tool switched in mid-press counts from the next event on.
int tool()
{
    return GeneralModel::shared().currentCursorType();
}

QCursor trimCursor()
{
    return shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(15, 10));
}

QCursor positionCursor()
{
    return shell::resourceCursor(QStringLiteral("cur_qv_position"), QPoint(15, 10));
}

} // namespace

// Each pointer handler asks this first; past it m_source is known to be set, and the handlers use
// it without another test.
bool MaterialView::ignoresPointer() const
{
    return m_disable || tool() == Zoom || !m_source;
}

// Local positions shift whenever a drag moves the view, so steps are measured in the parent's
// coordinates, where only the pointer's own travel shows.
QPointF MaterialView::rowPoint(QPointF local) const
{
    return local + QPointF(pos());
}

QPointF MaterialView::windowPoint(QPointF local) const
{
    return window() ? QPointF(mapTo(window(), local.toPoint())) : local;
}

// With the view at x 100, 50 points per second and a first shown second of 2, row x 150 gives 2 +
// 50 / 50 = 3 s. A scale of zero or less gives 0 instead of dividing.
double MaterialView::clipTimeAtRowX(double rowX) const
{
    const double W = GeneralModel::shared().widthOfSeconds();
    return W > 0 ? m_startingTime + (rowX - x()) / W : 0;
}

// ---- Hover, the mark and the tooltip ----

void MaterialView::hover(QPointF local)
{
    // Shrinks on clips narrower than 20 points: at a width of 15 the mark appears from beyond 5
    // points, not 10.
    const double edge = std::min(kEdgeZone, width() - kEdgeZone);
    switch (tool()) {
    case Blade:
        if (local.x() > edge) {
            placeTrimMark(local);
            platform::NotificationCenter::defaultCenter().postNotification(
                timeline::kShowBladeMark, timeline::BladeMarkRecord{true, double(m_trimMarkView->x())}.toMap());
        }
        break;
    case Position:
        setCursor(positionCursor());
        break;
    default:
        // The same inclusive zones as in beginDragged, so the trim cursor shows just where a press
        // would start a trim. Change both together.
        if (local.x() <= kEdgeZone || local.x() >= width() - kEdgeZone)
            setCursor(trimCursor());
        else
            unsetCursor();
        break;
    }
}

// Creates the mark on first use and afterwards only moves it. A running trim pins it to the edge
// being trimmed, whatever the pointer does; otherwise it follows the pointer, on the blade grid or
// clamped to the clip.
void MaterialView::placeTrimMark(QPointF local)
{
    QWidget *row = parentWidget();
    if (!row) return;
    if (!m_trimMarkView) {
        m_trimMarkView = new QWidget(row);
        m_trimMarkView->setObjectName(QStringLiteral("trimMarkView"));
        // The mark lies under the pointer; if it took mouse events, the clip would get a leave
        // event, remove the mark and lose its presses to it.
        m_trimMarkView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A plain QWidget child paints its palette's window colour only with this set.
        m_trimMarkView->setAutoFillBackground(true);
        QPalette colours = m_trimMarkView->palette();
        colours.setColor(QPalette::Window, QColor(39, 255, 166));
        m_trimMarkView->setPalette(colours);
        // The width is chosen only here. A mark that outlives a tool change keeps its old width
        // until it is removed and made again.
        m_trimMarkView->resize(tool() == Blade ? 2 : 4, height());
        m_trimMarkView->show();
    }
    const int markWidth = m_trimMarkView->width();
    double markX = rowPoint(local).x();
    // In a tail trim the mark's right side meets the clip's: a clip at x 100, 80 wide, puts a
    // 4-point mark at 176.
    if (m_mouseEvent == HeadTrim)
        markX = x();
    else if (m_mouseEvent == TailTrim)
        markX = x() + width() - markWidth;
    else if (tool() == Blade)
        markX = tracks::bladeMarkX(markX, x(), x() + width(), GeneralModel::shared().widthOfSeconds());
    else
        markX = std::clamp(markX, double(x()), double(x() + width()));
    m_trimMarkView->setGeometry(int(std::lround(markX)), y(), markWidth, height());
    m_trimMarkView->raise();
}

// Deletes at once, not later: the QPointer turns null, so the next placeTrimMark builds a fresh
// mark. Does nothing when there is none.
void MaterialView::removeTrimMark()
{
    if (m_trimMarkView) delete m_trimMarkView.data();
}

void MaterialView::showStartEnd(QPointF local)
{
    QWidget *row = parentWidget();
    if (!row) return;
    if (!m_startEndView) {
        m_startEndView = new StartEndTimeView(row);
        m_startEndView->show();
    }
    // Set 3 points right of the pointer and 5 below the clip's top, in the parent's coordinates.
    m_startEndView->move(int(std::lround(rowPoint(local).x() + 3)), y() + 5);
    m_startEndView->setSource(m_source);
    m_startEndView->raise();
}

void MaterialView::removeStartEnd()
{
    if (m_startEndView) delete m_startEndView.data();
}

void MaterialView::enterEvent(QEnterEvent *event)
{
    if (ignoresPointer() || !m_tracking) return;
    if (tool() == Blade) {
        // The row is told before hover() makes the mark and posts its position.
        if (m_delegate) m_delegate->isShowTrimCursor(true, this);
        hover(event->position());
    }
}

void MaterialView::leaveEvent(QEvent *)
{
    if (ignoresPointer()) return;
    removeTrimMark();
    removeStartEnd();
    if (tool() == Trim && m_delegate) m_delegate->isShowTrimCursor(false, this);
    unsetCursor();
}

// ---- Press, drag, release ----

void MaterialView::mousePressEvent(QMouseEvent *event)
{
    if (ignoresPointer()) return;
    event->accept();
    if (event->button() == Qt::RightButton) {
        showMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const auto video = project();
    m_clipsInOrbit = video ? video->materialsWithOrbitIndex(m_source->orbitIndex()) : std::vector<SourcePtr>();
    // Kept in window coordinates for the click test at release; a local point would hardly change
    // while the view travels with the pointer.
    m_beginPoint = windowPoint(event->position());
    if (tool() == Blade) {
        // The cut is made at the mark, more than 30 points and 0.1 s in.
        const double p = event->position().x();
        // Computed from the press with the same rule as the hover mark, so the cut lands on the
        // grid even when no mark is up.
        const double markX = tracks::bladeMarkX(rowPoint(event->position()).x(), x(), x() + width(),
                                                GeneralModel::shared().widthOfSeconds());
        removeTrimMark();
        const double t = clipTimeAtRowX(markX);
        // The reach is tested on the pointer, the time on the snapped mark. For a clip 50 wide the
        // reach drops to 20, so short clips can still be cut.
        if (p > std::min(kBladeReach, width() - kBladeReach) && tracks::isCutAllowed(t, m_source->duration())
            && m_delegate)
            m_delegate->bladeSource(m_source, t);
        return;
    }
    // Must come before the next two tests: it sets the highlight that decides the focus and the
    // m_mouseEvent that rules out a long press.
    beginDragged(event->position());
    // keyReleaseEvent deletes only with focus, so a press on a highlighted clip takes it.
    if (m_isHightlight) setFocus(Qt::MouseFocusReason);
    // Held still for a while, a press carries the clip; not within the last
    // 20 points, where the tail trim starts, and never during a trim.
    if (tool() == Select && m_mouseEvent == NoDrag && event->position().x() < width() - kLongPressTailZone
        && m_delegate)
        m_delegate->longPressBegan(this, rowPoint(event->position()));
}

void MaterialView::beginDragged(QPointF local)
{
    m_previousPoint = rowPoint(local);
    GeneralModel &general = GeneralModel::shared();
    m_mouseEvent = NoDrag;
    // Another drag still holds the claim: this press stays NoDrag and takes nothing over.
    if (general.dragMaterialData()) return;
    general.setDragMaterialData(m_source);
    const bool left = local.x() <= kEdgeZone;
    const bool right = local.x() >= width() - kEdgeZone;
    if ((left || right) && tool() != Position) {
        // Saved before the first step changes the clip, so undo returns to the state before the
        // trim.
        OVUndoManager::defaultManager().backupOrbitState(m_source, kHalfBlade);
        // On a clip 20 points wide or less both zones can match, and the head wins: at width 15, x
        // 7 is within 10 of either edge.
        m_mouseEvent = left ? HeadTrim : TailTrim;
        // Needs m_mouseEvent already set, since that is what pins the mark to the trimmed edge.
        placeTrimMark(local);
        setIsHightlight(true);
        if (m_delegate) m_delegate->isShowTrimCursor(true, this);
    }
}

void MaterialView::mouseMoveEvent(QMouseEvent *event)
{
    if (ignoresPointer()) return;
    if (!(event->buttons() & Qt::LeftButton)) {
        // No left button is held, so this is plain hovering, which stops while tracking is given
        // up.
        if (m_tracking) hover(event->position());
        return;
    }
    // While a long press may still begin, small moves are held back; a
    // larger one is applied whole, from the press.
    if (m_delegate && m_delegate->pressMoved(this, rowPoint(event->position()))) return;
    GeneralModel &general = GeneralModel::shared();
    if (const auto video = project()) video->setNeedSave(true);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    general.setIsPressedShift(shift);
    const QPointF row = rowPoint(event->position());
    // Without the claim, as after cancelPress, moves change nothing on the clip.
    if (general.dragMaterialData() == m_source && tool() != Blade) {
        if (m_mouseEvent == HeadTrim) {
            headTrimStep(row, shift);
        } else if (m_mouseEvent == TailTrim) {
            tailTrimStep(row, shift);
        } else if (tool() != Trim) {
            // The undo state is saved once per drag, at the first step that is applied, so a mere
            // click leaves no undo entry here.
            if (m_mouseEvent != Move) OVUndoManager::defaultManager().backupOrbitState(m_source, kPosition);
            m_mouseEvent = Move;
            setIsHightlight(true);
            // The offset is in points since the last applied step: from row x 124 to 130 it is 6.
            if (m_delegate) m_delegate->changingStartTimeWithOffset(row.x() - m_previousPoint.x(), this);
            // The values are unchanged; the call lays the strip out again because the clip now
            // sits elsewhere relative to the visible rectangle.
            resetItemWidth(m_itemWidth, m_scaleMark, m_startingTime);
            showStartEnd(event->position());
        }
    }
    // Moves held back by the row return before this line, so the first one let through carries the
    // full distance from the press.
    m_previousPoint = row;
}

// Collects the clip's timing and its limits, lets tracks::headTrimStep work out the new timing,
// and writes that back. The view's own geometry is not set here; the row hears of the change
// through trimingWithSource.
void MaterialView::headTrimStep(QPointF row, bool shift)
{
    // Null for clips that are not video: they count as speed 1 and their trim location is never
    // written.
    const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
    tracks::HeadTrimInput in;
    in.clip = {m_source->startTime(), m_source->duration(), m_source->trimLocation()};
    in.media = {video != nullptr, video ? video->speed() : 1, m_source->originalDuration()};
    in.dx = row.x() - m_previousPoint.x();
    in.W = GeneralModel::shared().widthOfSeconds();
    in.shift = shift;
    if (const auto project = this->project()) in.playhead = project->currentTime();
    if (const SourcePtr previous = previousClip()) in.previousEnd = previous->startTime() + previous->duration();
    if (m_delegate) in.minStart = m_delegate->minStartLocationWithSource(m_source);
    if (!(in.W > 0)) return;
    const tracks::ClipTiming out = tracks::headTrimStep(in);
    m_source->setStartTime(out.startTime);
    m_source->setDuration(out.duration);
    if (video) m_source->setTrimLocation(out.trimLocation);
    if (m_delegate) m_delegate->trimingWithSource(m_source, true, this);
    // Mapped only after the row was told, so the local point is right even if that call moved the
    // view.
    showStartEnd(mapFromParent(row));
    placeTrimMark(mapFromParent(row));
}

// Changes only the length; start and trim location stay. Unlike the head trim, it also resizes the
// view itself, to the width the rule returns.
void MaterialView::tailTrimStep(QPointF row, bool shift)
{
    const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
    tracks::TailTrimInput in;
    in.clip = {m_source->startTime(), m_source->duration(), m_source->trimLocation()};
    in.media = {video != nullptr, video ? video->speed() : 1, m_source->originalDuration()};
    in.dx = row.x() - m_previousPoint.x();
    in.W = GeneralModel::shared().widthOfSeconds();
    in.viewWidth = width();
    in.shift = shift;
    if (const auto project = this->project()) in.playhead = project->currentTime();
    if (const SourcePtr next = nextClip()) in.nextStart = next->startTime();
    if (!(in.W > 0)) return;
    const tracks::TailTrimResult out = tracks::tailTrimStep(in);
    m_source->setDuration(out.duration);
    setGeometry(x(), y(), int(std::lround(out.viewWidth)), height());
    // Must follow setGeometry: the mark's place is computed from the view's new right edge.
    placeTrimMark(mapFromParent(row));
    if (m_delegate) m_delegate->trimingWithSource(m_source, false, this);
    showStartEnd(mapFromParent(row));
}

void MaterialView::mouseReleaseEvent(QMouseEvent *event)
{
    if (ignoresPointer() || event->button() != Qt::LeftButton) return;
    if (m_delegate) m_delegate->pressReleased(this);
    releaseDrag(event->position());
}

// Dropping the claim is what silences the coming release: releaseDrag then finds the clip not its
// own and returns before any click or trim end. A claim held by another clip is left alone.
void MaterialView::cancelPress()
{
    removeStartEnd();
    removeTrimMark();
    GeneralModel &general = GeneralModel::shared();
    if (general.dragMaterialData() == m_source) general.setDragMaterialData(nullptr);
    m_mouseEvent = NoDrag;
    unsetCursor();
}

void MaterialView::releaseDrag(QPointF local)
{
    removeStartEnd();
    GeneralModel &general = GeneralModel::shared();
    // Read before the claim is cleared on the next line, or it would be lost.
    const bool mine = general.dragMaterialData() == m_source;
    general.setDragMaterialData(nullptr);
    unsetCursor();
    if (tool() == Blade || !mine) return;
    const auto report = [](const char *label) {
        GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"), QString::fromLatin1(label));
    };
    auto &center = platform::NotificationCenter::defaultCenter();
    if (m_mouseEvent == HeadTrim || m_mouseEvent == TailTrim) {
        removeTrimMark();
        const bool head = m_mouseEvent == HeadTrim;
        // Reset before the row is called, so a call back into the view finds no trim running. The
        // return below keeps a trim from also toggling the selection.
        m_mouseEvent = NoDrag;
        if (m_delegate) m_delegate->trimEndWithSource(m_source, head, this);
        setIsHightlight(false);
        center.postNotification(kUpdatePreviewNotification);
        report("Edit_Success_Trim_gav3");
        return;
    }
    if (m_mouseEvent == Move) {
        m_mouseEvent = NoDrag;
        if (m_delegate) m_delegate->endChangeStartTime(this);
        report("Edit_Success_Potision_gav3");
        center.postNotification(kUpdatePreviewNotification);
        // A move that ends 3 points across and 4 down from its press is 5 away and still toggles
        // the selection, though its steps were applied; one ending 12 away only drops the
        // highlight.
        if (QLineF(windowPoint(local), m_beginPoint).length() > kClickDistance) {
            setIsHightlight(false);
            return;
        }
    }
    clickToggle();
}

void MaterialView::clickToggle()
{
    m_isSelected = !m_isSelected;
    setIsHightlight(m_isSelected);
    const auto video = project();
    // Deselecting clears the current source at once; only selecting waits.
    if (!m_isSelected) {
        if (video) video->setCurrentSource(nullptr);
        return;
    }
    const QPointer<MaterialView> guard(this);
    QTimer::singleShot(kSelectDelayMs, this, [guard] {
        // A second click within the delay has deselected the clip again, and then nothing is
        // announced.
        if (!guard || !guard->m_isSelected) return;
        if (const auto project = guard->project()) project->setCurrentSource(guard->m_source);
        platform::NotificationCenter::defaultCenter().postNotification(kSelectedViewNotification,
                                                                       QVariant::fromValue<QObject *>(guard.data()));
        guard->setFocus(Qt::MouseFocusReason);
    });
}

// ---- Keys ----

void MaterialView::keyReleaseEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Auto-repeat sends releases too, so a held key deletes once, when let go. Keys refused here
    // go on to the base class.
    if (!deleteKey || event->isAutoRepeat() || !m_isSelected || !hasFocus() || GeneralModel::shared().isEditText()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Comes last, so nothing here touches the view after the row has been asked to remove it.
    if (m_delegate) m_delegate->removeMaterial(this);
}

void MaterialView::shortcut(const platform::ShortcutEvent &event)
{
    if (event.kind != platform::ShortcutEvent::KeyRelease || event.isTextEditing || GeneralModel::shared().isEditText()
        || !m_source)
        return;
    const bool ctrl = event.modifiers & Qt::ControlModifier;
    // The mark stands on the clip under the pointer, so it picks which clip answers. While it is
    // up, other keys end here too.
    if (tool() == Blade && m_trimMarkView) {
        const double t = double(float(clipTimeAtRowX(m_trimMarkView->x())));
        const bool bracket = event.key == Qt::Key_B || event.key == Qt::Key_BracketRight || event.key == Qt::Key_BracketLeft;
        if (!ctrl || !bracket || !tracks::isCutAllowed(t, m_source->duration())) return;
        if (event.key == Qt::Key_B) {
            if (m_delegate) m_delegate->bladeSource(m_source, t);
            removeTrimMark();
            return;
        }
        OVUndoManager::defaultManager().backupOrbitState(m_source, kHalfBlade);
        const bool head = event.key == Qt::Key_BracketLeft;
        // The left bracket drops what lies before the mark. With start 10, length 6, speed 2 and t
        // 2, the clip starts at 12, lasts 4 and its trim location grows by 4, since 2 s of play
        // use 4 s of media.
        if (head) {
            const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
            m_source->setStartTime(m_source->startTime() + t);
            m_source->setDuration(m_source->duration() - t);
            if (video) m_source->setTrimLocation(m_source->trimLocation() + t * video->speed());
        } else {
            // The right bracket drops what lies after the mark: the start stays and t becomes the
            // length.
            m_source->setDuration(t);
        }
        removeTrimMark();
        if (m_delegate) m_delegate->trimingWithSource(m_source, head, this);
        return;
    }
    const bool alt = event.modifiers & Qt::AltModifier;
    // Only the selected clip answers, and the flag is flipped from its present value.
    if (ctrl && alt && event.key == Qt::Key_A && m_isSelected && m_delegate)
        setKeyFramesShown(!m_source->isShowKeyFrames());
}
