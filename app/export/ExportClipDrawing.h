#pragma once
// How the export draws one clip's frame, as the preview's output view would
// show it in a view of the project's size: the frame laid by the view's fit
// geometry (fill mode 1 over the clip's base size), zoomed by the box's
// scale and moved by its offset (ItemBox's centerAspect and scaleAspect over
// the exported project's canvas, y up). Without a running transition that
// placement is painted directly (placedRect); with one, the frame goes
// through the view's transition shader on the GPU and the view's whole
// drawing is the layer (throughView). Main thread; the GPU pass runs on the
// processing queue while the caller waits for it.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QImage>

class VAPixovaView;

class ExportClipDrawing {
public:
    ExportClipDrawing() = delete;

    // Where a frame of `frameSize` lies in a view of `canvas` pixels, from
    // the top left: the view's fitted quad for a clip of base size
    // `sourceSize`, zoomed by `zoom` with its left and bottom edges at
    // `centerAspect` (fractions of the view). Empty for numbers that are
    // not finite.
    static QRectF placedRect(QSize canvas, QSizeF frameSize, QSizeF sourceSize, QPointF centerAspect, double zoom);
    // Draws `frame` through `view` (with the view's settings as they are)
    // and returns the view's drawing, upright and premultiplied; null when
    // the pass could not run.
    static QImage throughView(const std::shared_ptr<VAPixovaView> &view, const QImage &frame);
};
