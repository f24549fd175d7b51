#pragma once

#include "app/annotations/text/TextAnimation.h"
#include "app/annotations/text/TextRenderer.h"

#include <QtCore/QSizeF>

#include <memory>
#include <vector>

class QImage;

// Paints one text annotation into export frames, in video pixels, without
// any widget: the box is the stored frame widened by 8 pixels on each side,
// the text lies in it inset by 8, the style's step for each frame's time.
// Keeps its layouts and glyph outlines until the look changes, and the
// previous step (the marquee's passes, the jump's fall).
class TextFramePainter {
public:
    struct Text {
        TextLook look;
        int style = 0;
        // The stored frame in video pixels, y-up.
        QRectF baseFrame;
        double duration = 0;
        // The fixed turn in degrees, counter-clockwise; the layer applies it
        // to every style but the spins.
        double rotation = 0;
    };

    // `canvasWidth` is the width of the preview's picture and `scale` its
    // points per video pixel: they give the on-screen marquee speed.
    void paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale);

private:
    void prepare(const Text &text);

    Text m_text;
    bool m_prepared = false;
    TextRenderer m_whole;
    std::vector<std::unique_ptr<TextRenderer>> m_characters;
    std::vector<double> m_characterX;
    std::vector<double> m_characterWidth;
    double m_characterHeight = 0;
    TextAnimationStep m_previous;
};
