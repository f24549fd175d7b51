/*
 * Computes one animation frame from the time and the frame before it. `step` starts with the text
 * at rest, then one style function overrides the box, opacity, matrix or characters it animates.
 * Nothing is stored here: the caller hands each returned step back as `previous`, which the
 * marquees, the jump and the ended fly-ins depend on.
 */
#include "app/annotations/text/TextAnimation.h"

#include <QtGui/QMatrix4x4>

#include <algorithm>
#include <cmath>

namespace {

double unit(double value)
{
    // NaN is caught first because `std::clamp` would hand it back unchanged.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// a / b, or 0 when the denominator is not positive.
double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

// Characters are centred vertically: a box height of 40 and a character height of 20 give y = 10.
// The style functions read this y as the resting place before they move it.
TextAnimationStep restStep(const TextAnimationInput &in)
{
    TextAnimationStep step;
    step.valid = true;
    step.box = in.rest;
    const double b = in.boxHeight;
    for (size_t i = 0; i < in.characterX.size(); ++i) {
        const double h = i < in.characterHeight.size() ? in.characterHeight[i] : 0;
        step.characters.push_back({in.characterX[i], b / 2 - h / 2, 1});
    }
    return step;
}

void flyIn(const TextAnimationInput &in, const TextAnimationStep &previous, TextAnimationStep &out)
{
    const double x0 = in.rest.x();
    const bool fromLeft = in.style == 1;
    // At t == d the fly-in from the left has already ended, while the one from the right still
    // takes the moving branch.
    const bool acting = fromLeft ? in.d > in.t : in.d >= in.t;
    if (!acting) {
        // Past the end: where the last step left it, faded out when the
        // annotation was long enough to fade.
        if (previous.valid)
            out.box = previous.box;
        out.opacity = in.d > 0.8 ? 0 : 1;
        return;
    }
    // The distance puts the box just out of sight at t = 0: from the left x starts at minus the
    // box width, from the right at `laneWidth`.
    const double distance = fromLeft ? x0 + in.rest.width() : in.laneWidth - x0;
    const double sign = fromLeft ? -1 : 1;
    double x = x0;
    // Four fifths of the way takes 0.16 seconds and the rest 0.24. With a distance of 100 the
    // offset is 60 at t = 0.08, 20 at 0.16 and 0 at 0.4, so the two pieces join without a leap.
    if (in.t <= 0.16)
        x = x0 + sign * (distance - 0.8 * distance / 0.16 * in.t);
    else if (in.t <= 0.4)
        x = x0 + sign * (0.2 * distance - 0.2 * distance / 0.24 * (in.t - 0.16));
    else if (in.d > 0.8 && in.d - in.t < 0.4)
        out.opacity = unit(in.d - in.t);
    out.box.moveLeft(x);
}

void spinFront(const TextAnimationInput &in, TextAnimationStep &out)
{
    // At t = 0.8 the turn has reached 360 degrees and the scale 1, so the text meets its rest
    // state when the matrix is no longer set.
    if (in.t <= 0.8) {
        out.visible = in.t != 0;
        out.matrix = TextAnimation::spin(in.t, 1, in.t + 0.2, in.t + 0.2);
    } else if (in.d > 1.6 && in.d - in.t < 0.8) {
        out.opacity = unit(in.d - in.t);
    }
}

void spinBack(const TextAnimationInput &in, TextAnimationStep &out)
{
    // The end is tested first, so a short annotation is hidden at its end even while the fade-in
    // would still apply.
    if (in.t >= in.d) {
        out.opacity = 0;
    } else if (in.t < 0.8) {
        out.opacity = unit(in.t + 0.2);
    } else if (in.d - in.t < 0.8) {
        // The time left is also the scale, so the text shrinks to nothing as it reaches the end.
        const double r = in.d - in.t;
        out.matrix = TextAnimation::spin(in.t, -1, -r, r);
    }
}

void marquee(const TextAnimationInput &in, const TextAnimationStep &previous, TextAnimationStep &out)
{
    const QRectF frame = previous.valid ? previous.box : in.rest;
    const double a = in.laneStart;
    const double lane = in.laneWidth;
    // A pass lasts until the box has crossed the lane and its own width: a lane of 300, a box of
    // 100 and a speed of 100 give 4 seconds.
    const double pass = ratio(lane + frame.width(), in.speed);
    double q = previous.valid ? previous.queetime : 0;
    // The test looks at the previous box, so a new pass begins on the step after the box has left
    // the lane.
    const bool leftLane = in.style == 8 ? frame.x() <= a - frame.width() : frame.x() >= a + lane;
    if (leftLane)
        q += pass;
    // When time has moved back before the current pass, one pass is taken off. A single step
    // changes the offset by one pass at most in each direction.
    if (in.t - q < 0)
        q -= pass;
    // `run` is the way covered in this pass. Style 8 starts at the lane's right end and moves
    // left; style 7 starts hidden before the left end and moves right.
    const double run = in.speed * (in.t - q);
    const double x = in.style == 8 ? a + lane - run : a - frame.width() + run;
    out.queetime = q;
    out.box = QRectF(x, frame.y(), frame.width(), frame.height());
}

double heightOf(const TextAnimationInput &in, size_t i)
{
    return i < in.characterHeight.size() ? in.characterHeight[i] : 0;
}

void jump(const TextAnimationInput &in, const TextAnimationStep &previous, TextAnimationStep &out)
{
    const double b = in.boxHeight;
    const double n = double(in.characterX.size());
    // After this moment the characters stay at rest and fade over the last second. The time grows
    // with the number of characters because each starts later than the one before.
    const double entry = ratio(1.8 * n, 1.5 * b - 0.5 * in.viewHeight) + 0.3;
    for (size_t i = 0; i < out.characters.size(); ++i) {
        TextCharacterState &c = out.characters[i];
        const double h = heightOf(in, i);
        const double rest = c.y;
        if (in.t > entry) {
            c.opacity = unit(in.d - in.t);
            continue;
        }
        // `r` is the path travelled, up to the box top and back down to rest, sized so that the
        // first character lands at 0.3 seconds. With b = 40 and h = 20 it is 50 then, and y = 80 -
        // 20 - 50 = 10, the rest position.
        const double r = in.t * (1.5 * b - 0.5 * h) / 0.3;
        const double lag = 5.0 * double(i);
        if (b - r + lag > 0) {
            c.y = r - h - lag;
        } else {
            // The fall needs the previous y: a character that has landed stays down, and one
            // without a previous step counts as 0 and goes straight to rest when rest is not
            // negative.
            const double current = previous.valid && i < previous.characters.size() ? previous.characters[i].y : 0;
            c.y = current <= rest ? rest : std::max(rest, 2 * b - h - r + lag);
        }
    }
}

void fade(const TextAnimationInput &in, TextAnimationStep &out)
{
    const double b = in.boxHeight;
    const size_t n = in.characterX.size();
    const double second = n >= 2 ? heightOf(in, 1) : 0;
    // The exit starts early enough for all characters to leave before d. An annotation too short
    // for that starts leaving at 0.
    const double e = std::max(0.0, in.d - 0.3 - ratio(1.8 * double(n), 1.5 * b - 0.5 * second));
    for (size_t i = 0; i < out.characters.size(); ++i) {
        TextCharacterState &c = out.characters[i];
        if (in.t <= e) {
            c.opacity = unit(in.t);
            continue;
        }
        const double h = heightOf(in, i);
        const double rest = c.y;
        const double r = 5 * (b + h) * (in.t - e);
        // The lag is longest for the first character, so the last one leaves first.
        const double lag = 5.0 * double(n - i);
        // A character waits at rest, rises until its top meets the box top, then drops without a
        // floor. Both formulas give b - h at the turning point, so the path has no gap.
        c.y = rest - r + lag - h > 0 ? std::max(rest, rest + h + r - lag) : b + rest + lag - r - 2 * h;
    }
}

} // namespace

namespace TextAnimation {

// The scale applies before the turn. Keeping only the 2D part flattens the turned text without
// perspective.
QTransform spin(double t, double axisY, double sx, double s)
{
    QMatrix4x4 columns;
    columns.rotate(float(450.0 * t), QVector3D(0.25f, float(axisY), 0).normalized());
    columns.scale(float(sx), float(s), float(s));
    // Row vectors: the 2D part is (m11, m12, m21, m22) of the transpose.
    const QTransform upward(columns(0, 0), columns(1, 0), columns(0, 1), columns(1, 1), 0, 0);
    // Flipping before and after carries the y-up turn over to y-down coordinates.
    const QTransform flip = QTransform::fromScale(1, -1);
    return flip * upward * flip;
}

double marqueeSpeed(int state, double videoWidth, double canvasWidth, double scale)
{
    if (state != 2)
        return 100;
    // A video 1920 wide shown on a canvas of 960 moves at 200 video pixels per second, which looks
    // like 100 on the canvas.
    if (canvasWidth > 0)
        return 100 * videoWidth / canvasWidth;
    return scale > 0 ? 100 / scale : 100;
}

TextAnimationStep step(const TextAnimationInput &in, const TextAnimationStep &previous)
{
    TextAnimationStep out = restStep(in);
    // Copied before the NaN exit, so a step at rest does not lose the marquee's passes.
    out.queetime = previous.valid ? previous.queetime : 0;
    if (std::isnan(in.t) || std::isnan(in.d))
        return out;
    switch (in.style) {
    case 1:
    case 2: flyIn(in, previous, out); break;
    case 3: jump(in, previous, out); break;
    case 4: fade(in, out); break;
    case 5: spinFront(in, out); break;
    case 6: spinBack(in, out); break;
    case 7:
    case 8: marquee(in, previous, out); break;
    default: break;
    }
    return out;
}

} // namespace TextAnimation
