#pragma once
// Several filters that act as one: frames that reach the group go to its
// initial filters (at the same texture index), and the group's targets are
// its terminal filter's. The group owns its filters; the caller connects
// them to each other.

#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOutput.h"

#include <memory>
#include <vector>

namespace platform::gpu {

class PixovaFilter;

class PixovaFilterGroup : public PixovaOutput, public PixovaInput {
public:
    void addFilter(const std::shared_ptr<PixovaFilter> &filter);
    std::shared_ptr<PixovaFilter> filterAtIndex(size_t index) const;
    size_t filterCount() const { return m_filters.size(); }

    void setInitialFilters(std::vector<std::shared_ptr<PixovaFilter>> filters) { m_initialFilters = std::move(filters); }
    const std::vector<std::shared_ptr<PixovaFilter>> &initialFilters() const { return m_initialFilters; }
    void setTerminalFilter(std::shared_ptr<PixovaFilter> filter) { m_terminalFilter = std::move(filter); }
    const std::shared_ptr<PixovaFilter> &terminalFilter() const { return m_terminalFilter; }

    void addTarget(const std::shared_ptr<PixovaInput> &target, int textureIndex) override;
    using PixovaOutput::addTarget;
    void removeTarget(const std::shared_ptr<PixovaInput> &target) override;
    void removeAllTargets() override;
    std::vector<std::shared_ptr<PixovaInput>> targets() const override;
    std::shared_ptr<PixovaOpenGLContext> openGLContext() const override;
    // Hands the context on to every filter of the group.
    void setOpenGLContext(const std::shared_ptr<PixovaOpenGLContext> &context) override;

    void useNextFrameForImageCapture() override;
    QImage newCGImageFromCurrentlyProcessedOutput() override;

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex) override;
    void setInputSize(QSize size, int textureIndex) override;
    int nextAvailableTextureIndex() const override { return 0; }
    void endProcessing() override;

private:
    std::vector<std::shared_ptr<PixovaFilter>> m_filters;
    std::vector<std::shared_ptr<PixovaFilter>> m_initialFilters;
    std::shared_ptr<PixovaFilter> m_terminalFilter;
};

} // namespace platform::gpu
