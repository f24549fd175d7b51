#pragma once
// Lays the layers of one export frame, bottom first, over the project's
// background colour into a premultiplied ARGB32 bitmap of the frame's size.
//
// Nothing is painted that a later layer covers: the frame starts at the
// topmost layer that covers it wholly (opaque, at opacity 1, its target
// the whole frame); when that layer's image already is such a bitmap of
// the frame's size, it becomes the frame as it is, without a copy. Layers
// are painted with smooth scaling at their opacity (source over, alpha
// applied once). Pure; any thread.

#include "app/export/ExportLayer.h"

#include <QtGui/QColor>

#include <vector>

class ExportFrameLayers {
public:
    ExportFrameLayers() = delete;

    static QImage compose(QSize size, const QColor &background, const std::vector<ExportLayer> &layers);
    // Whether the layer covers a frame of `size` wholly.
    static bool coversFrame(const ExportLayer &layer, QSize size);
};
