#pragma once
// The recognition side of one canvas view: its switches (enableRecogition,
// recogPointScale, shapesMark), the points of the stroke in progress in
// recognition space, and the call into the recognition driver when the
// stroke ends.
//
// The canvas owns one per view and uses it on the main thread:
//   stroke begin  -> beginStroke()
//   every input   -> appendPoint(canvas-buffer point)
//   stroke end    -> finishStroke(*this): true when the shape was painted
//                    (finish the stroke as any stroke), false when nothing
//                    of the stroke stays (restore the picture, send only
//                    the stroke-end callback).

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionResult.h"
#include "strokara/recognize/ShapeOutline.h"
#include "strokara/stroke/LPTypes.h"

#include <QtCore/QPointF>
#include <QtCore/QSemaphore>
#include <QtCore/QVariantList>

#include <cstdint>
#include <vector>

namespace strokara {

class ShapeDrawingTarget;

class STROKARA_EXPORT CanvasRecognition {
public:
    // Line, triangle, circle, ellipse, rectangle, arrow and parallelogram.
    static constexpr uint64_t kDefaultShapesMark = 799;

    bool enableRecogition() const { return m_enabled; }
    void setEnableRecogition(bool enabled) { m_enabled = enabled; }

    // Canvas-buffer pixels per recognition unit; values that are not
    // positive and finite are ignored.
    float recogPointScale() const { return m_scale; }
    void setRecogPointScale(float scale);

    uint64_t shapesMark() const { return m_mark; }
    void setShapesMark(uint64_t mark) { m_mark = mark; }

    // Empties the point list.
    void beginStroke() { m_points.clear(); }
    // Appends a canvas-buffer point, divided by the scale and rounded to the
    // nearest unit (ties to even).
    void appendPoint(QPointF canvasPoint);
    // The stroke's points in recognition space, as point values.
    const QVariantList &points() const { return m_points; }

    // With more than 4 points: recognises the stroke and asks `canvas` to
    // draw the result; returns its answer. False for shorter strokes and
    // while recognition is off.
    bool finishStroke(ShapeDrawingTarget &canvas);

    // The shapesMark bit that gates a shape code; -1 for codes never drawn
    // (7, 10 and unknown codes).
    static int maskBitForCode(int32_t code);
    bool canDrawShape(const RecognitionResult &shape) const;

    // The shape in canvas-buffer pixels; Kind::None when it may not be drawn.
    ShapeOutline outlineForShape(const RecognitionResult &shape) const;

    // The shape's dabs in canvas-buffer pixels, `radius` wide (the canvas's
    // brush radius): LineProcess over the outline. Empty when the shape may
    // not be drawn or yields no dab.
    std::vector<LPPoint> dabsForShape(const RecognitionResult &shape, float radius) const;

private:
    bool m_enabled = false;
    float m_scale = 1.0f;
    uint64_t m_mark = kDefaultShapesMark;
    QVariantList m_points;
    QSemaphore m_recognising{1};
};

} // namespace strokara
