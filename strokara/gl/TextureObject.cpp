/*
 * Builds a GL texture by composing pixels in a CPU buffer, uploading them with mipmaps, and
 * recording the texture coordinates of each picture. The factories fix the side lengths first,
 * since buffer size, cell layout and coordinates all derive from them. Pixels go to the persistent
 * buffer if initWithQualityType made one, otherwise to a temporary buffer that the load functions
 * free after upload. Reloading keeps the same texture name.
 */
#include "strokara/gl/TextureObject.h"

#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace strokara {
namespace {

constexpr QImage::Format kPixelFormat = QImage::Format_RGBA8888_Premultiplied;

// Picks the smallest grid that holds the pictures: 1 cell for up to one, 4 for two to four, 16
// beyond that.
unsigned cellCountFor(qsizetype pictures)
{
    if (pictures < 2) return 1;
    if (pictures < 5) return 4;
    return 16;
}

} // namespace

// The buffers come from calloc, so they must be released with free, not delete[].
TextureObject::TextureObject() : m_dataBuffer(nullptr, std::free), m_temporaryBuffer(nullptr, std::free) {}

TextureObject::~TextureObject() { destoryTexture(); }

std::unique_ptr<TextureObject> TextureObject::initWithImage(const QImage &image)
{
    auto texture = std::make_unique<TextureObject>();
    // A width of 300 gives 512; 3000 would give 4096 and is cut to 2048, where the picture is
    // shrunk to fit. A null image has width 0 and gives 1.
    texture->m_pixWidth = unsigned(std::min(nextPowerOfTwo(image.width()), kMaxPictureSide));
    texture->m_pixHeight = unsigned(std::min(nextPowerOfTwo(image.height()), kMaxPictureSide));
    // The load result is not passed on: the object is returned even if no texture could be made,
    // and isEnabled() tells the difference.
    texture->loadTextureWithImages({image});
    return texture;
}

std::unique_ptr<TextureObject> TextureObject::initWithImage(const QImage &image, unsigned qualityType)
{
    return initWithImages({image}, qualityType);
}

std::unique_ptr<TextureObject> TextureObject::initWithImages(const QList<QImage> &images, unsigned qualityType)
{
    auto texture = std::make_unique<TextureObject>();
    texture->m_pixWidth = texture->m_pixHeight = qualityType;
    texture->loadTextureWithImages(images);
    return texture;
}

std::unique_ptr<TextureObject> TextureObject::initWithQualityType(unsigned qualityType)
{
    auto texture = std::make_unique<TextureObject>();
    texture->m_pixWidth = texture->m_pixHeight = qualityType;
    if (!texture->allocate(texture->m_dataBuffer)) return nullptr;
    return texture;
}

std::unique_ptr<TextureObject> TextureObject::initWithData(const void *bytes, QSizeF size)
{
    // Written as negated comparisons so that a NaN side is refused too.
    if (!bytes || !(size.width() >= 1) || !(size.height() >= 1)) return nullptr;
    // Keeps the conversion to int in range, and stays within the largest power that nextPowerOfTwo
    // can return.
    if (size.width() > (1 << 30) || size.height() > (1 << 30)) return nullptr;
    auto texture = std::make_unique<TextureObject>();
    texture->m_pixWidth = unsigned(nextPowerOfTwo(int(size.width())));
    texture->m_pixHeight = unsigned(nextPowerOfTwo(int(size.height())));
    texture->loadTextureWithData(bytes, size);
    return texture;
}

bool TextureObject::allocate(std::unique_ptr<uchar[], void (*)(void *)> &buffer)
{
    // calloc: a cleared buffer without touching every page first.
    const size_t bytes = size_t(m_pixWidth) * size_t(m_pixHeight) * 4;
    // A zero side gives zero bytes and is treated as a failed allocation. The reset also releases
    // whatever the buffer held before.
    buffer.reset(bytes ? static_cast<uchar *>(std::calloc(bytes, 1)) : nullptr);
    if (!buffer) {
        STROKARA_LOG_ALLOCATION_FAILURE();
        return false;
    }
    return true;
}

bool TextureObject::loadTextureWithImages(const QList<QImage> &images)
{
    const uchar *buffer = createTextureDataWithImages(images);
    // A texture name from an earlier load is reused. If no buffer could be made the old texture
    // stays, and didInit then still reports true.
    if (buffer) m_textureID = buildTexture(buffer);
    // Only after the upload, because buffer may point into this memory.
    m_temporaryBuffer.reset();
    m_didInit = m_textureID != 0;
    return m_didInit;
}

bool TextureObject::loadTextureWithData(const void *bytes, QSizeF size)
{
    const uchar *buffer = createTextureDataWithImageData(bytes, size);
    if (buffer) m_textureID = buildTexture(buffer);
    m_temporaryBuffer.reset();
    m_didInit = m_textureID != 0;
    return m_didInit;
}

uchar *TextureObject::createTextureDataWithImages(const QList<QImage> &images)
{
    // A persistent buffer is cleared once, when allocated; a temporary one is new each time.
    uchar *buffer = m_dataBuffer.get();
    if (!buffer) {
        if (!allocate(m_temporaryBuffer)) return nullptr;
        buffer = m_temporaryBuffer.get();
    }
    // The canvas wraps the buffer without copying it, so painting lands directly in the memory to
    // be uploaded. The stride is exactly four bytes per pixel, as the upload expects.
    QImage canvas(buffer, int(m_pixWidth), int(m_pixHeight), qsizetype(m_pixWidth) * 4, kPixelFormat);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    m_vertiesCount = cellCountFor(images.size());
    // Cells per row and per column: 1, 2 or 4.
    const unsigned k = m_vertiesCount == 1 ? 1 : (m_vertiesCount == 4 ? 2 : 4);
    const unsigned cellWidth = m_pixWidth / k, cellHeight = m_pixHeight / k;
    const qsizetype count = std::min<qsizetype>(images.size(), kMaxCells);
    for (qsizetype i = 0; i < count; ++i) {
        const QImage &picture = images[i];
        // An empty picture leaves its cell blank but keeps its place, so later pictures retain
        // their indexes; its record is not updated.
        if (picture.isNull()) continue;
        const double x = double(cellWidth) * double(unsigned(i) % k);
        const double y = double(cellHeight) * double(unsigned(i) / k);
        // Pictures are shrunk to the cell but never enlarged, and each side on its own: 300 x 100
        // in a 128 x 128 cell becomes 128 x 100, so proportions can change.
        const double w = std::floor(std::min(double(cellWidth) / picture.width(), 1.0) * picture.width());
        const double h = std::floor(std::min(double(cellHeight) / picture.height(), 1.0) * picture.height());
        bindTextureData(painter, picture, QRectF(x, y, w, h), unsigned(i));
    }
    return buffer;
}

void TextureObject::bindTextureData(QPainter &painter, const QImage &image, QRectF rect, unsigned index)
{
    if (index >= kMaxCells) return;
    // The buffer's first row is texture row 0, the bottom: a cell counted
    // from the top sits at y' from the bottom, and the picture goes in
    // mirrored so that it stands upright in the texture.
    const double yPrime = double(m_pixHeight) - rect.y() - rect.height();
    painter.drawImage(QRectF(rect.x(), yPrime, rect.width(), rect.height()), image.mirrored(false, true));
    const float uL = float(rect.x() / m_pixWidth), uR = float((rect.x() + rect.width()) / m_pixWidth);
    const float vB = float(yPrime / m_pixHeight), vT = float((yPrime + rect.height()) / m_pixHeight);
    m_verties[index] = {uL, vB, uL, vT, uR, vT, uR, vB, uL, vB};
}

uchar *TextureObject::createTextureDataWithImageData(const void *bytes, QSizeF size)
{
    if (!bytes) return nullptr;
    uchar *buffer = m_dataBuffer.get();
    if (!buffer) {
        if (!allocate(m_temporaryBuffer)) return nullptr;
        buffer = m_temporaryBuffer.get();
    }
    const unsigned w = std::min(unsigned(std::max(0.0, size.width())), m_pixWidth);
    const unsigned h = std::min(unsigned(std::max(0.0, size.height())), m_pixHeight);
    const auto *source = static_cast<const uchar *>(bytes);
    // Rows are stepped by the full source width, even where fewer pixels per row are copied
    // because the texture is narrower.
    const size_t sourceStride = size_t(unsigned(std::max(0.0, size.width()))) * 4;
    // Reverses the row order: source row h - 1 goes to buffer row 0, the bottom of the texture.
    for (unsigned k = 0; k < h; ++k)
        std::memcpy(buffer + size_t(k) * m_pixWidth * 4, source + size_t(h - 1 - k) * sourceStride, size_t(w) * 4);
    m_vertiesCount = 1;
    // Limits the coordinates to the filled corner: 100 x 50 pixels in a 128 x 64 texture give uR =
    // vT = 0.78125, which leaves the padding out.
    const float uR = float(w) / float(m_pixWidth), vT = float(h) / float(m_pixHeight);
    m_verties[0] = {0, 0, 0, vT, uR, vT, uR, 0, 0, 0};
    return buffer;
}

GLuint TextureObject::buildTexture(const uchar *buffer) { return bindTexture(buffer, m_textureID); }

GLuint TextureObject::bindTexture(const uchar *buffer, GLuint textureID)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // Without a context the name comes back unchanged; for a first load that is 0, so the load
    // reports failure.
    if (!gl) return textureID;
    if (textureID == 0) gl->glGenTextures(1, &textureID);
    gl->glBindTexture(GL_TEXTURE_2D, textureID);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed; setting this explicitly makes the upload independent of any
    // alignment set earlier in the context.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_pixWidth), GLsizei(m_pixHeight), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, buffer);
    // Must follow the upload of level 0. The minifying filter reads mipmaps, and without them the
    // texture would be incomplete and could not be sampled properly.
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    STROKARA_LOG_GL_ERRORS();
    return textureID;
}

bool TextureObject::useAtPosition(GLenum unit)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!isEnabled() || !gl) return false;
    // The unit stays active afterwards, so later texture calls in this context act on it.
    gl->glActiveTexture(unit);
    gl->glBindTexture(GL_TEXTURE_2D, m_textureID);
    return true;
}

const TextureObject::Record &TextureObject::vertiesOfTextureIndex(unsigned index) const
{
    return index < m_vertiesCount ? m_verties[index] : m_verties[0];
}

void TextureObject::destoryTexture()
{
    if (m_textureID) {
        if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glDeleteTextures(1, &m_textureID);
        // Zeroing the name makes a second call, such as the one from the destructor, harmless.
        m_textureID = 0;
    }
    m_temporaryBuffer.reset();
    m_dataBuffer.reset();
}

} // namespace strokara
