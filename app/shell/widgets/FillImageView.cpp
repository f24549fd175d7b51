#include "app/shell/widgets/FillImageView.h"

#include <QtGui/QPainter>

FillImageView::FillImageView(QWidget *parent) : QWidget(parent) {}

void FillImageView::setImage(const QImage &image)
{
    if (image == m_image && image.cacheKey() == m_image.cacheKey()) return;
    m_image = image;
    update();
}

void FillImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter clips to the repainted area; the picture is always laid
    // over the whole view, so a partial repaint shows its part of it.
    painter.drawImage(QRectF(rect()), m_image);
}
