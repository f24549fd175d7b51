/*
 * Converts the canvas from points to project pixels, fits the clip's export size into it and
 * writes the result to the clip.
 */
#include "app/preview/ClipAutoFit.h"

#include "app/model/sources/OVSource.h"

#include <algorithm>
#include <cmath>

namespace {

bool isUsable(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

} // namespace

std::optional<QRectF> ClipAutoFit::fittedFrame(const QSizeF &canvas, const QSizeF &exportSize)
{
    if (!isUsable(canvas) || !isUsable(exportSize))
        return std::nullopt;
    // A 1000 x 1000 clip on 1920 x 1080 gives min(1.92, 1.08) = 1.08, so (420, 0, 1080, 1080).
    const double factor = std::min(canvas.width() / exportSize.width(), canvas.height() / exportSize.height());
    const QSizeF size = exportSize * factor;
    return QRectF(QPointF((canvas.width() - size.width()) * 0.5, (canvas.height() - size.height()) * 0.5), size);
}

bool ClipAutoFit::apply(OVSource &clip, const QSizeF &canvasFrameSize, float scale)
{
    // Negated so that a NaN scale is refused too.
    if (!(scale > 0))
        return false;
    const auto frame = fittedFrame(canvasFrameSize / double(scale), clip.exportSize());
    if (!frame)
        return false;
    clip.setBaseFrame(*frame);
    return true;
}
