/*
 * Links an input, a list of stages and an output by rebuilding the connections whenever the list
 * changes. Captures use the last stage at the time of the call, so the list should stay as it is
 * between announcing and reading.
 */
#include "platform/gpu/PixovaFilterPipeline.h"

namespace platform::gpu {

PixovaFilterPipeline::PixovaFilterPipeline(std::vector<PixovaPipelineStage> filters,
                                           std::shared_ptr<PixovaOutput> input, std::shared_ptr<PixovaInput> output)
    : m_filters(std::move(filters)), m_input(std::move(input)), m_output(std::move(output))
{
    refreshFilters();
}

void PixovaFilterPipeline::addFilter(const PixovaPipelineStage &filter)
{
    m_filters.push_back(filter);
    refreshFilters();
}

void PixovaFilterPipeline::replaceAllFilters(std::vector<PixovaPipelineStage> filters)
{
    m_filters = std::move(filters);
    refreshFilters();
}

void PixovaFilterPipeline::removeAllFilters()
{
    m_filters.clear();
    refreshFilters();
}

void PixovaFilterPipeline::refreshFilters()
{
    if (!m_input) return;
    m_input->removeAllTargets();
    PixovaOutput *previous = m_input.get();
    for (const PixovaPipelineStage &stage : m_filters) {
        // Clears the stage before it becomes the previous one, so the link added in the next round
        // survives. Stages A and B give input to A, A to B and B to output; an empty list links
        // input straight to output.
        stage.output->removeAllTargets();
        previous->addTarget(stage.input);
        previous = stage.output.get();
    }
    if (m_output) previous->addTarget(m_output);
}

void PixovaFilterPipeline::useNextFrameForImageCapture()
{
    if (!m_filters.empty())
        m_filters.back().output->useNextFrameForImageCapture();
    else if (m_input)
        m_input->useNextFrameForImageCapture();
}

QImage PixovaFilterPipeline::currentFilteredFrame()
{
    if (!m_filters.empty()) return m_filters.back().output->newCGImageFromCurrentlyProcessedOutput();
    return m_input ? m_input->newCGImageFromCurrentlyProcessedOutput() : QImage();
}

} // namespace platform::gpu
