#pragma once
// The base of the canvas renderers: the state they share (layer buffer size,
// brush colour, opacity, flow, the brush-tip texture and its unit, scissor
// flag, line-process type), a cache of linked programs keyed by their two
// shader texts, shader loading from the resources, and the simplest dab
// drawing: one screen-aligned square per dab in one colour.
//
// Created, used and destroyed on the main thread with the canvas's OpenGL
// context current (programs and textures are deleted in the destructor).

#include "strokara/gl/ESProgram.h"
#include "strokara/gl/TextureObject.h"
#include "strokara/render/DynamicVertexBuffer.h"
#include "strokara/render/ESProgromObject.h"
#include "strokara/stroke/LPTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <vector>

namespace strokara {

class ESBaseRender {
public:
    // init: opacity and flow 1, an empty cache, no program.
    ESBaseRender();
    // initWithBufferSize:
    explicit ESBaseRender(QSizeF bufferSize);
    virtual ~ESBaseRender();
    ESBaseRender(const ESBaseRender &) = delete;
    ESBaseRender &operator=(const ESBaseRender &) = delete;

    // A renderer using the given program; nullptr when it does not build.
    static std::unique_ptr<ESBaseRender> initWithVertexShaderFromString(const QString &vertexShaderString,
                                                                        const QString &fragmentShaderString);

    // Uses the pair, a null text standing for the renderer's default; false
    // when the program does not build (the previous one stays current).
    virtual bool setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString);
    static QString baseRenderVertexShaderString();
    static QString baseRenderFrangmentShaderString();
    // The renderer's defaults (subclasses substitute their own).
    virtual QString defaultVertexShaderString() const { return baseRenderVertexShaderString(); }
    virtual QString defaultFragmentShaderString() const { return baseRenderFrangmentShaderString(); }
    // Declares the attribute names of a new program.
    virtual void bindAttributeForProgram(ESProgram &program);

    // The program cache.
    ESProgromObject *programObjectWithVertexShaderString(const QString &vertexShaderString,
                                                         const QString &fragmentShaderString) const;
    bool isExistWithVertexShaderString(const QString &vertexShaderString,
                                       const QString &fragmentShaderString) const;
    bool addProgramWithVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString);
    bool useProgramWithVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString);
    virtual void removeProgramWithVertexShaderString(const QString &vertexShaderString,
                                                     const QString &fragmentShaderString);
    const std::vector<std::unique_ptr<ESProgromObject>> &programObjects() const { return m_programObjects; }
    void setProgramObjects(std::vector<std::unique_ptr<ESProgromObject>> objects);

    // Shader texts: a file read as ASCII; a resource by name ("Shaders.bundle/x.vsh").
    static QString stringWithPath(const QString &path);
    static QString stringWithFileName(const QString &name);
    static QByteArray sourceWithString(const QString &string);
    static QByteArray sourceWithPath(const QString &path) { return sourceWithString(stringWithPath(path)); }
    static QByteArray sourceWithFileName(const QString &name) { return sourceWithString(stringWithFileName(name)); }

    ESProgram *program() const { return m_program.get(); }
    const QString &vertexShaderString() const { return m_vertexShaderString; }
    void setVertexShaderString(const QString &text) { m_vertexShaderString = text; }
    const QString &fragmentShaderString() const { return m_fragmentShaderString; }
    void setFragmentShaderString(const QString &text) { m_fragmentShaderString = text; }

    // The brush colour: red, green and blue of the colour; all 0 for an
    // invalid colour. Alpha is not used.
    void setRenderColor(const QColor &color);
    const QColor &renderColor() const { return m_renderColor; }
    float red() const { return m_red; }
    float green() const { return m_green; }
    float blue() const { return m_blue; }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    float flow() const { return m_flow; }
    void setFlow(float flow) { m_flow = flow; }
    QSizeF bufferSize() const { return m_bufferSize; }
    void setBufferSize(QSizeF size) { m_bufferSize = size; }
    unsigned numberOfTexture() const { return m_numberOfTexture; }
    void setNumberOfTexture(unsigned count) { m_numberOfTexture = count; }
    int lineProcessType() const { return m_lineProcessType; }
    void setLineProcessType(int type) { m_lineProcessType = type; }
    bool needScissor() const { return m_needScissor; }
    void setNeedScissor(bool need) { m_needScissor = need; }

    // The brush tip: one picture, up to 16 pictures as an atlas, or raw RGBA
    // pixels (rows top first), built on the given texture unit.
    void setTextureImage(const QImage &image, GLenum unit = GL_TEXTURE0);
    void setTextureImages(const QList<QImage> &images, GLenum unit = GL_TEXTURE0);
    void setTextureData(const void *bytes, QSizeF size, GLenum unit = GL_TEXTURE0);
    TextureObject *texture() const { return m_texture.get(); }
    GLenum textureUnit() const { return m_textureUnit; }

    // Copies part of the bound framebuffer (GL coordinates) into *texture,
    // creating it at the power-of-two size of the buffer when it is 0.
    void updateTextureAtOrigin(QPointF origin, QSizeF size, GLuint *texture, GLenum unit);

    void clear() { clearWithRed(0, 0, 0, 0); }
    void clearWithRed(float red, float green, float blue, float alpha);

    // Draws one square of side `radius` per dab, centred on its position, in
    // (red, green, blue, flow); returns the rectangle touched in buffer pixels.
    virtual QRectF drawPoints(const LPPoint *points, unsigned count);

protected:
    std::shared_ptr<ESProgram> m_program;
    std::vector<std::unique_ptr<ESProgromObject>> m_programObjects;
    QString m_vertexShaderString;
    QString m_fragmentShaderString;
    QColor m_renderColor;
    float m_red = 0.0f;
    float m_green = 0.0f;
    float m_blue = 0.0f;
    float m_opacity = 1.0f;
    float m_flow = 1.0f;
    std::unique_ptr<TextureObject> m_texture;
    GLenum m_textureUnit = GL_TEXTURE0;
    unsigned m_numberOfTexture = 0;
    QSizeF m_bufferSize;
    int m_lineProcessType = 0;
    bool m_needScissor = false;
    // The vertices of each draw, written in place.
    DynamicVertexBuffer m_vertexBuffer;
};

} // namespace strokara
