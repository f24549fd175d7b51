/*
 * Computes the colour of one fragment on the CPU, independently of any other fragment.
 * evaluateTransition() builds a short-lived Evaluation, whose constructor settles the progress
 * value, the texture coordinate and whether the point lies in the frame. result() then picks the
 * formula by type and samples the texture through sample() and texel(), with blur, angle and
 * spotlight helpers for the longer formulas. Colours stay premultiplied throughout.
 */
#include "tests/render-view/TransitionReference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render_view_test {

namespace {

struct V2 {
    double x;
    double y;
};

// Scales alpha along with the colours, which is what fading a premultiplied colour means.
Color operator*(Color c, double g) { return {c[0] * g, c[1] * g, c[2] * g, c[3] * g}; }
Color operator+(Color a, Color b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; }

Color texel(const QImage &texture, int x, int y)
{
    // Positions beyond the texture take the nearest edge texel. sample() relies on this at the
    // borders, and blur() when its steps leave the picture. The texture must not be empty, or the
    // clamp bounds cross.
    x = std::clamp(x, 0, texture.width() - 1);
    y = std::clamp(y, 0, texture.height() - 1);
    const QRgb pixel = texture.pixel(x, y);
    return {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0, qAlpha(pixel) / 255.0};
}

Color sample(const QImage &texture, V2 u)
{
    // Texel centres lie at half positions, hence the 0.5. With a width of 16, u = 0.5 gives x =
    // 7.5, an even mix of texels 7 and 8.
    const double x = u.x * texture.width() - 0.5;
    const double y = u.y * texture.height() - 0.5;
    // Rounds down, not towards zero: x = -0.3 must give texel -1 and fx = 0.7, as a cast alone
    // would give a negative weight.
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    return texel(texture, x0, y0) * ((1 - fx) * (1 - fy)) + texel(texture, x0 + 1, y0) * (fx * (1 - fy)) +
           texel(texture, x0, y0 + 1) * ((1 - fx) * fy) + texel(texture, x0 + 1, y0 + 1) * (fx * fy);
}

class Evaluation {
public:
    Evaluation(const TransitionInputs &inputs, QPointF f) : m_in(inputs), m_f{f.x(), f.y()}
    {
        m_a = aspectValueOf(inputs.type, inputs.progress);
        // The whole part is the number of blur steps each way: progress 0.125 gives 3.0625 and so
        // 3 steps.
        m_count = int(m_a);
        // y counts up here: the frame's lower edge is y(), its upper edge y() + height().
        const QRectF &frame = inputs.frame;
        const double lower = frame.y();
        const double upper = frame.y() + frame.height();
        // Texture v runs down from the frame's upper edge.
        m_u = {(m_f.x - frame.left()) / frame.width(), (upper - m_f.y) / frame.height()};
        m_inside = m_f.x >= frame.left() && m_f.x <= frame.right() && m_f.y >= lower && m_f.y <= upper;
    }

    Color result() const
    {
        const double a = m_a;
        const Color clear{0, 0, 0, 0};
        // Outside the frame the colour is clear, so formulas that merely scale it stay clear
        // there; the spotlight still adds its white.
        const Color c = m_inside ? sample(m_in.texture, m_u) : clear;
        const double w = m_in.coordSize.width();
        const double h = m_in.coordSize.height();
        switch (m_in.type) {
        case 1:
            // The added white is scaled by alpha and capped at it to keep the colour
            // premultiplied. With a = 0.5, red 0.2 at alpha 0.5 becomes 0.45.
            return {std::min(c[0] + a * c[3], c[3]), std::min(c[1] + a * c[3], c[3]), std::min(c[2] + a * c[3], c[3]),
                    c[3]};
        case 2:
            return {std::max(c[0] - a * c[3], 0.0), std::max(c[1] - a * c[3], 0.0), std::max(c[2] - a * c[3], 0.0),
                    c[3]};
        case 3:
            return c * (1 - a);
        case 4: {
            const double l = std::hypot(w * 0.5 / m_in.scal.width(), h * 0.5 / m_in.scal.height());
            const double d = std::hypot(m_f.x - w * 0.5, m_f.y - h * 0.5) / l;
            // Taken first, this also keeps a = 0 away from the division below. At a = 0.5 the ramp
            // runs from 0.4 to 0.5, and d = 0.45 gives half the colour.
            if (d > a) return c;
            if (d > 0.8 * a) return c * ((d / a - 0.8) * 5);
            return clear;
        }
        case 5: {
            const double x = std::abs(m_f.x / w);
            const double e = 1 - a;
            if (x > e) return clear;
            if (x > 0.8 * e) return c * ((1 - x / e) * 5);
            return c;
        }
        case 6: {
            const double x = std::abs(m_f.x / w);
            if (x > a) return c;
            if (x > 0.8 * a) return c * ((x / a - 0.8) * 5);
            return clear;
        }
        case 7:
        case 8: {
            // Steps of two pixels: type 7 across the texture's u, type 8 along v.
            if (!m_inside) return clear;
            return blur(m_in.type == 7 ? V2{2 / h, 0} : V2{0, 2 / w});
        }
        case 9: {
            if (!m_inside) return clear;
            double angle = 0;
            if (!frameAngle(angle)) return c;
            // The blur step grows with the distance from the view's middle. In a 48 x 32 view, the
            // middle of the left edge has o = 2 and a step length of 2 / 48.
            const double o = std::hypot((m_f.x - w / 2) / w, (m_f.y - h / 2) / w) * 4;
            const double scale = o / std::max(w, h);
            return blur({std::sin(angle) * scale, std::cos(angle) * scale});
        }
        case 10:
            return spotlight(c);
        case 11: {
            const double e = 1 - a;
            double angle = 0;
            // The exact middle has no angle, so it stays until half of the wipe is done.
            if (!frameAngle(angle)) return e > 0.5 ? c : clear;
            return angle < e * 2 * std::numbers::pi ? c : clear;
        }
        default:
            return c;
        }
    }

private:
    Color blur(V2 d) const
    {
        const double a = m_a;
        // The weights fall linearly with each step. For a = 3.0625, r is 0.605 and q 0.0294, so
        // the three steps weigh 0.090, 0.061 and 0.031 on each side of the middle's 0.395.
        const double m = (a + 2) * (a + 1) / 2;
        const double r = 1 - (a + 1) / m;
        const double q = 0.5 * r / m;
        Color sum = sample(m_in.texture, m_u) * (1 - r);
        for (int i = 1; i <= m_count; ++i) {
            const double w = q * (a - (i - 1));
            sum = sum + sample(m_in.texture, {m_u.x + i * d.x, m_u.y + i * d.y}) * w +
                  sample(m_in.texture, {m_u.x - i * d.x, m_u.y - i * d.y}) * w;
        }
        // White fills whatever alpha is left, so a blurred pixel is opaque even where the picture
        // is not.
        return sum + Color{1, 1, 1, 1} * (1 - sum[3]);
    }

    bool frameAngle(double &angle) const
    {
        const V2 v{m_u.x - 0.5, m_u.y - 0.5};
        const double g = 0.5 * std::hypot(v.x, v.y);
        // Too near the middle the division below would have nothing to divide by, and the callers
        // choose their own result.
        if (g <= 0.000001) return false;
        const double e = std::acos((-0.5 * v.y) / g);
        // The angle is 0 at the top and grows through the left side (a quarter turn) to the bottom
        // and up the right, so it covers the full circle.
        angle = m_u.x <= 0.5 ? e : 2 * std::numbers::pi - e;
        return true;
    }

    Color spotlight(Color c) const
    {
        static const V2 kCentres[10] = {{0.3, 0.3}, {0.8, 0.0}, {0.2, 0.9}, {0.6, 0.7}, {0.7, 0.8},
                                        {0.1, 0.6}, {0.2, 0.5}, {0.8, 0.0}, {0.1, 0.9}, {0.4, 0.6}};
        const double a = m_a;
        // The fitted frame's fractions, height first (as the shader takes them).
        const V2 z{m_in.scal.height(), m_in.scal.width()};
        // Each tenth of the progress has its own spot, the last from 0.9 on. At 0.95, j stays 10
        // and e is 0.05, half of that spot's time.
        int j = 10;
        for (int k = 1; k <= 9; ++k) {
            if (a < k / 10.0) {
                j = k;
                break;
            }
        }
        const double e = a - (j - 1) / 10.0;
        const V2 centre{(1 - z.x) / 2 + kCentres[j - 1].x * z.x, (1 - z.y) / 2 + kCentres[j - 1].y * z.y};
        const double r = std::sqrt(e * 10);
        const double w = m_in.coordSize.width();
        const double h = m_in.coordSize.height();
        const double distance = std::hypot(m_f.x - w * centre.x, m_f.y - h * centre.y) /
                                std::hypot(w * 0.3 / z.x, h * 0.3 / z.y);
        if (distance < r) return {1, 1, 1, 1};
        // Around the disc white is mixed in with a share of r / 2, which nears one half as the
        // spot reaches its full size.
        return Color{1, 1, 1, 1} * (r * 0.5) + c * (1 - r * 0.5);
    }

    // Held by reference, so the inputs must outlive the evaluation.
    const TransitionInputs &m_in;
    V2 m_f;
    double m_a = 0;
    int m_count = 0;
    V2 m_u{};
    bool m_inside = false;
};

} // namespace

double aspectValueOf(int type, double progress)
{
    // At progress 1 or beyond nothing runs, so a blur's value drops from nearly 196 back to the
    // plain progress. At 0.5 it is 7 squared, 49.
    const bool running = type != 0 && std::abs(progress) < 1;
    const bool blurs = type == 7 || type == 8 || type == 9;
    // The shaders take the value as a float.
    return double(float(running && blurs ? (progress * 14) * (progress * 14) : progress));
}

Color evaluateTransition(const TransitionInputs &inputs, QPointF f) { return Evaluation(inputs, f).result(); }

} // namespace render_view_test
