#pragma once
// A filter of two passes: the first program (stage 0) draws the input into
// an intermediate framebuffer, the second (stage 1) draws that into the
// output. Both programs come from the program cache of the bound context,
// so two equal source pairs give one program object. A rebind rebuilds the
// second program from the stage-1 sources as well.

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

class PixovaTwoPassFilter : public PixovaFilter {
public:
    PixovaTwoPassFilter(const QString &firstStageVertexShader, const QString &firstStageFragmentShader,
                        const QString &secondStageVertexShader, const QString &secondStageFragmentShader);

    void setOpenGLContext(const std::shared_ptr<PixovaOpenGLContext> &context) override;

    // The second program in the bound context (null when it failed to link).
    std::shared_ptr<PixovaGLProgram> secondFilterProgram() const;

protected:
    PixovaGLProgram *programForStage(int stage) const override;
    void renderToTexture() override;
    // Processing queue: both programs built again from the recorded sources
    // in the current context.
    void rebuildPrograms();

private:
    std::shared_ptr<PixovaGLProgram> m_secondFilterProgram;
};

} // namespace platform::gpu
