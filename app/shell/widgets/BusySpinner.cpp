/*
 * Draws a ring of spokes whose brightest one moves on by one position per timer tick. The timer
 * only advances m_step and painting derives every opacity from it, so stopping freezes the picture
 * and a new start continues from there.
 */
#include "app/shell/widgets/BusySpinner.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

namespace {

constexpr int kSpokes = 12;
constexpr int kStepMilliseconds = 80;

} // namespace

BusySpinner::BusySpinner(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

QSize BusySpinner::sizeHint() const
{
    return {kSize, kSize};
}

void BusySpinner::startAnimation()
{
    // Starting an active timer again would restart its interval, so frequent calls could hold back
    // the next step.
    if (!m_timer.isActive()) m_timer.start(kStepMilliseconds, this);
}

void BusySpinner::stopAnimation()
{
    m_timer.stop();
}

void BusySpinner::setProgressColor(const QColor &color)
{
    if (!color.isValid()) return;
    m_color = color.toRgb();
    // Painting sets the alpha per spoke, so the given colour's own transparency is dropped.
    m_color.setAlpha(255);
    update();
}

void BusySpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % kSpokes;
    update();
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Age counts the steps since this spoke was brightest. With m_step 2, spoke 2 has age 0
        // and opacity 1, spoke 1 has age 1 and about 0.94, spoke 3 has age 11 and about 0.31.
        // Adding kSpokes keeps the remainder from going negative.
        const int age = (m_step - spoke + kSpokes) % kSpokes;
        QColor color = m_color;
        color.setAlphaF(1.0f - 0.75f * float(age) / kSpokes);
        painter.setPen(QPen(color, side / 12.0, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(spoke * 360.0 / kSpokes);
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
