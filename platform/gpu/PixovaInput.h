#pragma once
// What a target of an output answers: filters, filter groups and output
// views receive frames through it. Called on the processing queue, except
// openGLContext (any thread).

#include <QtCore/QSize>

#include <limits>
#include <memory>

namespace platform::gpu {

class PixovaFramebuffer;
class PixovaOpenGLContext;

// The frame time of a still picture.
inline constexpr double kIndefiniteFrameTime = std::numeric_limits<double>::infinity();

class PixovaInput {
public:
    virtual ~PixovaInput() = default;

    // A frame has been handed over at the texture index; render it.
    virtual void newFrameReadyAtTime(double frameTime, int textureIndex) = 0;
    // The frame's framebuffer; the target locks it while it needs it.
    virtual void setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex) = 0;
    virtual void setInputSize(QSize size, int textureIndex) = 0;
    // The texture index a new connection to this target uses.
    virtual int nextAvailableTextureIndex() const = 0;
    // The context this target draws in: an output view's own, a filter's
    // first target's (so the walk goes down the chain); null when none.
    virtual std::shared_ptr<PixovaOpenGLContext> openGLContext() const = 0;
    // The source has no more frames.
    virtual void endProcessing() {}
};

} // namespace platform::gpu
