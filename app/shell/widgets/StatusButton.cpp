/*
 * Paints one of two images, picked when the state is set and not at paint time.
 */
#include "app/shell/widgets/StatusButton.h"

#include <QtGui/QPainter>

StatusButton::StatusButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Selection is kept in m_isSelected, apart from Qt's own checked state, so a click does not
    // flip it.
    setCheckable(false);
}

void StatusButton::setIsSelected(bool selected)
{
    m_isSelected = selected;
    m_shown = selected ? m_selectedImage : m_normalImage;
    update();
}

void StatusButton::paintEvent(QPaintEvent *)
{
    if (m_shown.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF shown = m_shown.deviceIndependentSize();
    // Fits the image without distortion: 40 x 20 in a 30 x 30 button becomes 30 x 15, drawn 7.5
    // down.
    shown.scale(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                             shown.height()),
                      m_shown);
}
