/*
 * Generates square RGBA tips whose shape lies solely in the alpha byte, with the colour bytes left
 * at 0. Both public producers raise the side to a minimum, obtain a buffer and hand it to
 * processTextureData, which clears it and picks a shape by m_textureType. Each shape computes one
 * quadrant, from the corner up to and including c = n / 2, and writeMirrored fills in the other
 * three. Hardness narrows the soft edge, while the control value sets the ring's width or the
 * rectangle's proportions.
 */
#include "strokara/gl/TexturesTool.h"

#include "strokara/gl/GLErrorLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace strokara {
namespace {

constexpr int kMinimumSide = 3;

// Writes one alpha value at (x, y) and its mirror images in the other three
// quadrants, in this order; later writes overwrite earlier ones.
void writeMirrored(uint8_t *buffer, int n, int x, int y, uint8_t alpha, bool mirror)
{
    // Offset 3 is the alpha byte of a four-byte pixel; the size_t cast keeps the index from
    // overflowing int on large tips.
    const auto put = [buffer, n, alpha](int px, int py) { buffer[(size_t(py) * n + px) * 4 + 3] = alpha; };
    put(x, y);
    if (!mirror) return;
    put(n - 1 - x, y);
    put(x, n - 1 - y);
    put(n - 1 - x, n - 1 - y);
}

// The alpha byte: the product truncated to an integer (kept within a byte).
uint8_t alphaByte(float product) { return uint8_t(int(std::clamp(product, 0.0f, 255.0f))); }

} // namespace

QImage TexturesTool::textureImageWithSize(int size) const
{
    // Type 0 hands back the stored image as it is, ignoring size.
    if (m_textureType == 0) return m_image;
    const int n = std::max(kMinimumSide, size);
    QImage tip;
    try {
        tip = QImage(n, n, QImage::Format_RGBA8888_Premultiplied);
    } catch (const std::bad_alloc &) {
        tip = QImage();
    }
    // The drawing code indexes pixels with a stride of exactly 4n bytes, so an image with padded
    // rows could not be used. The stored image serves as the fallback.
    if (tip.isNull() || tip.bytesPerLine() != qsizetype(n) * 4) {
        STROKARA_LOG_ALLOCATION_FAILURE();
        return m_image;
    }
    processTextureData(tip.bits(), n);
    return tip;
}

std::vector<uint8_t> TexturesTool::textureDataWithSize(int size) const
{
    const int n = std::max(kMinimumSide, size);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(n) * size_t(n) * 4);
    } catch (const std::bad_alloc &) {
        STROKARA_LOG_ALLOCATION_FAILURE();
        return {};
    }
    processTextureData(buffer.data(), n);
    return buffer;
}

void TexturesTool::processTextureData(uint8_t *buffer, int n) const
{
    if (!buffer || n < 1) return;
    // Needed because a newly made QImage has uninitialised pixels; it also supplies the zero
    // colour bytes and the transparent result for other types.
    std::memset(buffer, 0, size_t(n) * size_t(n) * 4);
    switch (m_textureType) {
    case 1: drawDisc(buffer, n); break;
    case 2: drawRing(buffer, n); break;
    case 3: drawRoundedRectangle(buffer, n); break;
    default: break; // transparent
    }
}

float TexturesTool::distanceOfPoint(QPointF a, QPointF b)
{
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

float TexturesTool::alphaOfValue(float value, float ref)
{
    // Values at or below 0 give full alpha and values from ref upwards give none. ref must not be
    // 0; the callers test their ramp width first.
    const float quotient = value / ref;
    return std::clamp(1.0f - quotient, 0.0f, 1.0f);
}

void TexturesTool::drawDisc(uint8_t *buffer, int n) const
{
    const int c = n / 2;
    // Radius of the fully opaque core. With n = 64 and hardness 0.5, c = 32, rIn = 15.2 and ramp =
    // 16.8; at d = 23.6 a is 0.5, and its square times 255 is stored as 63.
    const float rIn = float(double(m_hardness) * 0.95 * c);
    const float ramp = float(c) - rIn;
    const QPointF centre(c, c);
    for (int y = 0; y <= c; ++y) {
        for (int x = 0; x <= c; ++x) {
            const float d = distanceOfPoint(QPointF(x, y), centre);
            float a;
            if (ramp > 0.001f)
                a = alphaOfValue(d - rIn, ramp);
            else
                a = d <= float(c) ? 1.0f : 0.0f;
            // With even n the mirror of column c is c - 1 (31 for n = 64), so mirroring the centre
            // would overwrite its three neighbours with the centre's value.
            writeMirrored(buffer, n, x, y, alphaByte(a * a * 255.0f), !(x == c && y == c));
        }
    }
}

void TexturesTool::drawRing(uint8_t *buffer, int n) const
{
    const int c = n / 2;
    const double h = m_hardness;
    const double w = std::max(2.0, double(m_textureControlValue));
    const double half = w * 0.5;
    // Places the middle of the band so that its outer edge touches radius c. With c = 32, width 8
    // and hardness 1, the line is at 28, soft is 0.6 and inner 3.4: full strength from 24.6 to
    // 31.4, fading to nothing at 24 and 32.
    const float centreLine = float(c - w * 0.5);
    const float soft = float((1.0 - 0.85 * h) * half);
    const float inner = float(std::max(0.0, half - soft));
    // Hardness also sets the peak alpha, from 30 % of 255 at 0 to the full 255 at 1.
    const float gain = float((0.7 * h + 0.3) * 255.0);
    const QPointF centre(c, c);
    for (int y = 0; y <= c; ++y) {
        for (int x = 0; x <= c; ++x) {
            const float e = std::fabs(distanceOfPoint(QPointF(x, y), centre) - centreLine);
            float a;
            if (soft > 0.001f)
                a = alphaOfValue(e - inner, soft);
            else
                a = e <= inner ? 1.0f : 0.0f;
            writeMirrored(buffer, n, x, y, alphaByte(a * gain), !(x == c && y == c));
        }
    }
}

void TexturesTool::drawRoundedRectangle(uint8_t *buffer, int n) const
{
    const int c = n / 2;
    const double v = m_textureControlValue;
    // Values above 1 flatten the shape and values below 1 narrow it: for c = 32, v = 2 gives rx =
    // 32 and ry = 16, while v = 0.5 gives rx = 16 and ry = 32.
    const double sy = std::max(1.0, v);
    const double sx = std::clamp(v, 0.01, 1.0);
    const float ry = float(c / sy);
    const float rx = float(sx * c);
    // Serves as both fade width and corner radius. It is taken from the shorter half-side, so the
    // inner rectangle cannot become negative while hardness lies between 0 and 1.
    const float soft = float((1.0 - 0.95 * double(m_hardness)) * std::min(rx, ry));
    const float rxIn = rx - soft, ryIn = ry - soft;
    const auto edgeAlpha = [soft](float distance, float outer, float innerEdge) {
        if (distance > outer) return 0.0f;
        if (distance <= innerEdge) return 1.0f;
        return 1.0f - (distance - innerEdge) / soft;
    };
    for (int y = 0; y <= c; ++y) {
        const float dy = float(c - y);
        const float rowA = edgeAlpha(dy, ry, ryIn);
        for (int x = 0; x <= c; ++x) {
            const float dx = float(c - x);
            float a;
            // Beyond both inner edges the fade follows the distance from the inner corner, which
            // rounds the corner; elsewhere the weaker of the two edge fades applies.
            if (dy > ryIn && dx > rxIn) {
                const float d = distanceOfPoint(QPointF(dx, dy), QPointF(rxIn, ryIn));
                a = d <= soft ? 1.0f - d / soft : 0.0f;
            } else {
                a = std::min(rowA, edgeAlpha(dx, rx, rxIn));
            }
            writeMirrored(buffer, n, x, y, alphaByte(a * 255.0f), true);
        }
    }
}

} // namespace strokara
