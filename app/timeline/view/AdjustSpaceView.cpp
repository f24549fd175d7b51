/*
 * Follows the pointer over the splitter and reports to its owner through two callbacks, one for
 * the start and end of a resize and one for each dragged position. Hovering into the band sets the
 * cursor and announces the start; moves with the left button held pass on window coordinates; a
 * release after a drag announces the end. The widget never changes its own size.
 */
#include "app/timeline/view/AdjustSpaceView.h"

#include "app/model/editor/GeneralModel.h"

#include <QtGui/QMouseEvent>

AdjustSpaceView::AdjustSpaceView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adjustView"));
    setAccessibleName(tr("Track height"));
    // Without tracking, Qt sends moves only while a button is down, and hovering over the band
    // would go unnoticed.
    setMouseTracking(true);
}

bool AdjustSpaceView::mayResize()
{
    const GeneralModel &model = GeneralModel::shared();
    return !model.isVideoPlaying() && model.currentProjctCanEdit();
}

QRect AdjustSpaceView::band() const
{
    if (!m_bandEnabled) return {};
    // Centred vertically: in a splitter 30 high the band starts at 10 and covers 10 rows.
    return QRect(0, (height() - kBandHeight) / 2, width(), kBandHeight);
}

void AdjustSpaceView::isEnabledAreaTrack(bool enabled)
{
    m_bandEnabled = enabled;
    if (!enabled && m_inBand) hover(false);
}

void AdjustSpaceView::hover(bool inside)
{
    // Recorded even when resizing is refused, so mouseMoveEvent calls again only when the pointer
    // crosses the band's border.
    m_inBand = inside;
    if (inside && mayResize()) {
        setCursor(Qt::SizeVerCursor);
        if (m_beginEndMoveBlock) m_beginEndMoveBlock(true);
    } else if (!inside) {
        unsetCursor();
    }
}

void AdjustSpaceView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_isDrag = true;
        if (mayResize() && m_movePointBlock) m_movePointBlock(event, window()->mapFromGlobal(event->globalPosition()));
        // A drag skips the band test, so leaving the band with the button held does not end the
        // hover.
        return;
    }
    const bool inside = band().contains(event->position().toPoint());
    if (inside != m_inBand) hover(inside);
}

void AdjustSpaceView::leaveEvent(QEvent *)
{
    if (m_inBand) hover(false);
}

void AdjustSpaceView::mousePressEvent(QMouseEvent *)
{
    m_isDrag = false;
}

void AdjustSpaceView::mouseReleaseEvent(QMouseEvent *)
{
    if (!mayResize()) return;
    unsetCursor();
    // A click without movement leaves m_isDrag false and announces no end.
    if (m_isDrag && m_beginEndMoveBlock) m_beginEndMoveBlock(false);
}
