/*
 * Wraps a texture, with a framebuffer object around it unless only the texture is wanted, and
 * counts its holders so that it can be reused. When the last lock is given up the object goes back
 * to the shared cache rather than being deleted. Creation and destruction move their OpenGL work
 * to the processing queue, whichever thread calls. Reading the pixels spends one lock, so a reader
 * must hold one that it is ready to lose.
 */
#include "platform/gpu/PixovaFramebuffer.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

namespace platform::gpu {

PixovaFramebuffer::PixovaFramebuffer(std::shared_ptr<PixovaOpenGLContext> context, QSize size,
                                     const PixovaTextureOptions &options, bool onlyTexture)
    : m_size(size), m_textureOptions(options), m_missingFramebuffer(onlyTexture), m_context(std::move(context))
{
}

std::shared_ptr<PixovaFramebuffer> PixovaFramebuffer::create(const std::shared_ptr<PixovaOpenGLContext> &context,
                                                             QSize size, const PixovaTextureOptions &options,
                                                             bool onlyTexture)
{
    if (!context) return nullptr;
    std::shared_ptr<PixovaFramebuffer> framebuffer(new PixovaFramebuffer(context, size, options, onlyTexture));
    performOnProcessingQueueSync([&] {
        // If the context cannot be made current the object is still returned, but without any
        // texture or framebuffer generated.
        if (!context->makeCurrent()) return;
        if (onlyTexture)
            framebuffer->generateTexture();
        else
            framebuffer->generateFramebuffer();
    });
    return framebuffer;
}

PixovaFramebuffer::~PixovaFramebuffer()
{
    if (!m_texture && !m_framebuffer) return;
    // The block runs after this object is gone, so it takes copies of the names and shares
    // ownership of the context they belong to.
    performOnProcessingQueueAsync([context = m_context, framebuffer = m_framebuffer, texture = m_texture] {
        const PixovaOpenGLContext::KeepCurrent kept;
        if (!context || !context->makeCurrent()) return;
        QOpenGLFunctions_3_2_Core *gl = context->functions();
        if (framebuffer) gl->glDeleteFramebuffers(1, &framebuffer);
        if (texture) gl->glDeleteTextures(1, &texture);
    });
}

void PixovaFramebuffer::destroyInCurrentContext()
{
    QOpenGLFunctions_3_2_Core *gl = m_context ? m_context->functions() : nullptr;
    if (!gl) return;
    if (m_framebuffer) gl->glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture) gl->glDeleteTextures(1, &m_texture);
    // With both names at 0 the destructor finds nothing left to delete. The caller must have this
    // object's own context current, since names mean nothing in another.
    m_framebuffer = 0;
    m_texture = 0;
}

void PixovaFramebuffer::generateTexture()
{
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    // Set up on unit 1, so the filter inputs bound from unit 2 on are not disturbed. The texture
    // stays bound on return, which generateFramebuffer relies on; it has no storage yet.
    gl->glActiveTexture(GL_TEXTURE1);
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(m_textureOptions.minFilter));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(m_textureOptions.magFilter));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(m_textureOptions.wrapS));
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(m_textureOptions.wrapT));
}

void PixovaFramebuffer::generateFramebuffer()
{
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    generateTexture();
    // Null data reserves storage with undefined contents, so whoever draws first must clear or
    // cover the whole area.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_textureOptions.internalFormat), m_size.width(), m_size.height(), 0,
                     m_textureOptions.format, m_textureOptions.type, nullptr);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void PixovaFramebuffer::activateFramebuffer()
{
    m_context->makeCurrent();
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // The viewport belongs to the context, not the framebuffer, and may still have the size of the
    // previous target.
    gl->glViewport(0, 0, m_size.width(), m_size.height());
}

void PixovaFramebuffer::uploadImage(const QImage &image)
{
    // The image must be at least as large as this framebuffer, because the upload below reads
    // m_size pixels from it.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    m_context->makeCurrent();
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length counts pixels, at 4 bytes each: a line of 2560 bytes gives 640. It is set back to
    // 0 afterwards because it would skew later uploads in this context.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.bytesPerLine() / 4));
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_size.width(), m_size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.constBits());
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void PixovaFramebuffer::lock()
{
    if (m_referenceCountingDisabled) return;
    ++m_referenceCount;
}

void PixovaFramebuffer::unlock()
{
    if (m_referenceCountingDisabled) return;
    // Surplus unlocks are ignored, so the count never goes below zero here and the object is not
    // returned twice for one hold.
    if (m_referenceCount <= 0) return;
    if (--m_referenceCount == 0)
        PixovaContext::sharedFramebufferCache().returnFramebufferToCache(shared_from_this());
}

// Drops the count without returning the object to the cache, unlike the last unlock.
void PixovaFramebuffer::clearAllLocks() { m_referenceCount = 0; }

// While disabled, lock and unlock do nothing, so a matching pair must not straddle the switch or
// the count will be off.
void PixovaFramebuffer::disableReferenceCounting() { m_referenceCountingDisabled = true; }

void PixovaFramebuffer::enableReferenceCounting() { m_referenceCountingDisabled = false; }

QImage PixovaFramebuffer::newCGImageFromFramebufferContents()
{
    QImage image;
    performOnProcessingQueueSync([&] {
        if (!m_context || !m_context->makeCurrent()) return;
        image = readPixels();
    });
    return image;
}

// Reads directly instead of going through the queue, so the caller must already be on it; the same
// holds for the ARGB32 variant.
QImage PixovaFramebuffer::newCGImageFromFramebufferContents2() { return readPixels(); }

QImage PixovaFramebuffer::newARGB32ImageFromFramebufferContents()
{
    return readPixels(QImage::Format_ARGB32_Premultiplied);
}

QImage PixovaFramebuffer::readPixels(QImage::Format format)
{
    activateFramebuffer();
    QImage image(m_size, format);
    // ARGB32 is B, G, R, A in memory on the little-endian machines we run on.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const GLenum order = format == QImage::Format_ARGB32_Premultiplied ? GL_BGRA : GL_RGBA;
    QOpenGLFunctions_3_2_Core *gl = m_context->functions();
    // Rows of 4-byte pixels are multiples of 4, so they match the image's lines without padding: 3
    // pixels take 12 bytes.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, m_size.width(), m_size.height(), order, GL_UNSIGNED_BYTE, image.bits());
    // Must follow the read, since at zero the cache may hand this framebuffer to another draw. A
    // captured frame with one lock left returns to the cache here.
    unlock();
    return image;
}

} // namespace platform::gpu
