#include "app/annotations/text/TextFramePainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

void TextFramePainter::paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale)
{
    TextAnimationPainter::Placement placement;
    placement.state = 2;
    placement.factor = 1;
    placement.height = frame.height();
    placement.laneStart = 0;
    placement.laneWidth = frame.width();
    placement.speed = TextAnimation::marqueeSpeed(2, frame.width(), canvasWidth, scale);
    m_painter.advance(text, placement, t);
    QPainter painter(&frame);
    m_painter.draw(painter);
}
