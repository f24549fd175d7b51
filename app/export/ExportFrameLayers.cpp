/*
 * Composes a frame by scanning the layers from the top for one that hides everything below it,
 * then painting only those above it over its image, or all of them over the background.
 */
#include "app/export/ExportFrameLayers.h"

#include <QtGui/QPainter>

bool ExportFrameLayers::coversFrame(const ExportLayer &layer, QSize size)
{
    return layer.opaque && layer.opacity >= 1.0 && layer.image.size() == size
           && layer.target == QRectF(QPointF(0, 0), QSizeF(size));
}

QImage ExportFrameLayers::compose(QSize size, const QColor &background, const std::vector<ExportLayer> &layers)
{
    // One past the covering layer, or 0 when none covers: if layers[1] of three covers, first
    // becomes 2 and only layers[2] is painted.
    size_t first = 0;
    for (size_t i = layers.size(); i > 0; --i) {
        if (coversFrame(layers[i - 1], size)) {
            first = i;
            break;
        }
    }
    QImage frame;
    if (first > 0) {
        // The covering layer is the frame below the layers above it.
        frame = layers[first - 1].image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        frame.fill(background);
    }
    if (first == layers.size()) return frame;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = first; i < layers.size(); ++i) {
        const ExportLayer &layer = layers[i];
        // Written as a negated test so that a NaN opacity is skipped too.
        if (layer.image.isNull() || !(layer.opacity > 0)) continue;
        painter.setOpacity(std::min(layer.opacity, 1.0));
        if (layer.target == QRectF(QPointF(0, 0), QSizeF(layer.image.size())))
            painter.drawImage(QPointF(0, 0), layer.image);
        else
            painter.drawImage(layer.target, layer.image);
    }
    return frame;
}
