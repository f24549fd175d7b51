/*
 * Turns point values into recognition points, tries the closed shapes first and consults the
 * stroke history only when they yield nothing or a line. The adjusted result, its history code and
 * the stroke's points go into the current memory's slot, which later strokes read, so strokes must
 * arrive in drawing order. After the tenth stroke the slot number wraps to 0 and the points are
 * released, while codes and results stay until overwritten.
 */
#include "strokara/recognize/Unitily.h"

#include "platform/foundation/NotificationCenter.h"
#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/recognize/OpenShapeRecognition.h"
#include "strokara/recognize/StrokeMemory.h"

#include <QtCore/QPointF>

#include <new>
#include <vector>

namespace {

const QString kNeedDrawShapeNotification = QStringLiteral("NeedDrawShapeNotification");
const QString kShapePointsKey = QStringLiteral("ShapePoints");

// Rewrites a stroke as `count` evenly spaced points on the level or upright
// line from start to end, the last exactly at the end.
void straighten(std::vector<RecognitionPoint> &stroke, RecognitionLine line, bool horizontal)
{
    // Needs a non-empty stroke, because the last write indexes count - 1. Five points from x = 10
    // to x = 50 get t = 0, 0.25, 0.5, 0.75, so x = 10, 20, 30, 40, and the end is copied, which
    // keeps rounding out of it.
    const size_t count = stroke.size();
    for (size_t j = 0; j + 1 < count; ++j) {
        const double t = double(j) / double(count - 1);
        if (horizontal)
            stroke[j] = RecognitionPoint{float(line.start.x + (double(line.end.x) - line.start.x) * t),
                                         line.start.y};
        else
            stroke[j] = RecognitionPoint{line.start.x,
                                         float(line.start.y + (double(line.end.y) - line.start.y) * t)};
    }
    stroke[count - 1] = line.end;
}

// The stroke preprocessed into an exactly sized list, the last point dropped
// when it lies on an axis or repeats the one before it.
std::vector<RecognitionPoint> preparedStroke(const QVariantList &input)
{
    std::vector<RecognitionPoint> raw;
    raw.reserve(static_cast<size_t>(input.size()));
    for (const QVariant &value : input) {
        // A value that is no point becomes (0, 0) instead of being skipped.
        const QPointF p = value.canConvert<QPointF>() ? value.toPointF() : QPointF();
        raw.push_back(RecognitionPoint{static_cast<float>(p.x()), static_cast<float>(p.y())});
    }
    const int32_t rawCount = static_cast<int32_t>(raw.size());
    // The first call has no output array and its return value sizes the list; the second fills it
    // and sets the final length.
    std::vector<RecognitionPoint> points(
        static_cast<size_t>(PreprocessPoints(raw.data(), rawCount, nullptr)));
    points.resize(static_cast<size_t>(PreprocessPoints(raw.data(), rawCount, points.data())));
    if (!points.empty()) {
        const RecognitionPoint last = points.back();
        // Negative coordinates count as on the axis too. At most one point goes: after (120, 0) is
        // dropped, the new last point is not tested.
        const bool onAxis = last.x < 0.00001f || last.y < 0.00001f;
        const bool repeated = points.size() >= 2 && points[points.size() - 2].x == last.x
            && points[points.size() - 2].y == last.y;
        if (onAxis || repeated)
            points.pop_back();
    }
    return points;
}

} // namespace

namespace strokara {

RecognitionResult Unitily::recogniseWithPoints(const QVariantList &input)
{
    RecognitionResult result = makeRecognitionResult(RecognitionShapeNone);
    if (input.isEmpty())
        return result;

    StrokeMemory &memory = StrokeMemory::current();
    const int32_t slot = memory.numberInput;
    try {
        // The list is built completely before it is assigned, so when memory runs out the slot
        // keeps its earlier points and the slot number does not advance.
        memory.pointsSave[slot] = preparedStroke(input);
    } catch (const std::bad_alloc &) {
        return result;
    }
    const std::vector<RecognitionPoint> &points = memory.pointsSave[slot];
    const int32_t n = static_cast<int32_t>(points.size());

    result = RecogniseEleShape_P(points.data(), n);
    if (result.type == RecognitionShapeRectangle) {
        RecognitionQuadrangle corners;
        std::copy(result.output.rectangle.points, result.output.rectangle.points + 4, corners.points);
        corners = AdjusRectangle(corners);
        std::copy(corners.points, corners.points + 4, result.output.rectangle.points);
    } else if (result.type == RecognitionShapeParallelogram) {
        result.output.quadrangle = AdjustParallelogram(result.output.quadrangle);
    }

    // A line is tried again since it may complete an arrow with an earlier stroke. The code at
    // this slot is still the old one here; the new code is stored only after this call.
    if ((result.type == RecognitionShapeNone || result.type == RecognitionShapeLine) && n >= 3)
        result = RecogniseMulStrokes(points.data(), n, memory.result.data(), slot, result);

    memory.result[slot] = SaveResult(result);

    // The line in slot 0 stays as recognised. Later ones take the adjusted ends, and the stored
    // points follow only if the line came out exactly level or upright.
    if (slot > 0 && result.type == RecognitionShapeLine && n >= 4) {
        const RecognitionLine line = AdjustLine(result.output.line.start, result.output.line.end);
        result.output.line = line;
        const bool horizontal = line.start.y == line.end.y;
        if (horizontal || line.start.x == line.end.x)
            straighten(memory.pointsSave[slot], line, horizontal);
    }

    // The caller releases a fold line's array, so the remembered copy must not keep a pointer to
    // it.
    RecognitionResult remembered = result;
    if (remembered.type == RecognitionShapeFoldLine)
        remembered.output.curve.points = nullptr;
    memory.shapeResult[slot] = remembered;

    memory.numberInput = slot + 1;
    if (memory.numberInput == StrokeMemory::kSlots) {
        memory.releaseStrokes();
        memory.numberInput = 0;
    }
    return result;
}

void Unitily::postShape(const QVariantList &points)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        kNeedDrawShapeNotification, QVariant(), QVariantMap{{kShapePointsKey, points}});
}

} // namespace strokara

void PostShape(const RecognitionPoint *points, int32_t count)
{
    QVariantList values;
    for (int32_t k = 0; points && k < count; ++k)
        values.append(QVariant::fromValue(QPointF(points[k].x, points[k].y)));
    strokara::Unitily::postShape(values);
}

int32_t SaveResult(RecognitionResult result)
{
    // Line moves from 0 to 8, which keeps it distinct from the 0 of a reset slot; arrow, itself 8,
    // therefore moves to 9.
    switch (result.type) {
    case RecognitionShapeLine:
        return 8;
    case RecognitionShapeArrow:
        return 9;
    case RecognitionShapeTriangle:
    case RecognitionShapeRectangle:
    case RecognitionShapeCircle:
    case RecognitionShapeEllipse:
    case RecognitionShapeQuadrilateral:
    case RecognitionShapeFoldLine:
    case RecognitionShapeConic:
        return result.type;
    default:
        return -1;
    }
}
