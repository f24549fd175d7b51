/*
 * Draws the 3 × 3 anchor picker with its dot and turns a press into a target index. Geometry is
 * kept y up and flipped against the widget's height only where it meets Qt, in painting and mouse
 * input. A press just informs the delegate; the dot moves when setAnchor is called.
 */
#include "app/timeline/inspector/AnchorMarkView.h"

#include "app/shell/widgets/InterfaceImage.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

constexpr double kTargetOrigin = 5;
constexpr double kTargetPitch = 14;
constexpr double kTargetSide = 9;
// Grown by 2, a target spans 13 of the 14-point pitch, so neighbours never overlap: target 0
// covers x 3 to 16 and target 1 starts at 17.
constexpr double kHitMargin = 2;
constexpr double kDotDiameter = 9;
constexpr double kDotOffset = 10;

} // namespace

AnchorMarkView::AnchorMarkView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    setAccessibleName(tr("Anchor Point"));
}

void AnchorMarkView::setAnchor(QPointF anchor)
{
    m_anchor = anchor;
    update();
}

QRectF AnchorMarkView::targetSquare(int index)
{
    return QRectF(kTargetOrigin + kTargetPitch * (index % 3), kTargetOrigin + kTargetPitch * (index / 3), kTargetSide,
                  kTargetSide);
}

int AnchorMarkView::targetAt(QPointF yUpPoint)
{
    for (int index = 0; index < 9; ++index)
        if (targetSquare(index).adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin).contains(yUpPoint))
            return index;
    return -1;
}

void AnchorMarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    painter.drawImage(platform::flippedRect(QRectF(5, 5, 38, 38), h), shell::InterfaceImage::named(QStringLiteral("anchor_p0")));
    // Mark 0 puts the dot's centre at 10 and mark 28 at 38. The anchor isn't clamped, so one
    // outside the box is drawn off the grid.
    const QPointF centre = platform::flippedPoint(m_anchor + QPointF(kDotOffset, kDotOffset), h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::lightGray));
    painter.drawEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
}

void AnchorMarkView::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when no target is hit, so a miss doesn't reach the parent widget.
    event->accept();
    const int index = targetAt(platform::flippedPoint(event->position(), height()));
    if (index >= 0 && m_delegate) m_delegate->selectedIndex(index);
}
