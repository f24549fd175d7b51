/*
 * Turns pointer drags on an overlay into a stream of zoom steps and keeps its cursor in line with
 * the Alt key. Entering takes the keyboard focus so that later key events can switch the lens.
 * Each move is measured from the one before it, and the two blocks are optional.
 */
#include "app/timeline/view/TimeLineMaskView.h"

#include "app/shell/widgets/ResourceCursor.h"
#include "app/timeline/scale/TimelineZoom.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace {

const QPoint kLensHotSpot(8, 8);

// Whether Alt is held after a key event: Alt's own press and release say
// it directly (their modifiers differ between platforms).
bool altHeldAfter(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt) return event->type() == QEvent::KeyPress;
    return event->modifiers() & Qt::AltModifier;
}

} // namespace

TimeLineMaskView::TimeLineMaskView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("maskView"));
    setAccessibleName(tr("Zoom"));
    setFocusPolicy(Qt::ClickFocus);
    // Gives the cursor and its name a value before the pointer first enters.
    showLens(false);
}

void TimeLineMaskView::showLens(bool zoomOut)
{
    m_cursorName = zoomOut ? QStringLiteral("cur_zoomout") : QStringLiteral("cur_zoomin");
    setCursor(shell::resourceCursor(m_cursorName, kLensHotSpot));
}

void TimeLineMaskView::enterEvent(QEnterEvent *)
{
    // The overlay takes the keyboard so it sees Alt come and go.
    setFocus(Qt::MouseFocusReason);
    // Asks the system for the keys held right now, because Alt may have gone down while another
    // widget had the focus.
    showLens(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
}

void TimeLineMaskView::leaveEvent(QEvent *)
{
    unsetCursor();
}

void TimeLineMaskView::keyPressEvent(QKeyEvent *event)
{
    showLens(altHeldAfter(event));
}

void TimeLineMaskView::keyReleaseEvent(QKeyEvent *event)
{
    showLens(altHeldAfter(event));
}

void TimeLineMaskView::mousePressEvent(QMouseEvent *event)
{
    // Window coordinates keep the distance independent of any move of the overlay inside the
    // window.
    m_previousPoint = window()->mapFromGlobal(event->globalPosition());
}

void TimeLineMaskView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF point = window()->mapFromGlobal(event->globalPosition());
    // Alt is read from each move, so pressing it in mid-drag reverses the zoom from the next step
    // on.
    const float step = timeline::zoomToolStep(m_previousPoint, point, event->modifiers() & Qt::AltModifier);
    // Each step covers only the distance since the last one; measuring from the press would count
    // the earlier part again.
    m_previousPoint = point;
    if (m_generateValueBlock) m_generateValueBlock(step);
}

void TimeLineMaskView::mouseReleaseEvent(QMouseEvent *)
{
    // Runs at each release, also after a plain click that gave no step.
    if (m_endBlock) m_endBlock();
}
