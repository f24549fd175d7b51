#pragma once
// One texture of a canvas's OpenGL context made from pictures or raw pixels:
// a single picture, or an atlas of up to 16 pictures in a grid of 1, 4 or 16
// cells, each with its texture-coordinate record so a renderer can stamp one
// sub-picture per dab. Pixels are RGBA, premultiplied, stored upright (a
// picture's top edge has the larger v).
//
// Main thread only; the context must be current when a texture is built,
// used or destroyed (the destructor destroys it).

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <array>
#include <memory>

class QPainter;

namespace strokara {

class TextureObject {
public:
    static constexpr unsigned kMaxCells = 16;
    static constexpr int kMaxPictureSide = 2048;
    // Five (u, v) pairs: (uL, vB), (uL, vT), (uR, vT), (uR, vB), (uL, vB).
    using Record = std::array<float, 10>;

    TextureObject();
    ~TextureObject();
    TextureObject(const TextureObject &) = delete;
    TextureObject &operator=(const TextureObject &) = delete;

    // One picture, each side the next power of two of the picture's, at most 2048.
    static std::unique_ptr<TextureObject> initWithImage(const QImage &image);
    // A square texture of the given side holding the picture(s) (at most 16 used).
    static std::unique_ptr<TextureObject> initWithImage(const QImage &image, unsigned qualityType);
    static std::unique_ptr<TextureObject> initWithImages(const QList<QImage> &images, unsigned qualityType);
    // A square texture with a persistent pixel buffer and no texture yet;
    // nullptr when the buffer cannot be allocated.
    static std::unique_ptr<TextureObject> initWithQualityType(unsigned qualityType);
    // Raw RGBA pixels, rows top first, each side rounded up to a power of two;
    // nullptr for null bytes or a side below one pixel.
    static std::unique_ptr<TextureObject> initWithData(const void *bytes, QSizeF size);

    bool loadTextureWithImages(const QList<QImage> &images);
    bool loadTextureWithData(const void *bytes, QSizeF size);

    // Draws the atlas into the persistent buffer, else into a temporary one
    // (kept until the next call); nullptr when none can be allocated.
    uchar *createTextureDataWithImages(const QList<QImage> &images);
    // Copies w x h pixels to the buffer's bottom-left corner, upright.
    uchar *createTextureDataWithImageData(const void *bytes, QSizeF size);
    // Draws one picture into its cell rect (top-left based) and records its coordinates.
    void bindTextureData(QPainter &painter, const QImage &image, QRectF rect, unsigned index);

    GLuint buildTexture(const uchar *buffer);
    GLuint bindTexture(const uchar *buffer, GLuint textureID);

    bool isEnabled() const { return m_textureID != 0; }
    bool use() { return useAtPosition(GL_TEXTURE0); }
    bool useAtPosition(GLenum unit);

    // The record of the index, or of index 0 when the index is not below vertiesCount.
    const Record &vertiesOfTextureIndex(unsigned index) const;
    const Record &verties() const { return m_verties[0]; }

    QSize pixSize() const { return QSize(int(m_pixWidth), int(m_pixHeight)); }
    unsigned qualityType() const { return std::max(m_pixWidth, m_pixHeight); }
    GLuint textureID() const { return m_textureID; }
    unsigned vertiesCount() const { return m_vertiesCount; }
    bool didInit() const { return m_didInit; }
    void setDidInit(bool didInit) { m_didInit = didInit; }

    // Deletes the texture and frees the buffers.
    void destoryTexture();

private:
    bool allocate(std::unique_ptr<uchar[], void (*)(void *)> &buffer);

    std::unique_ptr<uchar[], void (*)(void *)> m_dataBuffer;
    std::unique_ptr<uchar[], void (*)(void *)> m_temporaryBuffer;
    GLuint m_textureID = 0;
    std::array<Record, kMaxCells> m_verties{};
    unsigned m_vertiesCount = 1;
    unsigned m_pixWidth = 0;
    unsigned m_pixHeight = 0;
    bool m_didInit = false;
};

} // namespace strokara
