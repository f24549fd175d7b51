/*
 * Shows the selection box of an annotation and turns mouse drags into moves, resizes and rotations
 * of its source. A press records the starting point, frame, base rectangle, angle and handle; each
 * drag event computes a fresh result from those, writes it with BoxWriter and calls refreshFrame,
 * which reads the source back and places the item. What is shown thus comes from the source, not
 * from the drag. The gesture type picks between resizing or moving and rotating. Layer and box
 * points are y up, while item and scene points are y down.
 */
#include "app/annotations/item/AnnotationItemBaseView.h"

#include "app/annotations/box/BoxHandles.h"
#include "app/annotations/box/BoxMove.h"
#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/box/BoxResize.h"
#include "app/annotations/box/BoxWriter.h"
#include "app/annotations/item/BoxCursor.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace annotations {

namespace {

const QColor kSelection(0x00, 0xFF, 0xB4);
const QColor kShadow(0, 0, 0, 77);

} // namespace

AnnotationItemBaseView::AnnotationItemBaseView(std::shared_ptr<OVSource> source,
                                               std::shared_ptr<VideoDataManager> project, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_source(std::move(source))
    , m_project(std::move(project))
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    // The handler captures this, so the destructor has to remove it. The notification names no
    // item; the one whose source is the project's current source answers, unless that is a track
    // clip.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("RotateNotification"), [this](const platform::Notification &) {
            if (m_project && m_project->currentSource() == m_source && m_source && !m_source->isTrackClip())
                roateAction();
        });
}

AnnotationItemBaseView::~AnnotationItemBaseView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Stores the values without moving the box; they take effect at the next refreshFrame.
void AnnotationItemBaseView::setLayer(const QRectF &canvasUp, double layerHeight)
{
    m_canvas = canvasUp;
    m_layerHeight = layerHeight;
}

void AnnotationItemBaseView::setGestureType(qint32 type)
{
    m_gestureType = type;
    update();
}

void AnnotationItemBaseView::setClosesType(quint64 type)
{
    m_closesType = type;
    update();
}

void AnnotationItemBaseView::setAnchorPoint(const QPointF &anchor)
{
    if (anchor == m_anchorPoint)
        return;
    // The mark is repainted here, but the point the item turns about is not set until place runs
    // again.
    m_anchorPoint = anchor;
    update();
}

double AnnotationItemBaseView::time() const
{
    if (!m_project || !m_source)
        return 0;
    // Keys are looked up in time counted from the source's own keyframe start, not in project
    // time.
    return m_project->currentTime() - m_source->keyFrameStartTime();
}

// This is the project scale and hides QGraphicsItem's scale(). Without a project it is 0, which
// movedOrigin, resizedBase and changedSize refuse, so a drag then writes no position or size.
double AnnotationItemBaseView::scale() const
{
    return m_project ? double(m_project->scale()) : 0.0;
}

void AnnotationItemBaseView::refreshFrame()
{
    if (!m_source)
        return;
    const double t = time();
    const QRectF base = KeyValuesModel::fetchBeforeRotatePointWithSource(m_source.get(), t);
    const double angle = KeyValuesModel::fetchKeyValue(m_source.get(), KeyValuesModel::Rotation, t);
    const QRectF frame = placedFrame(base, scale(), m_canvas);
    // Unusable values leave the box at its last good place.
    if (!isFinite(frame) || !std::isfinite(angle))
        return;
    m_currentAngle = angle;
    // A track clip's box is shown unturned, though its angle is still kept in m_currentAngle.
    place(frame, m_source->isTrackClip() ? 0.0 : angle);
}

void AnnotationItemBaseView::place(const QRectF &frameUp, double angle)
{
    const QRectF qt = toQt(frameUp, m_layerHeight);
    const QPointF pivot = boxPivot(m_anchorPoint);
    // The pivot is y up within the box and the item's origin point is y down, so a pivot 8 above
    // the bottom of a frame 100 high becomes y 92.
    const QPointF origin(pivot.x(), frameUp.height() - pivot.y());
    const double rotation = displayAngle(angle);
    // A box that stays where it is draws nothing new: no repaint.
    if (frameUp == m_frame && qt.topLeft() == pos() && origin == transformOriginPoint() && rotation == this->rotation())
        return;
    // Has to precede the change of m_frame, since boundingRect is computed from it.
    prepareGeometryChange();
    m_frame = frameUp;
    setPos(qt.topLeft());
    setTransformOriginPoint(origin);
    setRotation(rotation);
    update();
}

QRectF AnnotationItemBaseView::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_frame.size());
}

void AnnotationItemBaseView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_gestureType == Idle)
        return;
    const double w = m_frame.width();
    const double h = m_frame.height();
    // The cover draws in y-up box coordinates.
    painter->save();
    // Together with the flip below, this sends a y-up point (x, y) to (x, h - y), so handle
    // squares and anchor can be used as they are.
    painter->translate(0, h);
    painter->scale(1, -1);
    if (!(m_closesType & ClosesFrame)) {
        QPen pen(kSelection, 1);
        pen.setDashPattern({6, 3});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(kBoxInset, kBoxInset, w - 2 * kBoxInset, h - 2 * kBoxInset));
    }
    painter->setPen(Qt::NoPen);
    if (m_gestureType != Rotating && !(m_closesType & ClosesHandles)) {
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                if (!handleActive(m_closesType, c, r))
                    continue;
                const QRectF square = handleSquare(w, h, c, r);
                // With y up, (1, -1) puts the shadow to the right and below. It is filled first so
                // that the square covers it.
                painter->fillRect(square.translated(1, -1), kShadow);
                painter->fillRect(square, kSelection);
            }
        }
    }
    if (showsAnchor(m_closesType)) {
        const QRectF mark(m_anchorPoint.x() + 4, m_anchorPoint.y() + 4, 8, 8);
        painter->fillRect(mark.translated(1, -1), kShadow);
        painter->fillRect(mark, kSelection);
        // The white centre leaves a ring one unit wide in the selection colour.
        painter->fillRect(QRectF(mark.x() + 1, mark.y() + 1, 6, 6), Qt::white);
    }
    painter->restore();
}

QPointF AnnotationItemBaseView::layerPoint(const QPointF &scenePoint) const
{
    // The conversion is its own inverse, so the same call takes a scene point back to y up.
    return toQt(scenePoint, m_layerHeight);
}

QPointF AnnotationItemBaseView::boxPoint(const QPointF &scenePoint) const
{
    // Mapping into the item undoes its rotation, so handles are tested on an upright box however
    // far it is turned.
    const QPointF local = mapFromScene(scenePoint);
    return QPointF(local.x(), m_frame.height() - local.y());
}

void AnnotationItemBaseView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepted whatever the button or state, so the press does not go on to items below.
    event->accept();
    // A drag that stands for a press (its first event) carries no button.
    const bool left = event->button() == Qt::LeftButton
        || (event->button() == Qt::NoButton && (event->buttons() & Qt::LeftButton));
    if (!m_isEnabled || !left)
        return;
    m_beforeAngle = m_currentAngle;
    m_turns = TurnCounter();
    // Selecting does not end the press: the code goes on to record the start, so one press can
    // both select a box and drag it.
    if (m_gestureType == Idle)
        setGestureType(Selected);
    else if (m_gestureType == Rotating && !boundingRect().contains(mapFromScene(event->scenePos())))
        setGestureType(Selected);
    m_startScenePoint = event->scenePos();
    m_startLayerPoint = layerPoint(event->scenePos());
    m_startRect = m_frame;
    const double t = time();
    const QRectF keyed = KeyValuesModel::fetchBeforeRotatePointWithSource(m_source.get(), t);
    // The origin comes from positionAt, the value that writePosition later replaces, while the
    // size is the one in force at this time.
    m_startBase = QRectF(BoxWriter(*m_source, m_project.get()).positionAt(t), keyed.size());
    m_scalePoint = QPoint(0, 0);
    // Leaving (0, 0) here is what makes the following drag a move instead of a resize.
    if (m_gestureType == Selected || m_gestureType == Scaling)
        m_scalePoint = hitHandle(boxPoint(event->scenePos()), m_frame.width(), m_frame.height(), m_closesType);
}

void AnnotationItemBaseView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    m_isMove = true;
    if (!m_isEnabled || !m_source)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Measured from the press, not from the last event, so the flooring in the writers does not
    // build up over a long drag.
    const QPointF delta = layerPoint(event->scenePos()) - m_startLayerPoint;
    if (m_gestureType == Selected || m_gestureType == Scaling) {
        if (m_scalePoint != QPoint(0, 0))
            resizeStep(delta, shift);
        else
            moveStep(delta, shift);
    } else if (m_gestureType == Rotating) {
        rotateStep(event->scenePos(), shift);
    }
}

void AnnotationItemBaseView::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    m_isMove = false;
    if (m_gestureType != Rotating)
        m_scalePoint = QPoint(0, 0);
    m_beforeAngle = m_currentAngle;
    m_turns = TurnCounter();
    // Clears Moving, which keeps hoverMoveEvent from showing handle cursors.
    m_actionType = NoAction;
}

void AnnotationItemBaseView::moveStep(const QPointF &delta, bool shift)
{
    m_actionType = Moving;
    const auto origin = movedOrigin(m_startBase.topLeft(), constrainedDelta(delta, shift), scale());
    if (!origin)
        return;
    BoxWriter(*m_source, m_project.get()).writePosition(*origin);
    refreshFrame();
}

void AnnotationItemBaseView::resizeStep(const QPointF &delta, bool shift)
{
    m_actionType = Resizing;
    AspectLock lock;
    // An export size locks the content's ratio with or without Shift; Shift matters only when
    // there is none, and then locks the frame as it was at the press.
    if (!m_exportSize.isEmpty())
        lock = {AspectLock::Content, m_exportSize.width() / m_exportSize.height()};
    else if (shift && m_startRect.height() > 0)
        lock = {AspectLock::Frame, m_startRect.width() / m_startRect.height()};
    // The drag is turned into the box's own axes with the angle from the press, so pulling a
    // handle of a turned box changes the side it belongs to.
    const QSizeF size = resizedFrameSize(m_startRect.size(), m_scalePoint, toBoxVector(delta, m_beforeAngle), lock);
    const auto base = resizedBase(m_startBase, m_scalePoint, size, scale(), m_beforeAngle);
    if (!base)
        return;
    BoxWriter writer(*m_source, m_project.get());
    // Position before size: writePosition also floors the size in the base frame, and in the other
    // order it would cut the size just written.
    writer.writePosition(base->topLeft());
    writer.writeSize(base->size());
    refreshFrame();
}

void AnnotationItemBaseView::rotateStep(const QPointF &scenePoint, bool shift)
{
    const QPointF pivotBox = boxPivot(m_anchorPoint);
    // Takes the pivot from y-up box to item, scene and y-up layer, to match the press point. It is
    // also the point the item turns about, so it stays still while the box rotates under the
    // pointer.
    const QPointF pivot = layerPoint(mapToScene(QPointF(pivotBox.x(), m_frame.height() - pivotBox.y())));
    const auto sweep = clockwiseSweep(pivot, m_startLayerPoint, layerPoint(scenePoint));
    if (!sweep)
        return;
    // The counter compares each sweep with the last one, so it must see the events in order. The
    // angle at the press is added before snapping: 30 plus a sweep of 58 gives 88, which snaps to
    // 90.
    const double angle = snappedAngle(m_turns.add(*sweep) + m_beforeAngle, shift);
    BoxWriter(*m_source, m_project.get()).writeRotation(angle);
    refreshFrame();
}

void AnnotationItemBaseView::changedPositionWithOffset(const QPointF &offset)
{
    if (!m_source || !isFinite(offset))
        return;
    BoxWriter writer(*m_source, m_project.get());
    // The offset is in project pixels and the sum is floored: from a whole origin, 0.4 changes
    // nothing while -0.4 moves it back by one.
    writer.writePosition(writer.positionAt(time()) + offset);
    refreshFrame();
}

void AnnotationItemBaseView::changedSize(const QSizeF &frameSize)
{
    const double s = scale();
    if (!m_source || !(s > 0) || !std::isfinite(s) || !std::isfinite(frameSize.width())
        || !std::isfinite(frameSize.height()))
        return;
    // Reverses placedFrame: with an inset of 8, a frame 116 wide at scale 0.5 gives a source 200
    // pixels wide.
    BoxWriter(*m_source, m_project.get())
        .writeSize(QSizeF((frameSize.width() - 2 * kBoxInset) / s, (frameSize.height() - 2 * kBoxInset) / s));
    refreshFrame();
}

void AnnotationItemBaseView::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    QString name;
    if (m_gestureType == Rotating) {
        // While rotating, the hand shows over the whole box, handles or not.
        name = QStringLiteral("cur_closedhand");
    } else if ((m_gestureType == Selected || m_gestureType == Scaling || (m_closesType & ClosesAllButBottomRight))
               && m_actionType != Moving && !(m_closesType & ClosesHandles)) {
        const QPoint hit = hitHandle(boxPoint(event->scenePos()), m_frame.width(), m_frame.height(), m_closesType);
        // The hit counts from 1 and handleIndex from 0: the bottom right hit (3, 1) becomes (2,
        // 0), index 16.
        if (hit != QPoint(0, 0))
            name = handleCursorName(handleIndex(hit.x() - 1, hit.y() - 1));
    }
    if (name.isEmpty())
        unsetCursor();
    else
        setCursor(boxCursor(name));
}

void AnnotationItemBaseView::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetCursor();
}

void AnnotationItemBaseView::scaleAction()
{
    m_isEnabled = true;
    setGestureType(Scaling);
}

// Enables the box as well, because a disabled one ignores presses and drags and could not be
// turned.
void AnnotationItemBaseView::roateAction()
{
    m_isEnabled = true;
    setGestureType(Rotating);
}

} // namespace annotations
