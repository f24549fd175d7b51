#pragma once

#include "app/annotations/text/TextAnimation.h"
#include "app/annotations/text/TextRenderer.h"

#include <QtCore/QPointF>

#include <memory>
#include <vector>

class QPainter;

// Draws one text annotation with its animation style onto any painter:
// the export frame (video pixels), the annotation layer (the project's
// scale) and the style picker all go through it, so they show the same
// pixels at the same factor. Keeps its layouts and glyph outlines until the
// look, style, frame size or factor changes (a moved frame is not laid out
// again), and the previous step (the
// marquee's passes, the jump's fall). Main thread.
class TextAnimationPainter {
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

    // Where the text is drawn. The surface is `height` tall and y-down; the
    // stored frame maps to it y-up as frame × factor + canvas origin.
    struct Placement {
        // 1 the annotation layer, 2 export, 3 the style picker.
        int state = 2;
        double factor = 1;
        QPointF canvasOrigin;
        double height = 0;
        // The lane of fly in from the right and of the marquees.
        double laneStart = 0;
        double laneWidth = 0;
        double speed = 100;
    };

    // Steps the style to `t` seconds since the annotation's keyframes start;
    // true when the step draws differently from the one before.
    bool advance(const Text &text, const Placement &placement, double t);
    // Draws the last step; the painter's transform and state are kept.
    void draw(QPainter &painter) const;
    // Forgets the previous step and shows the text at rest.
    void initialize(const Text &text, const Placement &placement);
    // Forgets the previous step: the next one starts from rest.
    void reset() { m_previous = TextAnimationStep(); }

    const TextAnimationStep &lastStep() const { return m_previous; }
    // The box of the last step in the surface's y-down coordinates.
    QRectF lastBox() const;

private:
    // True when the layouts were made again.
    bool prepare(const Text &text, const Placement &placement);
    double margin() const;

    Text m_text;
    Placement m_placement;
    bool m_prepared = false;
    mutable TextRenderer m_whole;
    std::vector<std::unique_ptr<TextRenderer>> m_characters;
    std::vector<double> m_characterX;
    std::vector<double> m_characterWidth;
    double m_characterHeight = 0;
    TextAnimationStep m_previous;
};
