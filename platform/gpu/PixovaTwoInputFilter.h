#pragma once
// A filter of two inputs: the first at texture index 0 ("inputImageTexture"),
// the second at index 1 ("inputImageTexture2", coordinates in
// "inputTextureCoordinate2"). It renders once a frame has arrived at both.
// An input whose frame comes with the indefinite time (a still picture,
// such as a lookup table) keeps that frame, held, for every later render;
// the other input's frames are let go after each render.
//
// Processing queue for the frame operations, as for every filter.

#include "platform/gpu/PixovaFilter.h"

namespace platform::gpu {

class PixovaTwoInputFilter : public PixovaFilter {
public:
    // The fragment shader with the package's two-input vertex shader.
    explicit PixovaTwoInputFilter(const QString &fragmentShader);
    PixovaTwoInputFilter(const QString &vertexShader, const QString &fragmentShader);

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex) override;
    int nextAvailableTextureIndex() const override;

protected:
    void bindAdditionalInputTextures(PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl) override;
    void draw(PixovaOpenGLContext &context, int stage) override;
    void releaseInputFramebuffers() override;

private:
    std::shared_ptr<PixovaFramebuffer> m_secondInputFramebuffer;
    bool m_hasSetFirstTexture = false;
    bool m_hasReceivedFirstFrame = false;
    bool m_hasReceivedSecondFrame = false;
    bool m_firstFrameCheckDisabled = false;
    bool m_secondFrameCheckDisabled = false;
};

} // namespace platform::gpu
