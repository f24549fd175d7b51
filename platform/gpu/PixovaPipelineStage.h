#pragma once
// One stage of a filter pipeline: anything that is both an output and an
// input (a filter, a filter group), held once as each.

#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOutput.h"

#include <memory>

namespace platform::gpu {

struct PixovaPipelineStage {
    template <typename Stage>
    // Implicit, so a braced list of filters and groups makes a pipeline.
    PixovaPipelineStage(const std::shared_ptr<Stage> &stage)
        : output(stage), input(stage)
    {
    }

    std::shared_ptr<PixovaOutput> output;
    std::shared_ptr<PixovaInput> input;
};

} // namespace platform::gpu
