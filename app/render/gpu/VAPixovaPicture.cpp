/*
 * Prepares a picture's pixels on the CPU when it is made and uploads them only when it is
 * processed, on the processing queue. The constructor settles the size, scaling and byte layout;
 * uploadInto keeps one texture for the current context and makes a new one from the retained
 * pixels when the context changes. A pass must first acquire m_imageUpdateSemaphore, then hands
 * the texture to each target, and processAndCapture waits for such a pass and reads the last
 * stage.
 */
#include "app/render/gpu/VAPixovaPicture.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebuffer.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaInput.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/media/MediaOrientation.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <bit>

using platform::gpu::PixovaContext;
using platform::gpu::PixovaFramebuffer;

namespace {

// 600 gives 1024 and 512 stays 512. Sides below 1 count as 1, since a negative one would become a
// huge unsigned number.
int powerOfTwoAtLeast(int side) { return int(std::bit_ceil(unsigned(std::max(side, 1)))); }

} // namespace

VAPixovaPicture::VAPixovaPicture(const QImage &image, bool smoothlyScaleOutput,
                                 std::shared_ptr<platform::gpu::PixovaOpenGLContext> context)
    : m_context(std::move(context)), m_smoothlyScaleOutput(smoothlyScaleOutput)
{
    storeContext(m_context);
    m_pictureSize = image.size();
    // Leaves m_pixels null, which makes uploadInto return false, so the targets receive nothing.
    if (m_pictureSize.isEmpty()) return;
    const QSize fitted = PixovaContext::sizeThatFitsWithinATextureForSize(m_pictureSize);
    m_redrawn = fitted != m_pictureSize;
    m_pictureSize = fitted;
    m_textureSize = m_pictureSize;
    if (m_smoothlyScaleOutput) {
        // A 600x400 picture gets a 1024x512 texture while m_pictureSize stays 600x400. The stretch
        // does no harm to the proportions, because texture coordinates from 0 to 1 still span the
        // whole picture.
        m_textureSize = QSize(powerOfTwoAtLeast(m_pictureSize.width()), powerOfTwoAtLeast(m_pictureSize.height()));
        m_redrawn = true;
    }
    QImage pixels = image;
    // Scaled straight from the original to the final size, so the pixels are resampled once even
    // when both the size limit and the power of two apply.
    if (m_redrawn) pixels = image.scaled(m_textureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pixels = uploadablePixels(pixels);
}

bool VAPixovaPicture::uploadInto(const std::shared_ptr<platform::gpu::PixovaOpenGLContext> &context)
{
    if (m_pixels.isNull()) return false;
    if (m_outputFramebuffer && m_outputFramebuffer->context() == context) return true;
    if (m_outputFramebuffer) {
        // Counting was turned off when this texture was fetched, so it is turned on again before
        // the lock is given up.
        m_outputFramebuffer->enableReferenceCounting();
        m_outputFramebuffer->unlock();
    }
    platform::gpu::PixovaTextureOptions options;
    if (m_smoothlyScaleOutput) options.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    m_outputFramebuffer =
        PixovaContext::sharedFramebufferCache().fetchFramebufferForSize(context, m_textureSize, options, true);
    // The member is null after a failed fetch, so the next pass tries again and the destructor has
    // nothing to release.
    if (!m_outputFramebuffer) return false;
    // The picture owns its texture for its whole life.
    m_outputFramebuffer->disableReferenceCounting();
    QOpenGLFunctions_3_2_Core *gl = context->functions();
    gl->glBindTexture(GL_TEXTURE_2D, m_outputFramebuffer->texture());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is counted in pixels. Dividing by 4 relies on uploadablePixels leaving only
    // formats of four bytes per pixel, and it allows for rows longer than the picture is wide.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(m_pixels.bytesPerLine() / 4));
    if (m_smoothlyScaleOutput) gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureSize.width(), m_textureSize.height(), 0, m_uploadFormat,
                     GL_UNSIGNED_BYTE, m_pixels.constBits());
    // The smaller levels are built from level 0, so this follows the upload. Without them a
    // texture with a mipmap filter is incomplete and cannot be sampled properly.
    if (m_smoothlyScaleOutput) gl->glGenerateMipmap(GL_TEXTURE_2D);
    // Row length is state of the context, and a later upload of another width would read its rows
    // at the wrong stride.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

VAPixovaPicture::~VAPixovaPicture()
{
    if (!m_outputFramebuffer) return;
    m_outputFramebuffer->enableReferenceCounting();
    m_outputFramebuffer->unlock();
}

QImage VAPixovaPicture::uploadablePixels(const QImage &image)
{
    // The chosen m_uploadFormat must match the byte order of the returned image. Straight alpha is
    // converted to premultiplied, while RGB32 and RGBX8888 are opaque and go up as they are.
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        m_uploadFormat = GL_BGRA;
        return image;
    case QImage::Format_ARGB32:
        m_uploadFormat = GL_BGRA;
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
        m_uploadFormat = GL_RGBA;
        return image;
    case QImage::Format_RGBA8888:
        m_uploadFormat = GL_RGBA;
        return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Greyscale, indexed and other layouts are brought to four bytes per pixel here.
    default:
        m_uploadFormat = GL_BGRA;
        m_redrawn = true;
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

QImage VAPixovaPicture::uprightFrame(const QImage &frame, int orientationCode)
{
    using platform::media::MediaOrientation;
    if (orientationCode != MediaOrientation::Right && orientationCode != MediaOrientation::Left) return frame;
    return MediaOrientation::turned(frame, orientationCode);
}

bool VAPixovaPicture::processImageWithCompletionHandler(std::function<void()> completion)
{
    // A refused call returns false at once and its completion is never run.
    if (!m_imageUpdateSemaphore.tryAcquire()) return false;
    // Holding a shared pointer keeps the picture alive until the queued pass has run, so the
    // object must already be owned by one.
    const auto self = std::static_pointer_cast<VAPixovaPicture>(shared_from_this());
    platform::gpu::performOnProcessingQueueAsync([self, completion = std::move(completion)] {
        const auto context = self->bindingStep();
        if (context && self->uploadInto(context)) {
            // Targets are told the picture's size, which a smoothed texture exceeds.
            for (const auto &[target, index] : self->targetsWithIndices()) {
                // Size and texture are set before the frame is announced, as the announcement is
                // what makes the target work with them.
                target->setInputSize(self->m_pictureSize, index);
                target->setInputFramebuffer(self->m_outputFramebuffer, index);
                target->newFrameReadyAtTime(platform::gpu::kIndefiniteFrameTime, index);
            }
        }
        // Released even when there was no context or the upload failed, or later calls could be
        // refused for good. It comes before the completion, so the completion may start another
        // pass.
        self->m_imageUpdateSemaphore.release();
        if (completion) completion();
    });
    return true;
}

QImage VAPixovaPicture::processAndCapture(platform::gpu::PixovaOutput &lastStage)
{
    // Announced before the pass, so the stage keeps the frame out of the pool until it is read.
    lastStage.useNextFrameForImageCapture();
    QSemaphore finished;
    if (!processImageWithCompletionHandler([&finished] { finished.release(); })) return {};
    // The completion refers to the semaphore on this stack, so the function must not return before
    // it has fired. It also fires after a failed upload, so the wait ends then too.
    finished.acquire();
    return lastStage.newCGImageFromCurrentlyProcessedOutput();
}
