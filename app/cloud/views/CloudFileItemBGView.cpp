/*
 * Enter and leave events set the frame width, ask for a repaint and then call the highlight block,
 * so borderWidth is already up to date when the block runs.
 */
#include "app/cloud/views/CloudFileItemBGView.h"

#include <QtGui/QPainter>

namespace {

const QColor kBorderColour(0, 255, 160);

} // namespace

CloudFileItemBGView::CloudFileItemBGView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("itemBGView"));
    setAttribute(Qt::WA_Hover);
}

void CloudFileItemBGView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_borderWidth = kBorderWidth;
    update();
    if (m_highlightBlock) m_highlightBlock(true);
}

void CloudFileItemBGView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_borderWidth = 0;
    update();
    if (m_highlightBlock) m_highlightBlock(false);
}

void CloudFileItemBGView::paintEvent(QPaintEvent *)
{
    if (m_borderWidth == 0) return;
    QPainter painter(this);
    // A pen is centred on its path, so the rectangle moves in by half its width, here 1 pixel, to
    // keep the frame unclipped.
    const qreal half = m_borderWidth / 2.0;
    painter.setPen(QPen(kBorderColour, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
