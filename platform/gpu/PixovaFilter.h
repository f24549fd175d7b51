#pragma once
// A filter: one shader program drawn over its input into a framebuffer from
// the pool, handed on to its targets. Made without arguments it passes its
// input through unchanged.
//
// Context binding. A filter works in the context of the output it feeds
// (its first target's, down the chain), else the context its owner gave it
// (setOpenGLContext) or it was last bound to. Making a filter does no GPU
// work: its programs are built from the shader sources it was made from,
// on the processing queue, the first time it renders (or is asked for
// them) in a context, and built again when it renders in another.
//
// Uniforms. The nine setters return at once and never wait: they store a
// block per uniform name and program stage (on the processing queue once
// the filter is made) that the render replays onto the program before
// every draw, so a value set before the filter is connected reaches the
// next render and survives a rebind.
//
// Image capture. useNextFrameForImageCapture before the frame is rendered;
// the render of the next frame then holds that frame's framebuffer until
// newCGImageFromCurrentlyProcessedOutput reads it (waiting at most 3 s for
// the frame), so neither later frames nor the pool can replace it in between.
//
// Premultiplied colour throughout. Make filters with std::make_shared.

#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOutput.h"
#include "platform/gpu/PixovaTextureOptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QSemaphore>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QOpenGLFunctions_3_2_Core;

namespace platform::gpu {

class PixovaGLProgram;

class PixovaFilter : public PixovaOutput, public PixovaInput {
public:
    // The pass-through filter.
    PixovaFilter();
    // The fragment shader source with the standard vertex shader.
    explicit PixovaFilter(const QString &fragmentShader);
    PixovaFilter(const QString &vertexShader, const QString &fragmentShader);
    // A filter from a fragment shader file of the package ("Brightness.fsh").
    static std::shared_ptr<PixovaFilter> fromFragmentShaderFile(const QString &fileName);

    std::shared_ptr<PixovaOpenGLContext> openGLContext() const override;

    // The nine uniform setters (stage 0 is the filter's program, 1 a
    // two-pass filter's second program).
    void setMatrix3f(const std::array<float, 9> &matrix, const QByteArray &uniform, int stage = 0);
    void setMatrix4f(const std::array<float, 16> &matrix, const QByteArray &uniform, int stage = 0);
    void setFloat(float value, const QByteArray &uniform, int stage = 0);
    void setPoint(QPointF point, const QByteArray &uniform, int stage = 0);
    void setSize(QSizeF size, const QByteArray &uniform, int stage = 0);
    void setVec3(const std::array<float, 3> &vector, const QByteArray &uniform, int stage = 0);
    void setVec4(const std::array<float, 4> &vector, const QByteArray &uniform, int stage = 0);
    void setFloatArray(std::vector<float> values, const QByteArray &uniform, int stage = 0);
    void setInteger(int value, const QByteArray &uniform, int stage = 0);

    void setBackgroundColor(float red, float green, float blue, float alpha);

    void useNextFrameForImageCapture() override;
    // The captured frame (first row = the framebuffer's bottom row); null
    // when no frame arrives within 3 s or no capture was announced.
    QImage newCGImageFromCurrentlyProcessedOutput() override;

    // The filter's program in its bound context, built there when it is
    // not yet (null when it failed to link or the filter has no context);
    // waits for the queue.
    std::shared_ptr<PixovaGLProgram> filterProgram();
    // The shader sources the program of a stage was built from.
    QString vertexShaderString(int stage) const;
    QString fragmentShaderString(int stage) const;

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<PixovaFramebuffer> &framebuffer, int textureIndex) override;
    void setInputSize(QSize size, int textureIndex) override;
    int nextAvailableTextureIndex() const override;

    // The size the filter renders at: its input's, unless a subclass changes it.
    virtual QSize sizeOfFBO() const;

protected:
    using UniformBlock = std::function<void(QOpenGLFunctions_3_2_Core *, int location)>;

    // Processing queue, `context` current: the cached program for the pair
    // in that context, linked when new; null when it does not link.
    static std::shared_ptr<PixovaGLProgram> buildProgram(const PixovaOpenGLContext &context,
                                                         const QString &vertexShader, const QString &fragmentShader);
    // While the filter is made, or on the processing queue.
    void recordShaderStrings(int stage, const QString &vertexShader, const QString &fragmentShader);
    // Processing queue, `context` bound: the programs built for it unless
    // they were built for it already.
    void ensurePrograms(const PixovaOpenGLContext &context);
    // Processing queue: the programs are built again at the next use (the
    // shader sources changed).
    void invalidatePrograms() { m_programContext = 0; }
    // Processing queue, `context` current: every program of the filter
    // built from its recorded sources (stage 0 here; subclasses add theirs).
    virtual void rebuildPrograms(const PixovaOpenGLContext &context);
    virtual PixovaGLProgram *programForStage(int stage) const;
    // Runs the block on the processing queue without waiting, with the
    // filter held; inline while the filter is still being made (nothing
    // else can reach it yet).
    void performWhenMade(std::function<void(PixovaFilter &)> block);

    // Processing queue: draws the program's pass over the input into a
    // framebuffer of the size from the pool (locked once) and returns it.
    std::shared_ptr<PixovaFramebuffer> drawPass(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                PixovaGLProgram &program, int stage, const PixovaFramebuffer &input,
                                                QSize size, bool isOutput);
    // Processing queue: the render of a frame into m_outputFramebuffer.
    virtual void renderToTexture();
    void informTargetsAboutNewFrameAtTime(double frameTime);
    void finishImageCapture();

    // Hooks of a pass: uniforms the class writes itself, further input
    // textures, the draw, and letting go of the inputs after the render.
    virtual void setUniformsForPass(int stage, PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl);
    virtual void bindAdditionalInputTextures(PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl);
    virtual void draw(PixovaOpenGLContext &context, int stage);
    virtual void releaseInputFramebuffers();
    // Texture coordinates of the four corners (bottom left, bottom right, top left, top right).
    virtual const float *textureCoordinates() const;

    static void bindTexture(QOpenGLFunctions_3_2_Core *gl, PixovaGLProgram &program, const QByteArray &uniform,
                            unsigned unit, unsigned texture);

    static const float kImageVertices[8];
    static const float kNoRotationTextureCoordinates[8];

    std::shared_ptr<PixovaFramebuffer> m_firstInputFramebuffer;
    std::shared_ptr<PixovaFramebuffer> m_outputFramebuffer;
    QSize m_inputTextureSize;

private:
    void setUniform(const QByteArray &uniform, int stage, UniformBlock block);
    void replayUniforms(int stage, PixovaGLProgram &program, QOpenGLFunctions_3_2_Core *gl);

    std::shared_ptr<PixovaGLProgram> m_filterProgram;
    // The context the programs were built for (0: none yet, or stale).
    quint64 m_programContext = 0;
    std::array<QString, 2> m_vertexShaders;
    std::array<QString, 2> m_fragmentShaders;
    std::array<std::map<QByteArray, UniformBlock>, 2> m_uniformStateRestorationBlocks;
    std::array<float, 4> m_backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    PixovaTextureOptions m_outputTextureOptions;

    QSemaphore m_imageCaptureSemaphore{1};
    std::atomic<bool> m_usingNextFrameForImageCapture{false};
    std::shared_ptr<PixovaFramebuffer> m_framebufferForCapture;
    bool m_captureFrameReady = false;
};

} // namespace platform::gpu
