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
// view); the rest of the view stays transparent. Colour is premultiplied;
// the frame is drawn once over a cleared framebuffer, which is the
// (ONE, ONE_MINUS_SRC_ALPHA) blend over nothing: alpha is applied once.
//
// A lookup look at the end of a clip's chain is applied by the view
// itself (setLookupTable): the display draw maps each fragment through the
// table in the same pass, so a looked clip costs one full-frame pass
// instead of two; a transition draw maps the input frame first. The
// picture is the one the chain's lookup pass would give.
//
// Orientation code 4 (upside down) is turned by the shaders; quarter turns
// (codes 1 and 2) are turned when the frame enters the chain
// (VAPixovaPicture::uprightFrame), so nothing turns twice.
//
// Made with create() on the main thread, which makes the view's context
// there. Setters run on the owner's thread and never wait for the GPU: a
// transition switch readies its program on the processing queue, a redraw
// (also the one after a resize) is queued there, each with an optional
// completion called on the queue once done; the frames a chain sends draw
// on the queue. Every draw uses the settings of one moment.

#include "app/render/gpu/TransitionRules.h"
#include "platform/gpu/PixovaInput.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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

    // Switches the transition type the next draw uses and returns at once:
    // the type's program is readied on the processing queue (a draw that
    // comes first builds it itself), then `ready` is called there.
    void setTransitionType(int type, std::function<void()> ready = {});
    quint64 transitionType() const { return m_transitionType; }
    // Readies the program of a transition type the view will switch to
    // soon, without switching: it is linked in the view's context and drawn
    // once into a single pixel of the view's framebuffer (which every draw
    // clears), so the renderer has built its code for it before the first
    // frame that needs it. Returns at once; the work runs on the
    // processing queue. Nothing for type 0 or an unknown type.
    void prepareTransitionType(int type);
    // Whether a transition program for the current type is ready: none for
    // type 0 (waits for the queue).
    bool hasTransitionProgram() const;

    // Everything a draw depends on besides the input frame: two draws of
    // the same frame with equal settings give the same picture.
    struct DrawSettings {
        quint64 transitionType = 0;
        double aspect = 0;
        QPointF scalAspect{1, 1};
        QPointF centerAspect;
        double blurRadius = 0;
        bool isProcessImage = false;
        int interfaceOrientation = 0;
        int inputRotation = 0;
        QSize pixels;
        // The geometry's inputs: the owner's placed size (drives the fit
        // when both sides are 1 or more), the incoming frames' own size
        // (before the input rotation) and the fill mode; imageVertices is
        // worked out from them and the pixels.
        QSizeF sourceSize;
        QSizeF frameSize;
        int fillMode = 1;
        std::array<float, 8> imageVertices{};
        // The lookup table's cache key (0: no lookup) and its intensity.
        qint64 lookupTable = 0;
        float lookupIntensity = 1.0f;
        bool operator==(const DrawSettings &) const = default;
    };

    // The settings below may be changed while frames draw on the
    // processing queue: every draw uses the values of one moment.
    void setAspect(double aspect) { setSetting(&DrawSettings::aspect, aspect); }
    double aspect() const { return setting(&DrawSettings::aspect); }
    void setScalAspect(QPointF zoom) { setSetting(&DrawSettings::scalAspect, zoom); }
    QPointF scalAspect() const { return setting(&DrawSettings::scalAspect); }
    void setCenterAspect(QPointF offset) { setSetting(&DrawSettings::centerAspect, offset); }
    QPointF centerAspect() const { return setting(&DrawSettings::centerAspect); }
    void setWidthAspect(double value) { m_widthAspect = value; }
    double widthAspect() const { return m_widthAspect; }
    void setBlurRadius(double radius) { setSetting(&DrawSettings::blurRadius, radius); }
    double blurRadius() const { return setting(&DrawSettings::blurRadius); }
    void setIsProcessImage(bool still) { setSetting(&DrawSettings::isProcessImage, still); }
    bool isProcessImage() const { return setting(&DrawSettings::isProcessImage); }
    void setInterfaceOrientation(int code) { setSetting(&DrawSettings::interfaceOrientation, code); }
    int interfaceOrientation() const { return setting(&DrawSettings::interfaceOrientation); }
    // The lookup table (512 x 512, 8 x 8 tiles of 64 x 64, as the stock
    // lookup filter reads it) that every draw maps the input frame
    // through, at `intensity`; a null picture maps nothing.
    void setLookupTable(const QImage &table, float intensity = 1.0f);
    // Stored for the owner.
    void setSource(std::shared_ptr<OVSource> source) { m_source = std::move(source); }
    const std::shared_ptr<OVSource> &source() const { return m_source; }
    void setOrbitIndex(quint64 index) { m_orbitIndex = index; }
    quint64 orbitIndex() const { return m_orbitIndex; }
    void setIsExport(bool isExport) { m_isExport = isExport; }
    bool isExport() const { return m_isExport; }

    // Geometry: the owner's placed size drives the fit when both sides are
    // 1 or more. Every draw lays the frame by the values of its moment,
    // whatever the order they changed in.
    void setSourceSize(QSizeF size) { setSetting(&DrawSettings::sourceSize, size); }
    QSizeF sourceSize() const { return setting(&DrawSettings::sourceSize); }
    void setFillMode(int mode) { setSetting(&DrawSettings::fillMode, mode); }
    int fillMode() const { return setting(&DrawSettings::fillMode); }
    void setInputRotation(int mode) { setSetting(&DrawSettings::inputRotation, mode); }
    int inputRotation() const { return setting(&DrawSettings::inputRotation); }
    // The incoming frames' size after the input rotation; empty before the first frame.
    QSizeF inputImageSize() const;
    std::array<float, 8> imageVertices() const { return drawSettings().imageVertices; }
    // The drawable size: the widget's pixel size while shown in one, else the frame size.
    QSizeF sizeInPixels() const;
    // The widget's pixel size (shown), or none (offscreen again).
    void reshape(QSize pixels);
    void setHasSuperview(bool shown);
    bool hasSuperview() const { return m_hasSuperview; }

    // The settings a draw started now would use.
    DrawSettings drawSettings() const;
    // The settings of the frame shown; none before the first draw and
    // after imageFromCurrentFramebufferWithOrientation.
    std::optional<DrawSettings> drawnSettings() const;

    // The last drawn frame read back: straight ARGB32, first row = the
    // framebuffer's bottom row (viewers mirror it once). Null before the
    // first draw and after imageFromCurrentFramebufferWithOrientation.
    QImage cgImage() const;
    // The same frame as it is shown: premultiplied ARGB32, upright (first
    // row at the top). The read-back is turned upright in place the first
    // time it is asked for (by the widget's paint, off the processing
    // queue) and kept in this form, so showing it again costs nothing.
    QImage shownImage() const;
    // The frame shown (shownImage) and the settings it was drawn with
    // (drawnSettings), read together: the one cannot come from another
    // draw than the other.
    struct ShownFrame {
        QImage image;
        std::optional<DrawSettings> settings;
    };
    ShownFrame shownFrame() const
    {
        std::lock_guard lock(m_mutex);
        return {uprightShownImage(), m_drawnSettings};
    }
    // Hands the last frame over and lets go of it.
    QImage imageFromCurrentFramebufferWithOrientation();
    // Called on the processing queue after every draw.
    void setFrameDrawnHandler(std::function<void()> handler);

    // Draws the held input frame again with the settings of the moment it
    // draws (after a resize or a change of settings): queued on the
    // processing queue, then `drawn` is called there. Returns at once.
    void redraw(std::function<void()> drawn = {});

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;
    void setInputFramebuffer(const std::shared_ptr<platform::gpu::PixovaFramebuffer> &framebuffer,
                             int textureIndex) override;
    void setInputSize(QSize size, int textureIndex) override;
    int nextAvailableTextureIndex() const override { return 0; }
    std::shared_ptr<platform::gpu::PixovaOpenGLContext> openGLContext() const override { return m_context; }

private:
    explicit VAPixovaView(QSize frameSize);
    bool commonInit();
    // Processing queue: makes the view's own context current.
    bool bindOwnContext();
    // Processing queue: the program a draw of the transition type uses
    // (the display program for 0 and unknown types), linked when first
    // needed; null when it does not link.
    const std::shared_ptr<platform::gpu::PixovaGLProgram> &programForType(quint64 type);
    // Processing queue: the cached program of the fragment shader in this context, linked; null on failure.
    std::shared_ptr<platform::gpu::PixovaGLProgram> programForFragmentShader(const QString &fragmentShader);
    template <typename T>
    void setSetting(T DrawSettings::*field, T value)
    {
        std::lock_guard lock(m_mutex);
        m_settings.*field = value;
    }
    template <typename T>
    T setting(T DrawSettings::*field) const
    {
        std::lock_guard lock(m_mutex);
        return m_settings.*field;
    }
    void drawFrame();
    // With m_mutex held: the shown frame, turned upright first if it is
    // still as read back.
    const QImage &uprightShownImage() const;
    // Processing queue, own context bound: the lookup table's texture,
    // uploaded when the table changed; null without a table.
    const platform::gpu::PixovaFramebuffer *lookupTexture(const DrawSettings &settings);
    // Processing queue: the input frame mapped through the lookup table,
    // for a transition draw (into a framebuffer of the view's own).
    unsigned lookedUpInputTexture(const platform::gpu::PixovaFramebuffer &table, float intensity);
    void setUniforms(platform::gpu::PixovaGLProgram &program, const DrawSettings &settings);

    std::shared_ptr<platform::gpu::PixovaOpenGLContext> m_context;
    std::atomic<quint64> m_transitionType{0};
    // Processing queue only: the program of each transition type (0: the
    // display program), linked when first needed.
    std::array<std::shared_ptr<platform::gpu::PixovaGLProgram>, TransitionRules::kTypeCount> m_programs;
    // The display shader with the lookup, and the lookup's own pass;
    // linked when first needed.
    std::shared_ptr<platform::gpu::PixovaGLProgram> m_displayLookupProgram;
    std::shared_ptr<platform::gpu::PixovaGLProgram> m_lookupProgram;
    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_lookupTexture;
    qint64 m_uploadedLookupTable = 0;
    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_lookedUpFramebuffer;
    std::shared_ptr<OVSource> m_source;
    // Guarded by m_mutex, as are the frame size, the recorded pixels and
    // the superview flag; drawSettings fills in the transition type, the
    // pixels and the image vertices.
    DrawSettings m_settings;
    double m_widthAspect = 0;
    bool m_isExport = false;
    quint64 m_orbitIndex = 0;

    QSize m_frameSize;
    QSize m_recordedPixels;
    bool m_hasSuperview = false;

    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_inputFramebuffer;
    std::shared_ptr<platform::gpu::PixovaFramebuffer> m_displayFramebuffer;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex; its key is DrawSettings::lookupTable.
    QImage m_lookupTableImage;
    // Premultiplied ARGB32 as read back (bottom row first) until it is
    // first asked for, then upright (m_shownUpright).
    mutable QImage m_shownImage;
    mutable bool m_shownUpright = true;
    std::optional<DrawSettings> m_drawnSettings;
    std::function<void()> m_frameDrawnHandler;
};
