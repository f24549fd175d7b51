#pragma once

#include <QtCore/QRectF>
#include <QtGui/QTransform>

#include <vector>

// The animation styles of a text annotation as plain functions of time:
// 0 none, 1 fly in from the left, 2 fly in from the right, 3 jump,
// 4 fade, 5 spin front, 6 spin back, 7 enter left, 8 enter right.
// Rectangles are y-up (the stored coordinates); character positions are
// y-up inside the text's own box.
struct TextAnimationInput {
    int style = 0;
    // 1 the annotation layer, 2 export, 3 the style picker; else 1.
    int state = 1;
    // Seconds since the annotation's keyframes start, and its duration.
    double t = 0;
    double d = 0;
    // The box at rest (x0, y0, w0, h0).
    QRectF rest;
    // The lane the box crosses: fly in from the right starts at its right
    // end; the marquees run across it at `speed` per second.
    double laneStart = 0;
    double laneWidth = 0;
    double speed = 100;
    // Styles 3 and 4: the text's box height B (twice the text's), the
    // animated view's height V, each character's rest x and height.
    double boxHeight = 0;
    double viewHeight = 0;
    std::vector<double> characterX;
    std::vector<double> characterHeight;
};

struct TextCharacterState {
    double x = 0;
    double y = 0;
    double opacity = 1;

    bool operator==(const TextCharacterState &) const = default;
};

struct TextAnimationStep {
    QRectF box;
    bool visible = true;
    // Multiplies the text's own opacity; in [0, 1].
    double opacity = 1;
    // Styles 5 and 6: the turn in y-down coordinates about the box's bottom
    // centre.
    QTransform matrix;
    // The summed length of the marquee passes completed; never reset.
    double queetime = 0;
    std::vector<TextCharacterState> characters;
    // False until a step was computed: the step before the first.
    bool valid = false;

    bool operator==(const TextAnimationStep &) const = default;
};

namespace TextAnimation {

// The step at `input.t`, reading `previous` only for the marquee offset and
// position, the jump's fall and the fly-ins past their end.
TextAnimationStep step(const TextAnimationInput &input, const TextAnimationStep &previous);

// The 2D part of the spin: R(450°·t, (0.25, ±1, 0)) after a scale by
// (sx, s, s), as a y-down transform about the pivot at the origin.
QTransform spin(double t, double axisY, double sx, double s);

// The marquee speed: 100 per second on the layer and in the picker; in
// export the on-screen speed in video pixels, 100 × video width / canvas
// width (100 / scale when the canvas has no width).
double marqueeSpeed(int state, double videoWidth, double canvasWidth, double scale);

} // namespace TextAnimation
