#pragma once

#include "app/annotations/text/TextAnimationPainter.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtGui/QTransform>

class QPainter;

// Paints one text annotation into export frames, in video pixels, without
// any widget: the box is the stored frame widened by 8 pixels on each side,
// the text lies in it inset by 8, the style's step for each frame's time.
// Keeps its layouts and glyph outlines until the look or the frame's size
// changes, and the previous step (the marquee's passes, the jump's fall).
// A text that draws the same as in the frame before, under the same
// transform and opacity, is not drawn again: its pixels from then are
// laid down (the same pixels over a clear or black frame).
class TextFramePainter {
public:
    using Text = TextAnimationPainter::Text;

    // `canvasWidth` is the width of the preview's picture and `scale` its
    // points per video pixel: they give the on-screen marquee speed.
    void paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale);
    // The same onto a painter over a y-down surface of `surface` pixels;
    // its transform and opacity apply (the caller's turn and fade).
    void paint(QPainter &painter, QSizeF surface, const Text &text, double t, double canvasWidth, double scale);

private:
    // The device pixels the last step covers on a surface of that size.
    QRect deviceArea(const QTransform &transform, QSizeF surface) const;

    TextAnimationPainter m_painter;
    // The last drawing in device pixels, and what it was drawn under.
    QImage m_drawn;
    QPoint m_drawnAt;
    QTransform m_drawnTransform;
    double m_drawnOpacity = -1;
    QSizeF m_drawnSurface;
    bool m_sameAsBefore = false;
};
