#pragma once
// A filter of two passes: the first program (stage 0) draws the input into
// an intermediate framebuffer, the second (stage 1) draws that into the
// output. Both programs come from the program cache of the bound context,
// so two equal source pairs give one program object; both are built (from
// the recorded sources) whenever the filter's programs are.

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

class PixovaTwoPassFilter : public PixovaFilter {
public:
    PixovaTwoPassFilter(const QString &firstStageVertexShader, const QString &firstStageFragmentShader,
                        const QString &secondStageVertexShader, const QString &secondStageFragmentShader);

    // The second program in the bound context (null when it failed to
    // link or the filter has no context); waits for the queue.
    std::shared_ptr<PixovaGLProgram> secondFilterProgram();

protected:
    PixovaGLProgram *programForStage(int stage) const override;
    void renderToTexture() override;
    void rebuildPrograms(const PixovaOpenGLContext &context) override;

private:
    std::shared_ptr<PixovaGLProgram> m_secondFilterProgram;
};

} // namespace platform::gpu
