/*
 * Draws the playhead handle and turns drags on it into calls to the delegate. Each drag move
 * passes on the pointer's window position and starts or stops an auto-scroll timer, depending on
 * how near the pointer is to the edges of the delegate's area. The timer's ticks go to scroll(),
 * which ends the timer once the delegate refuses a step. A release stops the timer and sends
 * moveEnd after a delay.
 */
#include "app/timeline/view/IndicatorView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/timeline/view/IndicatorViewDelegate.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

IndicatorView::IndicatorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("indicatorView"));
    setAccessibleName(tr("Indicator"));
    setToolTip(tr("Indicator"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::SizeHorCursor);
}

void IndicatorView::paintEvent(QPaintEvent *)
{
    // A white tab pointing down at the playhead line.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cx = width() / 2.0;
    QPainterPath tab;
    // At the fixed size of 32 × 20 the tab spans x 9 to 23 and its tip lies at (16, 19).
    tab.moveTo(cx - 7, 1);
    tab.lineTo(cx + 7, 1);
    tab.lineTo(cx + 7, height() - 8);
    tab.lineTo(cx, height() - 1);
    tab.lineTo(cx - 7, height() - 8);
    tab.closeSubpath();
    painter.fillPath(tab, Qt::white);
}

void IndicatorView::mousePressEvent(QMouseEvent *event)
{
    // A press alone does not move the playhead.
    event->accept();
}

void IndicatorView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) changeIndicatorPosition(event);
}

void IndicatorView::changeIndicatorPosition(QMouseEvent *event)
{
    // Set again on every drag move, so pressing or letting go of Shift during a drag takes effect
    // with the next move.
    GeneralModel::shared().setIsPressedShift(event->modifiers() & Qt::ShiftModifier);
    QWidget *area = m_delegate ? m_delegate->indicatorArea() : parentWidget();
    if (area) {
        const double x = area->mapFromGlobal(event->globalPosition()).x();
        // Positions beyond the area count too: in one 800 wide, anything below 35, negative values
        // included, scrolls left and anything above 765 scrolls right.
        if (x < kEdgeZone || x > area->width() - kEdgeZone) {
            // Updated even while the timer runs, so a jump from one edge to the other changes the
            // direction without a restart.
            m_isLeft = x < kEdgeZone;
            if (!m_timer) {
                m_timer = new QTimer(this);
                m_timer->setInterval(kScrollIntervalMs);
                connect(m_timer, &QTimer::timeout, this, &IndicatorView::scroll);
                m_timer->start();
            }
        } else {
            stopTimer();
        }
    }
    // Sent inside the edge zones as well, so the playhead follows the pointer while the area
    // scrolls.
    if (m_delegate) m_delegate->moveToPoint(window()->mapFromGlobal(event->globalPosition()));
}

void IndicatorView::scroll()
{
    if (!m_delegate || !m_delegate->autoScrollAndIsLeft(m_isLeft)) stopTimer();
}

void IndicatorView::stopTimer()
{
    delete m_timer;
    m_timer = nullptr;
}

void IndicatorView::mouseReleaseEvent(QMouseEvent *)
{
    stopTimer();
    // Passing this as the context makes Qt drop the call if the handle is destroyed during the
    // delay. The delegate is checked when the timer fires, and a plain click ends here too.
    QTimer::singleShot(kSettleDelayMs, this, [this] {
        if (m_delegate) m_delegate->moveEnd();
    });
}
