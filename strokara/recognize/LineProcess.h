#pragma once
// Turns a recognised shape into dabs: point lists, ellipses and arcs laid
// out as LPPoint dabs one unit apart, ready for the dab renderers.
//
// Stateless class operations; any thread. Results are owned by the caller
// (an empty list means nothing to draw).

#include "strokara/stroke/LPTypes.h"

#include <QtCore/QList>
#include <QtCore/QPointF>

#include <cstdint>
#include <vector>

namespace strokara {

class LineProcess {
public:
    // Dabs along `points` (the first `count` of them). Type 3: the open
    // polyline; type 2: closed (the segment from the last point back to the
    // first, then the polyline); other types: the separate segments P0P1,
    // P2P3, ... Two points always give an open line, fewer nothing. Each
    // segment P->Q gets floor(|PQ| + 1) dabs from P on, without Q itself.
    static std::vector<LPPoint> processLineWithType(uint32_t type, const QList<QPointF> &points,
                                                    float pointSize, int32_t count);

    // A closed ellipse of semi-axes width and height, turned by radian.
    static std::vector<LPPoint> processEllipsesWithCenter(QPointF center, float width, float height,
                                                          float radian, float pointSize);

    // The open arc from startAngle to endAngle (radians) of that ellipse.
    static std::vector<LPPoint> processArcWithCenter(QPointF center, float width, float height,
                                                     float radian, float startAngle, float endAngle,
                                                     float pointSize);
};

} // namespace strokara

// `count` points of the ellipse arc from start to end (radians) around
// (cx, cy) with semi-axes a and b, turned by rotation.
std::vector<QPointF> CreateArc(int32_t count, double cx, double cy, float a, float b,
                               double rotation, double start, double end);
// `count` points of the whole ellipse.
std::vector<QPointF> CreateEllipses(int32_t count, double cx, double cy, float a, float b,
                                    double rotation);
