#include "app/render/gpu/PixovaFrameShift.h"

#include "app/render/gpu/PixovaViewGeometry.h"
#include "app/render/gpu/TransitionRules.h"
#include "platform/foundation/YUpCoordinates.h"

#include <cmath>

namespace {

// A picture drawn by the display shader: nothing outside its frame's pixels.
bool drawsOnlyTheFrame(const VAPixovaView::DrawSettings &settings)
{
    return settings.isProcessImage && TransitionRules::drawsAsDisplay(settings.transitionType, settings.aspect);
}

// The frame of `settings` as drawFrame places it (GL window coordinates),
// when nothing of it is cut off by the view's edges.
std::optional<QRectF> wholeFrame(const VAPixovaView::DrawSettings &settings)
{
    const QSizeF scal = PixovaViewGeometry::scal(settings.imageVertices);
    const int rotateImage = PixovaViewGeometry::rotateImage(settings.inputRotation);
    if (!PixovaViewGeometry::framePixelsInside(settings.pixels, scal, settings.scalAspect, settings.centerAspect,
                                               rotateImage))
        return std::nullopt;
    return PixovaViewGeometry::frameRect(settings.pixels, scal, settings.scalAspect, settings.centerAspect, rotateImage);
}

} // namespace

std::optional<QPoint> PixovaFrameShift::between(const DrawSettings &drawn, const DrawSettings &wanted)
{
    if (!drawsOnlyTheFrame(drawn)) return std::nullopt;
    DrawSettings moved = drawn;
    moved.centerAspect = wanted.centerAspect;
    if (moved != wanted) return std::nullopt;
    const std::optional<QRectF> from = wholeFrame(drawn);
    const std::optional<QRectF> to = wholeFrame(wanted);
    if (!from || !to) return std::nullopt;
    // GL window coordinates run up, the image's rows down.
    const QPointF shift = to->topLeft() - from->topLeft();
    return QPoint(int(std::lround(shift.x())), -int(std::lround(shift.y())));
}

std::optional<QRect> PixovaFrameShift::paintedPixels(const DrawSettings &drawn)
{
    if (!drawsOnlyTheFrame(drawn)) return std::nullopt;
    const std::optional<QRect> frame = PixovaViewGeometry::framePixels(
        drawn.pixels, PixovaViewGeometry::scal(drawn.imageVertices), drawn.scalAspect, drawn.centerAspect,
        PixovaViewGeometry::rotateImage(drawn.inputRotation));
    if (!frame) return std::nullopt;
    return platform::flippedRect(QRectF(*frame), drawn.pixels.height()).toRect();
}
