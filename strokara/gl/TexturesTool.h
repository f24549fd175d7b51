#pragma once
// Computes the procedural brush tips: disc (1), ring (2) and rounded
// rectangle (3) from a hardness and a control value; type 0 hands back the
// picture tip (`image`), any other type a fully transparent tip. A tip is
// n x n RGBA pixels, rows top first, R = G = B = 0 and the coverage in A.
// CPU only; main thread.

#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <cstdint>
#include <vector>

namespace strokara {

class TexturesTool {
public:
    // The tip as a picture of max(3, size) pixels a side; `image` for type 0
    // or when the pixels cannot be allocated.
    QImage textureImageWithSize(int size) const;
    // The tip's max(3, size)^2 x 4 bytes; empty when they cannot be allocated.
    std::vector<uint8_t> textureDataWithSize(int size) const;
    // Clears n x n x 4 bytes of buffer and draws the tip of the current type.
    void processTextureData(uint8_t *buffer, int n) const;

    static float distanceOfPoint(QPointF a, QPointF b);
    // clamp(1 - value / ref, 0, 1), the quotient in single precision.
    static float alphaOfValue(float value, float ref);

    int textureType() const { return m_textureType; }
    void setTextureType(int type) { m_textureType = type; }
    float hardness() const { return m_hardness; }
    void setHardness(float hardness) { m_hardness = hardness; }
    float textureControlValue() const { return m_textureControlValue; }
    void setTextureControlValue(float value) { m_textureControlValue = value; }
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

private:
    void drawDisc(uint8_t *buffer, int n) const;
    void drawRing(uint8_t *buffer, int n) const;
    void drawRoundedRectangle(uint8_t *buffer, int n) const;

    int m_textureType = 0;
    float m_hardness = 0.0f;
    float m_textureControlValue = 0.0f;
    QImage m_image;
};

} // namespace strokara
