// Pointer input and the stroke lifecycle of the canvas view.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/canvas/CanvasPaintState.h"
#include "strokara/canvas/OVDrawViewRects.h"
#include "strokara/gl/ESContext.h"
#include "strokara/render/ESImageRender.h"
#include "strokara/render/ESLineRender.h"
#include "strokara/render/ESSmudgeRender.h"
#include "strokara/stroke/LineProcess.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>

#include <cmath>
#include <cstdlib>

namespace strokara {

namespace {

double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Mouse events carry -1 as altitude, which becomes 0 here; other values pass unchanged.
float effectiveAltitude(float altitude) { return std::fabs(1.0f + altitude) < 0.0001f ? 0.0f : altitude; }

LPPosition position(QPointF point) { return LPPosition{float(point.x()), float(point.y())}; }

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
QPointF rounded(QPointF point) { return QPointF(std::nearbyint(point.x()), std::nearbyint(point.y())); }

// Pen tilt as altitude: 1 for an upright pen, towards 0 as it leans over.
float altitudeOfTilt(qreal xTilt, qreal yTilt)
{
    // The two tilts combine into one lean, capped at 90 so that the result stays at 0 or above.
    // Tilts of 30 and 40 degrees give a lean of 50 and an altitude of about 0.44.
    const double lean = std::min(90.0, std::hypot(xTilt, yTilt));
    return float(1.0 - lean / 90.0);
}

// Owns a dab array handed out by the stroke engine.
struct Dabs {
    LPPoint *points = nullptr;
    uint32_t count = 0;
    // Fetches the dabs of the last segment, so a point has to be appended to the right layer
    // before this object is made.
    Dabs() { count = lpGetLastLineSegmentPoints1V(&points); }
    ~Dabs() { std::free(points); }
    // A copy would free the same array twice.
    Dabs(const Dabs &) = delete;
    Dabs &operator=(const Dabs &) = delete;
};

} // namespace

// ---- Events: mouse and tablet go down one path

void OVDrawView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    pointerBegin(event->position(), -1, -1);
}

void OVDrawView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Moves with no stroke running may arrive here too; pointerMove() drops them because
    // m_digitPenMoving is false.
    pointerMove(event->position(), -1, -1);
}

void OVDrawView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // A mouse or pen release goes through finishStroke(), which may take a very short stroke off
    // again; touchEnd() has no such step.
    pointerCancel(event->position(), -1, -1);
}

void OVDrawView::tabletEvent(QTabletEvent *event)
{
    // Accepted, so no mouse event is synthesised and pressure and tilt stay.
    event->accept();
    const float pressure = float(event->pressure());
    const float altitude = altitudeOfTilt(event->xTilt(), event->yTilt());
    switch (event->type()) {
    case QEvent::TabletPress:
        pointerBegin(event->position(), pressure, altitude);
        break;
    case QEvent::TabletMove:
        pointerMove(event->position(), pressure, altitude);
        break;
    case QEvent::TabletRelease:
        pointerCancel(event->position(), pressure, altitude);
        break;
    default:
        // Takes back the accept() above, so other tablet events go on to the parent widget.
        event->ignore();
        break;
    }
}

void OVDrawView::pointerBegin(QPointF viewPoint, float pressure, float altitude)
{
    // A running touch stroke keeps the pen out: m_digitPenMoving stays false, so the moves and the
    // release of this pen stroke are ignored as well.
    if (m_normalMoing) return;
    m_digitPenMoving = true;
    beginStroke(viewPoint, pressure, altitude);
}

void OVDrawView::pointerMove(QPointF viewPoint, float pressure, float altitude)
{
    if (!m_digitPenMoving || m_normalMoing) return;
    moveStroke(viewPoint, pressure, altitude);
}

// The begin and move steps shared by the pen and touch paths. With
// recognition on, a stroke begun while the previous one is still being
// recognised (for at most a second) is ignored.
void OVDrawView::beginStroke(QPointF viewPoint, float pressure, float altitude)
{
    if (enableRecogition()) {
        // On this return m_canAddPoint keeps the false it got when the previous stroke ended, and
        // that makes moveStroke() and finishStroke() skip the rest of the ignored stroke.
        if (m_isProcess && now() - m_lastProcessTime < 1.0) return;
        m_isProcess = false;
        m_canAddPoint = true;
    }
    const QPointF p = rounded(viewPoint);
    m_lineFinish = false;
    m_lineMove = false;
    m_moveCount = 0;
    m_lastPoint = p;
    drawingWithBeginPoint(p, pressure, altitude, true);
}

void OVDrawView::moveStroke(QPointF viewPoint, float pressure, float altitude)
{
    if (enableRecogition() && !m_canAddPoint) return;
    const QPointF p = rounded(viewPoint);
    m_lineMove = true;
    // Counts move events, including those that drawingWithMoveToPoint() drops for being too close
    // to the last one.
    ++m_moveCount;
    m_lastPoint = p;
    drawingWithMoveToPoint(p, pressure, altitude, true);
}

void OVDrawView::pointerCancel(QPointF viewPoint, float pressure, float altitude)
{
    if (!m_digitPenMoving || m_normalMoing) {
        m_digitPenMoving = false;
        return;
    }
    m_digitPenMoving = false;
    finishStroke(viewPoint, pressure, altitude);
}

void OVDrawView::finishStroke(QPointF viewPoint, float pressure, float altitude)
{
    if (enableRecogition() && !m_canAddPoint) return;
    const QPointF p = rounded(viewPoint);
    // With m_adjustCancelLine set, a stroke of one to four moves is taken back, and from the fifth
    // move on it is kept. A stroke without moves falls through to the last branch.
    if (!m_lineFinish && m_lineMove && m_moveCount <= 4 && m_adjustCancelLine) {
        // Too short to keep: take the stroke off the picture.
        if (m_delegate) m_delegate->drawViewWillDrawEnd(this, p);
        m_canAddPoint = false;
        m_isProcess = true;
        m_lastProcessTime = now();
        // The layer's rectangle says which part of the picture has to be redrawn once the layer
        // buffers are empty.
        const QRectF r = isSmudgeType() ? m_smudgeRenderRect : m_lineRenderRect;
        clearExtenBuffer();
        if (needRepeatedlyRender()) clearSubBuffer();
        if (m_smoothEnabled) updateSmudgeBGTexture();
        resetWithRenderRect(r);
        update();
        m_isProcess = false;
        if (m_delegate) m_delegate->drawViewDidDrawEnd(this, p);
    } else if (!m_lineFinish && m_lineMove) {
        // Closing m_canAddPoint and noting the time before the end is processed makes
        // beginStroke() turn away a stroke that starts meanwhile.
        if (enableRecogition()) {
            if (!m_canAddPoint) return;
            m_canAddPoint = false;
            m_isProcess = true;
            m_lastProcessTime = now();
        }
        m_lineMove = false;
        drawingWithEndPoint(p, pressure, altitude, true);
        m_lineFinish = true;
        m_isProcess = false;
    } else if (!m_lineFinish) {
        // A click: begun but never moved. Nothing is drawn and no undo step
        // is taken, but the stroke is closed for the delegate.
        finishWithoutDrawing(p);
    }
    m_lineFinish = true;
    m_lineMove = false;
    m_moveCount = 0;
}

void OVDrawView::touchBegin(QPointF viewPoint, float pressure, float altitude)
{
    // A pen stroke has priority: the touch is not started, and its later moves and end fail in
    // touchStrokeGoesOn().
    if (m_digitPenMoving) {
        m_normalMoing = false;
        return;
    }
    m_normalMoing = true;
    beginStroke(viewPoint, pressure, altitude);
}

// A touch stroke goes on only while no pen stroke has started since.
bool OVDrawView::touchStrokeGoesOn()
{
    if (m_normalMoing && !m_digitPenMoving) return true;
    m_normalMoing = false;
    return false;
}

void OVDrawView::touchMove(QPointF viewPoint, float pressure, float altitude)
{
    if (!touchStrokeGoesOn()) return;
    moveStroke(viewPoint, pressure, altitude);
}

void OVDrawView::touchCancel(QPointF viewPoint, float pressure, float altitude)
{
    if (!touchStrokeGoesOn()) return;
    m_normalMoing = false;
    // A cancelled touch ends like a pen release, so a short one may be taken off the picture, and
    // one without moves is closed with nothing drawn.
    finishStroke(viewPoint, pressure, altitude);
}

void OVDrawView::touchEnd(QPointF viewPoint, float pressure, float altitude)
{
    if (!touchStrokeGoesOn()) return;
    m_normalMoing = false;
    if (enableRecogition()) {
        if (!m_canAddPoint) return;
        m_canAddPoint = false;
        m_isProcess = true;
        m_lastProcessTime = now();
    }
    const QPointF p = rounded(viewPoint);
    const QPointF d = p - m_lastPoint;
    // Both points are rounded, so a distance below 1 means the same point. A tap that stays put is
    // therefore drawn as a stroke end, while a lift from (10, 10) to (11, 10) with no move between
    // has distance 1 and is closed undrawn.
    if (m_lineMove || std::hypot(d.x(), d.y()) < 1) {
        m_lineMove = false;
        drawingWithEndPoint(p, pressure, altitude, true);
        m_lineFinish = true;
        if (enableRecogition()) m_isProcess = false;
    } else {
        finishWithoutDrawing(p);
        m_lineFinish = true;
        m_isProcess = false;
    }
}

void OVDrawView::finishWithoutDrawing(QPointF viewPoint)
{
    // Both callbacks get the same view point, because no canvas point was worked out for the end.
    if (m_delegate) m_delegate->drawViewWillDrawEnd(this, viewPoint);
    if (m_delegate) m_delegate->drawViewDidDrawEnd(this, viewPoint);
}

// ---- Stroke operations

void OVDrawView::drawingWithBeginPoint(QPointF point, float pressure, float altitude, bool)
{
    // The lp calls below take no argument that names the view, so each stroke operation opens this
    // scope first and holds it until it returns.
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_lineRenderRect = m_subLineRenderRect = QRectF();
    // Tells the first move that it is the first, which makes it leave out the leading dab of the
    // main line.
    m_isAppendLine = false;
    if (m_delegate) m_delegate->drawViewWillDrawBegin(this, point);
    const float alt = effectiveAltitude(altitude);
    if (enableRecogition()) m_recognition.beginStroke();
    const QPointF c = canvasPoint(point);
    m_lastRenderObject = c;
    if (needRepeatedlyRender()) {
        // The engine calls do not say which layer they mean, so the layer's block must be selected
        // before each of them. The sub line goes first and the main line second, here as in the
        // move and end steps.
        selectSubLineBlock();
        if (m_subRender) m_subRender->resetLineProporty();
        lpStartLineWithParams(position(c), pressure, alt);
    }
    if (isSmudgeType()) {
        if (m_smudgeRender) m_smudgeRender->resetLineProporty();
    } else if (m_extenRender) {
        m_extenRender->resetLineProporty();
    }
    selectLineBlock();
    lpStartLineWithParams(position(c), pressure, alt);
    if (enableRecogition()) m_recognition.appendPoint(c);
    if (m_delegate) m_delegate->drawViewDidDrawBegin(this, c);
}

// Appends the point to one layer's stroke and lays the dabs the engine
// answers; returns the covered rectangle (empty when nothing was laid).
QRectF OVDrawView::drawLaidDabs(bool subLine, bool skipFirst, bool takeDabs)
{
    // Returns before a Dabs object exists, so the engine is not asked for its points.
    if (!takeDabs) return QRectF();
    Dabs dabs;
    const LPPoint *first = dabs.points;
    uint32_t count = dabs.count;
    if (skipFirst && count > 0) {
        // Moves a separate pointer; dabs.points must keep the start of the array for std::free().
        ++first;
        --count;
    }
    if (count == 0 || !first) return QRectF();
    // Layer 2 is the sub line, 3 the smudge layer and 1 the ordinary line.
    const int layer = subLine ? 2 : (isSmudgeType() ? 3 : 1);
    return drawPoints(first, count, layer);
}

void OVDrawView::drawingWithMoveToPoint(QPointF point, float pressure, float altitude, bool online)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    if (m_delegate) m_delegate->drawViewWillDrawMove(this, point);
    const QPointF c = canvasPoint(point);
    // Points less than one canvas pixel away on both axes are dropped, also for recognition.
    // m_lastRenderObject stays put, so slow movement adds up: steps of 0.6 pass on the second one,
    // at 1.2. The delegate has had its "will" call by then and gets no "did" call for such a move.
    if (std::fabs(c.x() - m_lastRenderObject.x()) < 1 && std::fabs(c.y() - m_lastRenderObject.y()) < 1) return;
    const float alt = effectiveAltitude(altitude);
    m_lastRenderObject = c;
    const bool wasAppending = m_isAppendLine;
    m_isAppendLine = true;

    QRectF changed;
    bool laid = false;
    const bool repeated = needRepeatedlyRender();
    if (repeated) {
        selectSubLineBlock();
        lpAppendingLineWithParams(false, position(c), pressure, alt);
        const QRectF r = drawLaidDabs(true, false, true);
        if (!isEmptyRect(r)) {
            laid = true;
            changed = r;
            m_subLineRenderRect = uniteRects(m_subLineRenderRect, r);
        }
    }
    selectLineBlock();
    lpAppendingLineWithParams(false, position(c), pressure, alt);
    // The main line skips the leading dab on the first move of a stroke and takes all dabs
    // afterwards; the sub line takes all of them from the start.
    const QRectF r = drawLaidDabs(false, !wasAppending, true);
    if (!isEmptyRect(r)) {
        laid = true;
        changed = (isEmptyRect(changed) || !repeated) ? r : uniteRects(changed, r);
        QRectF &layerRect = isSmudgeType() ? m_smudgeRenderRect : m_lineRenderRect;
        // changed already includes the sub line's dabs of this step, so the layer rectangle grows
        // to cover both.
        layerRect = uniteRects(layerRect, changed);
    }
    if (laid) {
        m_tempRect = changed;
        updateImage(online, isSmudgeType());
    }
    if (enableRecogition()) m_recognition.appendPoint(c);
    if (m_delegate) m_delegate->drawViewDidDrawMove(this, c);
}

void OVDrawView::drawingWithEndPoint(QPointF point, float pressure, float altitude, bool online)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    // With recognition on, the end point is not drawn as a dab; it goes to the recogniser as the
    // last point of the shape.
    if (enableRecogition()) {
        if (m_delegate) m_delegate->drawViewWillDrawEnd(this, point);
        m_isAppendLine = true;
        endWithRecognition(canvasPoint(point));
        return;
    }
    if (m_delegate) m_delegate->drawViewWillDrawEnd(this, point);
    const float alt = effectiveAltitude(altitude);
    const QPointF c = canvasPoint(point);
    m_isAppendLine = true;

    QRectF changed;
    bool laid = false;
    const bool repeated = needRepeatedlyRender();
    if (repeated) {
        selectSubLineBlock();
        lpAppendingLineWithParams(true, position(c), pressure, alt);
        // When the pointer ends where it last drew, the sub line is still closed in the engine but
        // its dabs are left out. The main line takes its closing dabs in either case.
        const bool near = std::fabs(c.x() - m_lastRenderObject.x()) < 1 && std::fabs(c.y() - m_lastRenderObject.y()) < 1;
        const QRectF r = drawLaidDabs(true, false, !near);
        if (!isEmptyRect(r)) {
            laid = true;
            changed = r;
            m_subLineRenderRect = uniteRects(m_subLineRenderRect, r);
        }
    }
    selectLineBlock();
    lpAppendingLineWithParams(true, position(c), pressure, alt);
    const QRectF r = drawLaidDabs(false, false, true);
    if (!isEmptyRect(r)) {
        laid = true;
        changed = (isEmptyRect(changed) || !repeated) ? r : uniteRects(changed, r);
        QRectF &layerRect = isSmudgeType() ? m_smudgeRenderRect : m_lineRenderRect;
        layerRect = uniteRects(layerRect, changed);
    }
    if (laid) {
        m_tempRect = changed;
        updateImage(online, isSmudgeType());
    }
    // The buffers are emptied after updateImage() has used them, and the mark comes last, so the
    // snapshot is read from the finished picture.
    clearExtenBuffer();
    if (repeated) clearSubBuffer();
    // With m_autoMark off the stroke adds no undo step by itself.
    updateBGImage(m_autoMark ? markAction() : std::nullopt);
    if (m_delegate) m_delegate->drawViewDidDrawEnd(this, c);
}

// Takes the raw stroke off by laying the last snapshot over its rectangle, then lets the
// recogniser draw a clean shape. The flags and m_scissorRect steer stampImage() and must be set
// before setData().
void OVDrawView::endWithRecognition(QPointF c)
{
    m_neglectTextureUpdate = true;
    m_globalScissor = true;
    m_scissorRect = m_lineRenderRect;
    clearExtenBuffer();
    if (needRepeatedlyRender()) clearSubBuffer();
    m_recognition.appendPoint(c);
    const QSizeF size = bufferSize();
    if (!m_curImageData.isEmpty()) {
        // Passing true for isUndo keeps this repair from being scaled, counted as an edit or
        // marked.
        setData(m_curImageData.constData(), size, QRectF(QPointF(0, 0), size), true);
    } else if (m_context) {
        // With no snapshot to restore from, the stroke is removed by clearing the display picture.
        m_context->beginRenderForType(ESContext::Display);
        if (m_esRender) m_esRender->clear();
        m_context->finishRender();
    }
    // Reset before finishStroke(), so that the recognised shape is neither clipped to the old
    // stroke's rectangle nor left out of the background update.
    m_neglectTextureUpdate = false;
    m_globalScissor = false;
    m_scissorRect = QRectF();
    update();
    // Strokes of more than 4 points are recognised; a shape that is drawn
    // stays and finishes as any stroke. Otherwise nothing of the stroke stays.
    if (m_recognition.finishStroke(*this)) updateBGImage(m_autoMark ? markAction() : std::nullopt);
    // Sent whether or not a shape was found, which pairs with the "will" call made in
    // drawingWithEndPoint().
    if (m_delegate) m_delegate->drawViewDidDrawEnd(this, c);
}

} // namespace strokara
