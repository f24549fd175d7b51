/*
 * Draws a picture stretched over the whole widget, with a child spinner centred above it. The
 * spinner runs from construction until a picture that isn't null or a call to stopLoading ends it;
 * a later null picture doesn't restart it.
 */
#include "app/shell/widgets/ThumbnailImageView.h"

#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/ViewCentering.h"

#include <QtGui/QPainter>

ThumbnailImageView::ThumbnailImageView(QWidget *parent) : QWidget(parent), m_indicator(new BusySpinner(this))
{
    m_indicator->resize(16, 16);
    m_indicator->startAnimation();
}

void ThumbnailImageView::setImage(const QImage &image)
{
    m_image = image;
    if (!image.isNull()) stopLoading();
    update();
}

void ThumbnailImageView::stopLoading()
{
    m_indicator->stopAnimation();
    m_indicator->hide();
}

void ThumbnailImageView::resizeEvent(QResizeEvent *)
{
    shell::centerInParent(m_indicator);
}

void ThumbnailImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is the full widget rectangle, so a picture of another aspect ratio is distorted
    // rather than cropped.
    painter.drawImage(QRectF(rect()), m_image);
}
