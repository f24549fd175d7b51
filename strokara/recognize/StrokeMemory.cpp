#include "strokara/recognize/StrokeMemory.h"

namespace strokara {

StrokeMemory &StrokeMemory::shared()
{
    static StrokeMemory memory;
    return memory;
}

void StrokeMemory::releaseStrokes()
{
    for (auto &stroke : pointsSave)
        std::vector<RecognitionPoint>().swap(stroke);
}

void StrokeMemory::reset()
{
    releaseStrokes();
    shapeResult.fill(RecognitionResult{});
    result.fill(0);
    numberInput = 0;
}

} // namespace strokara
