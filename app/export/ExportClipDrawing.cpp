/*
 * Places a clip's frame on the export canvas in two ways: placedRect computes the rectangle from
 * the view geometry without drawing, and throughView runs the frame through a view and returns
 * what it shows.
 */
#include "app/export/ExportClipDrawing.h"

#include "app/render/gpu/PixovaViewGeometry.h"
#include "app/render/gpu/VAPixovaPicture.h"
#include "app/render/gpu/VAPixovaView.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtCore/QSemaphore>

#include <memory>

namespace {

// The export's output views lay frames in fill mode 1 and unturned.
constexpr int kFitMode = 1;
constexpr int kUnturned = 0;

} // namespace

QRectF ExportClipDrawing::placedRect(QSize canvas, QSizeF frameSize, QSizeF sourceSize, QPointF centerAspect,
                                     double zoom)
{
    const PixovaViewGeometry::Quad quad =
        PixovaViewGeometry::imageVertices(QSizeF(canvas), frameSize, sourceSize, kFitMode, {});
    const std::optional<QRectF> placed =
        PixovaViewGeometry::frameRect(canvas, PixovaViewGeometry::scal(quad), QPointF(zoom, zoom), centerAspect,
                                      PixovaViewGeometry::rotateImage(kUnturned));
    // Numbers the geometry cannot place give an empty rectangle.
    if (!placed) return {};
    // The view counts from its bottom left.
    return platform::flippedRect(*placed, canvas.height());
}

QImage ExportClipDrawing::throughView(const std::shared_ptr<VAPixovaView> &view, const QImage &frame)
{
    if (!view || frame.isNull()) return {};
    const auto input = std::make_shared<VAPixovaPicture>(frame, false, view->openGLContext());
    input->addTarget(view);
    QSemaphore drawn;
    const bool started = input->processImageWithCompletionHandler([&drawn] { drawn.release(); });
    // The handler releases a semaphore on this stack frame, so a started pass must be waited for
    // before returning. One that did not start is not waited for.
    if (started) drawn.acquire();
    // Unhooks the view from this one-frame input on success and failure alike.
    input->removeAllTargets();
    return started ? view->shownImage() : QImage();
}
