/*
 * Passes calls on to the two ends of a chain of filters: incoming frames, sizes and the end of
 * processing to the initial filters, targets and captures to the terminal one. Adding a filter
 * neither connects it nor makes it an end of the chain. The terminal filter must be set before
 * targets are added, because without it they are dropped without notice.
 */
#include "platform/gpu/PixovaFilterGroup.h"

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

void PixovaFilterGroup::addFilter(const std::shared_ptr<PixovaFilter> &filter) { m_filters.push_back(filter); }

std::shared_ptr<PixovaFilter> PixovaFilterGroup::filterAtIndex(size_t index) const
{
    return index < m_filters.size() ? m_filters[index] : nullptr;
}

void PixovaFilterGroup::addTarget(const std::shared_ptr<PixovaInput> &target, int textureIndex)
{
    if (m_terminalFilter) m_terminalFilter->addTarget(target, textureIndex);
}

void PixovaFilterGroup::removeTarget(const std::shared_ptr<PixovaInput> &target)
{
    if (m_terminalFilter) m_terminalFilter->removeTarget(target);
}

void PixovaFilterGroup::removeAllTargets()
{
    if (m_terminalFilter) m_terminalFilter->removeAllTargets();
}

std::vector<std::shared_ptr<PixovaInput>> PixovaFilterGroup::targets() const
{
    return m_terminalFilter ? m_terminalFilter->targets() : std::vector<std::shared_ptr<PixovaInput>>{};
}

std::shared_ptr<PixovaOpenGLContext> PixovaFilterGroup::openGLContext() const
{
    return m_terminalFilter ? m_terminalFilter->openGLContext() : nullptr;
}

void PixovaFilterGroup::setOpenGLContext(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    PixovaOutput::setOpenGLContext(context);
    // Reaches only filters given to addFilter. An initial or terminal filter that was not added
    // there does not get the context from here.
    for (const auto &filter : m_filters) filter->setOpenGLContext(context);
}

void PixovaFilterGroup::useNextFrameForImageCapture()
{
    // Announcement and read both go to the current terminal filter, so it must not be swapped
    // between them.
    if (m_terminalFilter) m_terminalFilter->useNextFrameForImageCapture();
}

QImage PixovaFilterGroup::newCGImageFromCurrentlyProcessedOutput()
{
    return m_terminalFilter ? m_terminalFilter->newCGImageFromCurrentlyProcessedOutput() : QImage();
}

void PixovaFilterGroup::newFrameReadyAtTime(double frameTime, int textureIndex)
{
    for (const auto &filter : m_initialFilters) filter->newFrameReadyAtTime(frameTime, textureIndex);
}

void PixovaFilterGroup::setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex)
{
    // Each initial filter takes its own lock. With two of them the frame is locked twice, and the
    // first one to render leaves it held for the second.
    for (const auto &filter : m_initialFilters) filter->setInputFramebuffer(framebuffer, textureIndex);
}

void PixovaFilterGroup::setInputSize(QSize size, int textureIndex)
{
    for (const auto &filter : m_initialFilters) filter->setInputSize(size, textureIndex);
}

void PixovaFilterGroup::endProcessing()
{
    for (const auto &filter : m_initialFilters) filter->endProcessing();
}

} // namespace platform::gpu
