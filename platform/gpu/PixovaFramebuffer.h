#pragma once
// A texture of one context, with a framebuffer object to render into it
// (or texture-only, for pictures that are uploaded), and a reference count
// that hands it back to the shared pool when its last user unlocks it.
//
// A framebuffer belongs to the context it was made in and keeps it alive
// while it is in use; it deletes its GL objects in that context when it
// goes (on the queue, without the caller waiting; the context current
// there stays current). Pixels are premultiplied RGBA, 8 bits a component.
//
// Made with create() in the context its owner gives (the work runs on the
// processing queue); activate, upload and read on the processing queue,
// each making the framebuffer's own context current.

#include "platform/gpu/PixovaTextureOptions.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <atomic>
#include <memory>

namespace platform::gpu {

class PixovaOpenGLContext;

class PixovaFramebuffer : public std::enable_shared_from_this<PixovaFramebuffer> {
public:
    static std::shared_ptr<PixovaFramebuffer> create(const std::shared_ptr<PixovaOpenGLContext> &context, QSize size,
                                                     const PixovaTextureOptions &options = {},
                                                     bool onlyTexture = false);
    ~PixovaFramebuffer();
    PixovaFramebuffer(const PixovaFramebuffer &) = delete;
    PixovaFramebuffer &operator=(const PixovaFramebuffer &) = delete;

    // Binds the framebuffer object and sets the viewport to the whole size.
    void activateFramebuffer();
    // Replaces the texture's pixels with the picture (converted to
    // premultiplied RGBA; the picture's first row becomes GL row 0). The
    // picture has the framebuffer's size. Processing queue, own context current.
    void uploadImage(const QImage &image);

    // Reference counting: lock adds one, unlock takes one away and the
    // unlock that reaches 0 hands the framebuffer back to the shared pool.
    // With counting disabled both do nothing.
    void lock();
    void unlock();
    void clearAllLocks();
    void disableReferenceCounting();
    void enableReferenceCounting();
    int referenceCount() const { return m_referenceCount; }

    // Reads the pixels back, synchronously on the processing queue in the
    // framebuffer's own context, then unlocks once. Premultiplied RGBA;
    // the first row of the image is the framebuffer's bottom row.
    QImage newCGImageFromFramebufferContents();
    // The same on the calling queue (the processing queue).
    QImage newCGImageFromFramebufferContents2();
    // The same as premultiplied ARGB32 (GL's BGRA order), the form raster
    // painting takes without converting.
    QImage newARGB32ImageFromFramebufferContents();

    GLuint texture() const { return m_texture; }
    GLuint framebuffer() const { return m_framebuffer; }
    QSize size() const { return m_size; }
    const PixovaTextureOptions &textureOptions() const { return m_textureOptions; }
    bool missingFramebuffer() const { return m_missingFramebuffer; }
    const std::shared_ptr<PixovaOpenGLContext> &context() const { return m_context; }

    // Deletes the GL objects now, in the framebuffer's context (which the
    // caller has made current); used when the context is released.
    void destroyInCurrentContext();

private:
    PixovaFramebuffer(std::shared_ptr<PixovaOpenGLContext> context, QSize size, const PixovaTextureOptions &options,
                      bool onlyTexture);
    void generateTexture();
    void generateFramebuffer();
    // Activates, reads every pixel and unlocks once, in the framebuffer's context.
    QImage readPixels(QImage::Format format = QImage::Format_RGBA8888_Premultiplied);

    QSize m_size;
    PixovaTextureOptions m_textureOptions;
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    std::atomic<int> m_referenceCount{0};
    std::atomic<bool> m_referenceCountingDisabled{false};
    bool m_missingFramebuffer = false;
    std::shared_ptr<PixovaOpenGLContext> m_context;
};

} // namespace platform::gpu
