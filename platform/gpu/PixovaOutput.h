#pragma once
// The source side of the package: pictures, movies, filters and filter
// groups hand their frames to their targets (strongly held, in order, each
// with a texture index).
//
// An output records the context it works in (kept weakly, so a chain
// never keeps a view's context alive): the one its owner gave it
// (setOpenGLContext, or the input's constructor), or the one it was last
// bound to. The binding step resolves the context of the output's GPU
// work: the first target's context (down the chain), else the recorded
// one; records it and makes it current. There is no process-wide current
// context to fall back on: an output without either does no GPU work.
//
// Outputs are made with std::make_shared (asynchronous work holds them
// while it runs). Targets may be changed from any thread.

#include <QtCore/QtGlobal>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::gpu {

class PixovaFramebuffer;
class PixovaInput;
class PixovaOpenGLContext;

class PixovaOutput : public std::enable_shared_from_this<PixovaOutput> {
public:
    PixovaOutput() = default;
    virtual ~PixovaOutput() = default;
    PixovaOutput(const PixovaOutput &) = delete;
    PixovaOutput &operator=(const PixovaOutput &) = delete;

    // Adds a target at the target's next available texture index, or at the given one.
    void addTarget(const std::shared_ptr<PixovaInput> &target);
    virtual void addTarget(const std::shared_ptr<PixovaInput> &target, int textureIndex);
    virtual void removeTarget(const std::shared_ptr<PixovaInput> &target);
    virtual void removeAllTargets();
    virtual std::vector<std::shared_ptr<PixovaInput>> targets() const;

    // The first target's context, else the recorded one; null without either.
    virtual std::shared_ptr<PixovaOpenGLContext> openGLContext() const;
    // The owner hands the output the context to work in when its first
    // target gives none (a chain that ends in a capture). Records it; no
    // GPU work is done here. Groups hand it on to their filters.
    virtual void setOpenGLContext(const std::shared_ptr<PixovaOpenGLContext> &context) { storeContext(context); }
    // The context recorded at the last binding step; null when none is
    // recorded or it has gone.
    std::shared_ptr<PixovaOpenGLContext> recordedContext() const;
    // Whether the context is the recorded one (by identity; null matches
    // only an output that never recorded one).
    bool isRecordedContext(const std::shared_ptr<PixovaOpenGLContext> &context) const;

    // Image capture: announce before the frame is rendered, then take the
    // frame. Outputs that render nothing capture nothing.
    virtual void useNextFrameForImageCapture() {}
    virtual QImage newCGImageFromCurrentlyProcessedOutput() { return {}; }

protected:
    void storeContext(const std::shared_ptr<PixovaOpenGLContext> &context);
    // Processing queue: resolve, record, make current; the bound context
    // (null when there is none, or it cannot be made current).
    std::shared_ptr<PixovaOpenGLContext> bindingStep();
    // Hands the framebuffer to every target (size, framebuffer), then tells
    // each of the new frame. Processing queue.
    void informTargets(const std::shared_ptr<PixovaFramebuffer> &framebuffer, double frameTime,
                       const std::function<void()> &afterHandingOver = {});
    std::vector<std::pair<std::shared_ptr<PixovaInput>, int>> targetsWithIndices() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::shared_ptr<PixovaInput>, int>> m_targets;
    std::weak_ptr<PixovaOpenGLContext> m_recordedContext;
    quint64 m_recordedContextIdentifier = 0;
};

} // namespace platform::gpu
