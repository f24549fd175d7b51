#pragma once
// The recognition driver: turns a finished stroke into a recognised shape,
// using and updating the current stroke memory (StrokeMemory::current(),
// the canvas's own while it recognises), so a second stroke can complete an
// arrow drawn with the first on the same canvas.
//
// Main thread only (the stroke memory is not synchronised; each canvas
// serialises its own calls).

#include "strokara/recognize/RecognitionResult.h"

#include <QtCore/QVariantList>

#include <cstdint>

namespace strokara {

class Unitily {
public:
    // Recognises a stroke given as point values (QPointF in QVariant) in
    // recognition space, in input order. Code 10 when nothing is recognised
    // or the stroke is empty. A code-6 result owns its point array: release
    // it with releaseShapeMemory().
    static RecognitionResult recogniseWithPoints(const QVariantList &points);

    // Posts "NeedDrawShapeNotification" on the default notification centre
    // with no object and the user info {"ShapePoints": points}.
    static void postShape(const QVariantList &points);
};

} // namespace strokara

// Wraps the points in point values, in order, and calls Unitily::postShape.
void PostShape(const RecognitionPoint *points, int32_t count);

// The history code of a result: 0 -> 8, 1..7 -> themselves, 8 -> 9, any
// other code -> -1.
int32_t SaveResult(RecognitionResult result);
