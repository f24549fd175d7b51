#pragma once
// A still picture as the start of a clip chain, bound to the context of the
// output view the chain feeds: every processing pass runs in the context the
// binding step resolves (the first target's, else the given one), and the
// texture is uploaded there on the processing queue the first time the
// picture is sent (again should that context change). Making the picture
// does no GPU work.
//
// The upload takes the picture's own bytes when the GPU can read them:
// ARGB32 and RGB32 as BGRA, the RGBA8888 layouts as RGBA (straight alpha
// is premultiplied first, keeping the layout); other layouts are converted
// to premultiplied ARGB32. With smoothing the picture is redrawn into a
// texture whose sides are powers of two and mipmapped; the targets are told
// the picture's own size. A picture's first row is texture row 0.
//
// Make it with std::make_shared.

#include "platform/gpu/PixovaOutput.h"

#include <QtCore/QSemaphore>
#include <QtCore/QSize>
#include <QtGui/qopengl.h>

#include <functional>

class VAPixovaPicture : public platform::gpu::PixovaOutput {
public:
    VAPixovaPicture(const QImage &image, bool smoothlyScaleOutput = false,
                    std::shared_ptr<platform::gpu::PixovaOpenGLContext> context = nullptr);
    ~VAPixovaPicture() override;

    // A movie frame turned for its clip's orientation code before it enters
    // a chain: quarter turns (codes 1 and 2) here; code 4 is turned by the
    // output view's shader and every other code leaves the frame as it is.
    static QImage uprightFrame(const QImage &frame, int orientationCode);

    // Sends the picture through the targets asynchronously, then calls the
    // handler on the processing queue. False, and nothing happens, while an
    // earlier pass of this picture is still queued or running.
    bool processImageWithCompletionHandler(std::function<void()> completion);
    void processImage() { processImageWithCompletionHandler({}); }
    // Announces the capture at the last stage, processes, waits for the pass
    // and returns the captured frame; a null image when no pass could start.
    QImage processAndCapture(platform::gpu::PixovaOutput &lastStage);

    QSize pictureSize() const { return m_pictureSize; }
    QSize textureSize() const { return m_textureSize; }
    // GL_BGRA or GL_RGBA: how the bytes were handed to the GPU.
    GLenum uploadFormat() const { return m_uploadFormat; }
    // Whether the picture had to be converted or redrawn before the upload.
    bool wasRedrawn() const { return m_redrawn; }
    bool shouldSmoothlyScaleOutput() const { return m_smoothlyScaleOutput; }
    const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context() const { return m_context; }

private:
    // The bytes to upload and their layout.
    QImage uploadablePixels(const QImage &image);
    // Processing queue, `context` current: the picture's texture in that context.
    bool uploadInto(const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context);

    std::shared_ptr<platform::gpu::PixovaOpenGLContext> m_context;
    // The bytes to upload (uploadFormat's layout), kept for an upload into another context.
    QImage m_pixels;
    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_outputFramebuffer;
    QSize m_pictureSize;
    QSize m_textureSize;
    GLenum m_uploadFormat = GL_BGRA;
    bool m_redrawn = false;
    bool m_smoothlyScaleOutput = false;
    QSemaphore m_imageUpdateSemaphore{1};
};
