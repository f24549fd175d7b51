/*
 * Turns a requested region into a clamped rectangle, which sizes the output, and four texture
 * corners, which choose what is sampled. One block handed to performWhenMade writes both, so they
 * change together.
 */
#include "platform/gpu/filters/PixovaCropFilter.h"

#include "platform/gpu/ProcessingQueue.h"

#include <algorithm>
#include <cmath>

namespace platform::gpu {

PixovaCropFilter::PixovaCropFilter(QRectF cropRegion) { setCropRegion(cropRegion); }

void PixovaCropFilter::setCropRegion(QRectF region)
{
    const double left = std::clamp(region.x(), 0.0, 1.0);
    const double top = std::clamp(region.y(), 0.0, 1.0);
    // The lower bound is the left edge, so a negative width gives an empty region, not a reversed
    // one. With x 0.75 and width 0.5 the right edge stops at 1.0, leaving a width of 0.25.
    const double right = std::clamp(region.x() + region.width(), left, 1.0);
    const double bottom = std::clamp(region.y() + region.height(), top, 1.0);
    // Texture row 0 is the frame's top row, so v runs down the frame.
    // Between two renders, without waiting.
    performWhenMade([left, top, right, bottom](PixovaFilter &filter) {
        auto &crop = static_cast<PixovaCropFilter &>(filter);
        crop.m_cropRegion = QRectF(QPointF(left, top), QPointF(right, bottom));
        // The corners go top left, top right, bottom left, bottom right, each as a u, v pair.
        crop.m_cropTextureCoordinates = {float(left), float(top), float(right), float(top),
                                         float(left), float(bottom), float(right), float(bottom)};
    });
}

QRectF PixovaCropFilter::cropRegion() const
{
    QRectF region;
    performOnProcessingQueueSync([&] { region = m_cropRegion; });
    return region;
}

QSize PixovaCropFilter::sizeOfFBO() const
{
    const QSize input = PixovaFilter::sizeOfFBO();
    // Returned as it is, since the minimum of 1 below would otherwise give an empty input a size.
    if (input.isEmpty()) return input;
    return QSize(std::max(1, int(std::lround(m_cropRegion.width() * input.width()))),
                 std::max(1, int(std::lround(m_cropRegion.height() * input.height()))));
}

const float *PixovaCropFilter::textureCoordinates() const { return m_cropTextureCoordinates.data(); }

} // namespace platform::gpu
