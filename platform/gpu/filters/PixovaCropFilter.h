#pragma once
// Cuts a region out of the frame. The region is in fractions of the frame
// with its origin at the frame's top-left corner (x, y, width, height),
// clamped to the frame; the output has the region's size in pixels
// (rounded, at least 1 by 1): out(u, v) = in(x + u * width, y + v * height).
// Shader: resources/shaders/gpu/PassThrough.fsh over the region's texture coordinates.

#include "platform/gpu/PixovaFilter.h"

#include <QtCore/QRectF>

namespace platform::gpu {

class PixovaCropFilter : public PixovaFilter {
public:
    explicit PixovaCropFilter(QRectF cropRegion = QRectF(0, 0, 1, 1));

    // Returns at once; the next render cuts the new region.
    void setCropRegion(QRectF region);
    // The region in force (waits for the queue).
    QRectF cropRegion() const;

    QSize sizeOfFBO() const override;

protected:
    const float *textureCoordinates() const override;

private:
    QRectF m_cropRegion;
    std::array<float, 8> m_cropTextureCoordinates{};
};

} // namespace platform::gpu
