/*
 * Paints a slider's track, fill and knob itself, while QSlider keeps the value and handles the
 * mouse. The fill length comes from fraction(), the knob's position from the style.
 */
#include "app/shell/widgets/SliderBarCell.h"

#include "app/shell/widgets/UnitFraction.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionSlider>

namespace {

const QColor kTrack(193, 193, 193);
const QColor kFill(34, 255, 166);
const QColor kDisabledFill(170, 170, 170);
constexpr qreal kRadius = 1.5;
constexpr int kKnobSize = 12;

} // namespace

SliderBarCell::SliderBarCell(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Hides QWidget::setDisabled, which is not virtual: called on this type it changes only the look,
// and the widget still takes input.
void SliderBarCell::setDisabled(bool disabled)
{
    m_disabled = disabled;
    update();
}

double SliderBarCell::fraction() const
{
    // An empty range would divide by zero.
    if (maximum() == minimum()) return 0.0;
    return shell::unitFraction(double(value() - minimum()) / double(maximum() - minimum()));
}

QRectF SliderBarCell::trackRect() const
{
    return QRectF(0, (height() - kTrackHeight) / 2.0, width(), kTrackHeight);
}

void SliderBarCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = trackRect();
    painter.setBrush(kTrack);
    painter.drawRoundedRect(track, kRadius, kRadius);
    // With a range of 0 to 200, a value of 50 and a width of 208, the fill is 0.25 * 200 = 50
    // pixels. Below a width of 8 the product is not positive and nothing is drawn.
    const double filled = fraction() * (width() - 8);
    if (filled > 0) {
        painter.setBrush(m_disabled ? kDisabledFill : kFill);
        painter.drawRoundedRect(QRectF(track.x(), track.y(), filled, kTrackHeight), kRadius, kRadius);
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Only the handle's horizontal centre is taken from the style; size and height are fixed here,
    // so the knob stays centred on the track.
    const QRectF knob(handle.center().x() - kKnobSize / 2.0, height() / 2.0 - kKnobSize / 2.0, kKnobSize, kKnobSize);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}
