#pragma once
// Connects an input through a list of filters (or filter groups) to an
// optional output: input -> first -> ... -> last -> output. Changing the
// list connects the chain anew. The pipeline holds the stages; the
// connections hold the chain from the input on, so the pipeline object
// need not be kept.
//
// Main thread or the caller's; the frames run on the processing queue.

#include "platform/gpu/PixovaPipelineStage.h"

#include <QtGui/QImage>

#include <vector>

namespace platform::gpu {

class PixovaFilterPipeline {
public:
    PixovaFilterPipeline(std::vector<PixovaPipelineStage> filters, std::shared_ptr<PixovaOutput> input,
                         std::shared_ptr<PixovaInput> output = nullptr);

    void addFilter(const PixovaPipelineStage &filter);
    void replaceAllFilters(std::vector<PixovaPipelineStage> filters);
    void removeAllFilters();
    const std::vector<PixovaPipelineStage> &filters() const { return m_filters; }

    const std::shared_ptr<PixovaOutput> &input() const { return m_input; }
    const std::shared_ptr<PixovaInput> &output() const { return m_output; }

    // Announces a capture on the last stage (the input when there is none);
    // call before the input processes.
    void useNextFrameForImageCapture();
    // The last stage's captured frame (see PixovaFilter).
    QImage currentFilteredFrame();

private:
    void refreshFilters();

    std::vector<PixovaPipelineStage> m_filters;
    std::shared_ptr<PixovaOutput> m_input;
    std::shared_ptr<PixovaInput> m_output;
};

} // namespace platform::gpu
