#pragma once
// What a canvas offers shape recognition: painting a recognised shape as a
// stroke. The canvas view implements it; CanvasRecognition calls it once
// per recognised stroke, on the main thread.

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionResult.h"

namespace strokara {

class STROKARA_EXPORT ShapeDrawingTarget {
public:
    virtual ~ShapeDrawingTarget() = default;

    // Paints `shape` (use CanvasRecognition::outlineForShape for its points
    // in canvas-buffer pixels) and returns true when its code is drawable
    // and its shapesMark bit is set; false, painting nothing, otherwise.
    // The caller keeps ownership of the shape's point array.
    virtual bool drawShape(const RecognitionResult &shape) = 0;
};

} // namespace strokara
