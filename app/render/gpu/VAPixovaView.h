#pragma once
// The clip output view: the end of every clip chain. It draws each incoming
// frame through the shader of its transition type into a framebuffer of its
// own, in an OpenGL context of its own, and reads every drawn frame back
// (cgImage). A view shown in a window (VAPixovaViewWidget) draws at the
// widget's pixel size; a view without one draws offscreen at the frame size
// it was made with (the export's views).
//
// The frame is laid into the view by the fill geometry (PixovaViewGeometry),
// zoomed by scalAspect and offset by centerAspect (centerAspect.x is the
// frame's left edge, -centerAspect.y its bottom edge, as fractions of the
// view); the rest of the view stays transparent. Colour is premultiplied and
// blended with (ONE, ONE_MINUS_SRC_ALPHA): alpha is applied once.
//
// Orientation code 4 (upside down) is turned by the shaders; quarter turns
// (codes 1 and 2) are turned when the frame enters the chain
// (VAPixovaPicture::uprightFrame), so nothing turns twice.
//
// Made with create(); setters run on the owner's thread, the GL work
// synchronously on the processing queue.

#include "platform/gpu/PixovaInput.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class OVSource;

namespace platform::gpu {
class PixovaGLProgram;
} // namespace platform::gpu

class VAPixovaView : public platform::gpu::PixovaInput, public std::enable_shared_from_this<VAPixovaView> {
public:
    // A view with a context of its own; null when no OpenGL context can be made.
    static std::shared_ptr<VAPixovaView> create(QSize frameSize);
    ~VAPixovaView() override;
    VAPixovaView(const VAPixovaView &) = delete;
    VAPixovaView &operator=(const VAPixovaView &) = delete;

    // The shader source of a transition type; 0 and unknown types give the display shader.
    static QString fragmentShaderStringForTransitionType(int type);

    // Switches the transition program; returns when it is ready. The same
    // type again does nothing.
    void setTransitionType(int type);
    quint64 transitionType() const { return m_transitionType; }
    // Whether a program for the current transition type is ready.
    bool hasTransitionProgram() const { return m_transitionProgram != nullptr; }

    void setAspect(double aspect) { m_aspect = aspect; }
    double aspect() const { return m_aspect; }
    void setScalAspect(QPointF zoom) { m_scalAspect = zoom; }
    QPointF scalAspect() const { return m_scalAspect; }
    void setCenterAspect(QPointF offset) { m_centerAspect = offset; }
    QPointF centerAspect() const { return m_centerAspect; }
    void setWidthAspect(double value) { m_widthAspect = value; }
    double widthAspect() const { return m_widthAspect; }
    void setBlurRadius(double radius) { m_blurRadius = radius; }
    double blurRadius() const { return m_blurRadius; }
    void setIsProcessImage(bool still) { m_isProcessImage = still; }
    bool isProcessImage() const { return m_isProcessImage; }
    void setInterfaceOrientation(int code) { m_interfaceOrientation = code; }
    int interfaceOrientation() const { return m_interfaceOrientation; }
    // Stored for the owner.
    void setSource(std::shared_ptr<OVSource> source) { m_source = std::move(source); }
    const std::shared_ptr<OVSource> &source() const { return m_source; }
    void setOrbitIndex(quint64 index) { m_orbitIndex = index; }
    quint64 orbitIndex() const { return m_orbitIndex; }
    void setIsExport(bool isExport) { m_isExport = isExport; }
    bool isExport() const { return m_isExport; }

    // Geometry: the owner's placed size drives the fit when both sides are 1 or more.
    void setSourceSize(QSizeF size) { m_sourceSize = size; }
    QSizeF sourceSize() const { return m_sourceSize; }
    void setFillMode(int mode);
    int fillMode() const { return m_fillMode; }
    void setInputRotation(int mode) { m_inputRotation = mode; }
    int inputRotation() const { return m_inputRotation; }
    QSizeF inputImageSize() const { return m_inputImageSize; }
    std::array<float, 8> imageVertices() const;
    // The drawable size: the widget's pixel size while shown in one, else the frame size.
    QSizeF sizeInPixels() const;
    // The widget's pixel size (shown), or none (offscreen again).
    void reshape(QSize pixels);
    void setHasSuperview(bool shown);
    bool hasSuperview() const { return m_hasSuperview; }

    // The last drawn frame read back: straight ARGB32, first row = the
    // framebuffer's bottom row (viewers mirror it once). Null before the
    // first draw and after imageFromCurrentFramebufferWithOrientation.
    QImage cgImage() const;
    // Hands the last frame over and lets go of it.
    QImage imageFromCurrentFramebufferWithOrientation();
    // Called on the processing queue after every draw.
    void setFrameDrawnHandler(std::function<void()> handler);

    // Draws the held input frame again (after a resize or a change of settings).
    void redraw();

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<platform::gpu::PixovaFramebuffer> &framebuffer,
                             int textureIndex) override;
    void setInputSize(QSize size, int textureIndex) override;
    int nextAvailableTextureIndex() const override { return 0; }
    std::shared_ptr<platform::gpu::PixovaOpenGLContext> openGLContext() const override { return m_context; }

private:
    explicit VAPixovaView(QSize frameSize);
    bool commonInit();
    // Processing queue: points the processing context at this view's context and makes it current.
    void bindOwnContext();
    // Processing queue: the cached program of the fragment shader in this context, linked; null on failure.
    std::shared_ptr<platform::gpu::PixovaGLProgram> programForFragmentShader(const QString &fragmentShader);
    void recalculateViewGeometry();
    void drawFrame(const std::shared_ptr<platform::gpu::PixovaGLProgram> &program);
    void setUniforms(platform::gpu::PixovaGLProgram &program);

    std::shared_ptr<platform::gpu::PixovaOpenGLContext> m_context;
    std::atomic<quint64> m_transitionType{0};
    std::shared_ptr<platform::gpu::PixovaGLProgram> m_transitionProgram;
    std::shared_ptr<platform::gpu::PixovaGLProgram> m_displayProgram;
    std::shared_ptr<OVSource> m_source;
    double m_aspect = 0;
    QPointF m_scalAspect{1, 1};
    QPointF m_centerAspect;
    double m_widthAspect = 0;
    double m_blurRadius = 0;
    bool m_isExport = false;
    quint64 m_orbitIndex = 0;
    bool m_isProcessImage = false;
    int m_interfaceOrientation = 0;

    int m_inputRotation = 0;
    int m_fillMode = 1;
    QSize m_frameSize;
    QSize m_recordedPixels;
    bool m_hasSuperview = false;
    QSizeF m_inputImageSize;
    QSizeF m_sourceSize;
    std::array<float, 8> m_imageVertices{};

    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_inputFramebuffer;
    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_displayFramebuffer;
    mutable std::mutex m_mutex;
    QImage m_cgImage;
    std::function<void()> m_frameDrawnHandler;
};
