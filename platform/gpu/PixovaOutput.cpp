/*
 * Keeps an output's targets and its recorded context under one mutex, and passes finished frames
 * on. GPU work starts with bindingStep(), which finds a context through the first target or the
 * record, records it and makes it current; a rendered frame then goes out through informTargets().
 * Calls into targets are made with the mutex released, on copies taken under it, so a target can
 * call back into this output without locking a non-recursive mutex twice.
 */
#include "platform/gpu/PixovaOutput.h"

#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOpenGLContext.h"

#include <algorithm>

namespace platform::gpu {

void PixovaOutput::addTarget(const std::shared_ptr<PixovaInput> &target)
{
    // Goes through the virtual overload, so a subclass that overrides it also sees targets added
    // without an index.
    if (target) addTarget(target, target->nextAvailableTextureIndex());
}

void PixovaOutput::addTarget(const std::shared_ptr<PixovaInput> &target, int textureIndex)
{
    if (!target) return;
    const std::lock_guard<std::mutex> guard(m_mutex);
    // A target is held once at most: adding it again, even with another texture index, changes
    // nothing and the first index stays.
    const bool present = std::any_of(m_targets.begin(), m_targets.end(),
                                     [&target](const auto &entry) { return entry.first == target; });
    if (!present) m_targets.emplace_back(target, textureIndex);
}

void PixovaOutput::removeTarget(const std::shared_ptr<PixovaInput> &target)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    std::erase_if(m_targets, [&target](const auto &entry) { return entry.first == target; });
}

void PixovaOutput::removeAllTargets()
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_targets.clear();
}

std::vector<std::shared_ptr<PixovaInput>> PixovaOutput::targets() const
{
    std::vector<std::shared_ptr<PixovaInput>> result;
    const std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto &entry : m_targets) result.push_back(entry.first);
    return result;
}

std::vector<std::pair<std::shared_ptr<PixovaInput>, int>> PixovaOutput::targetsWithIndices() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_targets;
}

std::shared_ptr<PixovaOpenGLContext> PixovaOutput::openGLContext() const
{
    std::shared_ptr<PixovaInput> first;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // Locks the weak pointer directly, because recordedContext() would take the mutex already
        // held here.
        if (m_targets.empty()) return m_recordedContext.lock();
        first = m_targets.front().first;
    }
    if (std::shared_ptr<PixovaOpenGLContext> context = first->openGLContext()) return context;
    return recordedContext();
}

std::shared_ptr<PixovaOpenGLContext> PixovaOutput::recordedContext() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_recordedContext.lock();
}

bool PixovaOutput::isRecordedContext(const std::shared_ptr<PixovaOpenGLContext> &context) const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    // Identifiers are compared because they outlive the context: once the recorded one is
    // destroyed its weak pointer is empty, but its number stays, so null (counted as 0) does not
    // match it.
    return (context ? context->identifier() : 0) == m_recordedContextIdentifier;
}

void PixovaOutput::storeContext(const std::shared_ptr<PixovaOpenGLContext> &context)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_recordedContext = context;
    m_recordedContextIdentifier = context ? context->identifier() : 0;
}

std::shared_ptr<PixovaOpenGLContext> PixovaOutput::bindingStep()
{
    std::shared_ptr<PixovaOpenGLContext> context = openGLContext();
    if (!context) return nullptr;
    if (!isRecordedContext(context)) storeContext(context);
    if (!context->makeCurrent()) return nullptr;
    return context;
}

void PixovaOutput::informTargets(const std::shared_ptr<PixovaFramebuffer> &framebuffer, double frameTime,
                                 const std::function<void()> &afterHandingOver)
{
    // Two rounds over one copy of the list: a target may render as soon as it is told of the
    // frame, so all of them get the size and framebuffer first. The callback runs between the
    // rounds, when the framebuffer is handed over but no target has been told.
    const auto current = targetsWithIndices();
    for (const auto &[target, index] : current) {
        target->setInputSize(framebuffer->size(), index);
        target->setInputFramebuffer(framebuffer, index);
    }
    if (afterHandingOver) afterHandingOver();
    for (const auto &[target, index] : current) target->newFrameReadyAtTime(frameTime, index);
}

} // namespace platform::gpu
