#pragma once
// One picture the export lays into its frame: a clip's frame placed by its
// keyed box (or a transition view's whole drawing) at its keyed opacity.
// A plain value.

#include <QtCore/QRectF>
#include <QtGui/QImage>

struct ExportLayer {
    // Premultiplied colour.
    QImage image;
    // Where it goes in the frame, in pixels from the top left.
    QRectF target;
    double opacity = 1;
    // Every pixel of the image is opaque.
    bool opaque = false;
};
