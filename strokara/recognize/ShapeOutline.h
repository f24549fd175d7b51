#pragma once
// A recognised shape as the canvas paints it: a point list or an ellipse in
// canvas-buffer pixels, ready to be turned into dabs.

#include <QtCore/QList>
#include <QtCore/QPointF>

#include <cstdint>

namespace strokara {

struct ShapeOutline {
    enum class Kind {
        None,     // nothing to draw
        Polyline, // `points` joined as `lineType` says
        Ellipse,  // `center`, semi-axes `width` and `height`, turned by `radian`
    };

    // How the polyline's points are joined: 1 separate segments P0P1, P2P3,
    // ...; 2 a closed outline; 3 an open polyline.
    enum LineType : uint32_t { SeparateSegments = 1, Closed = 2, Open = 3 };

    Kind kind = Kind::None;
    uint32_t lineType = Open;
    QList<QPointF> points;
    QPointF center;
    double width = 0.0;
    double height = 0.0;
    double radian = 0.0;
};

} // namespace strokara
