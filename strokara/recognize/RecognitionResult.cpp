/*
 * Builds blank results and frees the one array a result can own; clearing the pointer makes a
 * second release delete null.
 */
#include "strokara/recognize/RecognitionResult.h"

namespace strokara {

RecognitionResult makeRecognitionResult(int32_t type)
{
    RecognitionResult result{};
    result.type = type;
    return result;
}

void releaseShapeMemory(RecognitionResult &result)
{
    if (result.type != RecognitionShapeFoldLine)
        return;
    delete[] result.output.curve.points;
    result.output.curve.points = nullptr;
    result.output.curve.count = 0;
}

} // namespace strokara
