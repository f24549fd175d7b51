#include "app/annotations/text/TextFramePainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

void TextFramePainter::paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale)
{
    QPainter painter(&frame);
    paint(painter, QSizeF(frame.size()), text, t, canvasWidth, scale);
}

void TextFramePainter::paint(QPainter &painter, QSizeF surface, const Text &text, double t, double canvasWidth,
                             double scale)
{
    TextAnimationPainter::Placement placement;
    placement.state = 2;
    placement.factor = 1;
    placement.height = surface.height();
    placement.laneStart = 0;
    placement.laneWidth = surface.width();
    placement.speed = TextAnimation::marqueeSpeed(2, surface.width(), canvasWidth, scale);
    m_painter.advance(text, placement, t);
    m_painter.draw(painter);
}
