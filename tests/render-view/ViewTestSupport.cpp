/*
 * Runs a new picture or the held frame through a view and blocks on a semaphore until the draw's
 * completion handler fires, so the read-back comes after the draw.
 */
#include "tests/render-view/ViewTestSupport.h"

#include "app/render/gpu/VAPixovaPicture.h"
#include "app/render/gpu/VAPixovaView.h"

#include <QtCore/QSemaphore>
#include <QtGui/QColor>

namespace render_view_test {

QImage drawPicture(const std::shared_ptr<VAPixovaView> &view, const QImage &picture)
{
    const auto input = std::make_shared<VAPixovaPicture>(picture, false, view->openGLContext());
    input->addTarget(view);
    QSemaphore drawn;
    // A refused picture leaves before acquire, which could otherwise wait for a release that never
    // comes.
    if (!input->processImageWithCompletionHandler([&drawn] { drawn.release(); })) return {};
    drawn.acquire();
    input->removeAllTargets();
    return view->cgImage();
}

void redrawAndWait(VAPixovaView &view)
{
    QSemaphore drawn;
    view.redraw([&drawn] { drawn.release(); });
    drawn.acquire();
}

QImage redrawn(const std::shared_ptr<VAPixovaView> &view)
{
    redrawAndWait(*view);
    return view->cgImage();
}

Color premultipliedAt(const QImage &image, int x, int y)
{
    // Converting first scales the colour by alpha: straight red 255 at alpha 128 reads as 128 /
    // 255, about 0.5.
    const QRgb pixel = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, y);
    return {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0, qAlpha(pixel) / 255.0};
}

QImage solidPicture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace render_view_test
