#pragma once
// Moving pictures as the start of a chain: the frames a reader decodes are
// pushed one by one. Each frame is uploaded into a texture from the pool
// (of the frame's size, in the binding step's context: the first target's,
// else the one the movie was made for) and sent through the targets with
// its time in seconds.
//
// Make it with std::make_shared; any thread may push frames (the work runs
// synchronously on the processing queue).

#include "platform/gpu/PixovaOutput.h"

namespace platform::gpu {

class PixovaMovie : public PixovaOutput {
public:
    explicit PixovaMovie(std::shared_ptr<PixovaOpenGLContext> context = nullptr);

    // Uploads the frame (premultiplied RGBA, first row = texture row 0) and
    // renders it through the chain; returns when the chain has drawn it.
    void processMovieFrame(const QImage &frame, double frameTime);
    // Tells the targets that no more frames come.
    void endProcessing();

    const std::shared_ptr<PixovaOpenGLContext> &context() const { return m_context; }

private:
    std::shared_ptr<PixovaOpenGLContext> m_context;
};

} // namespace platform::gpu
