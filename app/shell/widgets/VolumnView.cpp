/*
 * Shows a level as a green child widget over a grey rounded track that the widget paints itself.
 * setValue animates the child's width to the new fraction of the track, while a resize sets it
 * directly from the stored value.
 */
#include "app/shell/widgets/VolumnView.h"

#include "app/shell/widgets/UnitFraction.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr qreal kCornerRadius = 6;

} // namespace

VolumnView::VolumnView(QWidget *parent)
    : QWidget(parent), m_valueView(new QWidget(this)), m_animation(new QPropertyAnimation(m_valueView, "geometry", this))
{
    m_valueView->setAutoFillBackground(true);
    QPalette palette = m_valueView->palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 166));
    m_valueView->setPalette(palette);
    m_valueView->setGeometry(0, 0, 0, height());
    m_animation->setDuration(kAnimationMilliseconds);
}

void VolumnView::setValue(double value)
{
    // Stored as given and clamped where it is used: in a 200 px track 0.25 fills 50 px and 1.5
    // fills 200.
    m_value = value;
    const QRect current = m_valueView->geometry();
    m_animation->stop();
    // Starting from the current geometry lets a value that arrives during a run carry on from
    // where the fill stands.
    m_animation->setStartValue(current);
    m_animation->setEndValue(
        QRect(current.x(), current.y(), qRound(shell::unitFraction(value) * width()), current.height()));
    m_animation->start();
}

void VolumnView::resizeEvent(QResizeEvent *)
{
    // A running animation would go on writing widths and heights computed for the old size.
    m_animation->stop();
    m_valueView->setGeometry(0, 0, qRound(shell::unitFraction(m_value) * width()), height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The mask has the track's shape, not the fill's, so the fill's right end stays straight until
    // it reaches the track's rounded corners.
    m_valueView->setMask(QRegion(clip.toFillPolygon().toPolygon()));
}

void VolumnView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(204, 204, 204));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
