/*
 * Draws a progress ring by hand in paintEvent and leaves the percentage text to a child label. Two
 * values are kept: m_progressValue is the number as given, m_drawnValue is what the ring shows and
 * what the animation moves. setPercent updates both and the label, while setProgressValue touches
 * only the two numbers.
 */
#include "app/shell/widgets/ProgressBarView.h"

#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/UnitFraction.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

const QColor ProgressBarView::kArcColor(70, 136, 248); // #4688F8

namespace {

constexpr qreal kRingWidth = 5;
constexpr int kAnimationMilliseconds = 200;

} // namespace

ProgressBarView::ProgressBarView(QWidget *parent) : QWidget(parent), m_progressLabel(new QLabel(this))
{
    m_progressLabel->setFont(shell::pixelFont(25));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_progressLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(27, 144, 252));
    m_progressLabel->setPalette(palette);
    m_progressLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

float ProgressBarView::ringRadius() const
{
    // Only the width counts: a width of 100 gives (100 - 2.5) / 2 - 10 = 38.75.
    return (float(width()) - 2.5f) / 2.0f - 10.0f;
}

void ProgressBarView::setProgressValue(float value)
{
    m_progressValue = value;
    m_drawnValue = value;
}

void ProgressBarView::setPercent(float percent, bool animated)
{
    // Stored unclamped: 250 is kept as 2.5, while the target below becomes 1.0.
    m_progressValue = percent / 100.0f;
    // The label says what the ring shows: NaN and what lies below 0 read as
    // 0.0%, what lies above 100 (infinity too) as 100.0%.
    const float target = float(shell::unitFraction(m_progressValue));
    m_progressLabel->setText(QString::asprintf("%0.1f%%", double(target) * 100.0));
    if (!animated) {
        m_drawnValue = target;
        update();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    // Both ends are floats, because QVariantAnimation interpolates between values of the same
    // type. Starting from the drawn value lets the ring move on from where it stands.
    animation->setStartValue(m_drawnValue);
    animation->setEndValue(target);
    animation->setDuration(kAnimationMilliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drawnValue = value.toFloat();
        update();
    });
    // The animation frees itself when it ends; as a child it also goes if the view is destroyed
    // first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProgressBarView::resizeEvent(QResizeEvent *)
{
    m_progressLabel->setGeometry(25, (height() - 40) / 2, width() - 50, 40);
}

void ProgressBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = ringRadius();
    // Views up to 22 pixels wide leave no room for a ring.
    if (r <= 0) return;
    const QRectF circle(width() / 2.0 - r, height() / 2.0 - r, 2 * r, 2 * r);
    painter.setPen(QPen(QColor(Qt::lightGray), kRingWidth));
    painter.drawEllipse(circle);
    const double fraction = shell::unitFraction(m_drawnValue);
    if (fraction <= 0) return;
    painter.setPen(QPen(kArcColor, kRingWidth, Qt::SolidLine, Qt::FlatCap));
    // Qt's angles run counter-clockwise from 3 o'clock in 1/16 degree: start
    // at 12 o'clock and go clockwise.
    painter.drawArc(circle, 90 * 16, -qRound(fraction * 360 * 16));
}
