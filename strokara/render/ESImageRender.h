#pragma once
// Composites a stroke into the display buffer: reads the background texture
// (the picture before the stroke) and the line layer (optionally masked by
// the sub-line layer), blends them with the brush's blend mode in the
// fragment program and writes the result, one quad per call, replacing the
// display pixels (the caller sets the factors ONE, ZERO, ONE, ZERO). With
// useLargeTexture the stroke input is a whole picture set as the tip texture.
//
// Blend types: 1 normal, 2 replace, 3 as normal, 4 behind, 5 erase,
// 6 tarnish, 7 brightness, 8 multiply, 9 reset; any other non-zero number
// selects the normal program. Colours are premultiplied throughout.
//
// Main thread, with the canvas's context current and the display buffer bound.

#include "strokara/render/ESBaseRender.h"

namespace strokara {

class ESImageRender : public ESBaseRender {
public:
    // The vertex program and the normal fragment program; roundness 1,
    // radian 0, opacity 1, blend type 1.
    ESImageRender();
    explicit ESImageRender(QSizeF bufferSize);
    ~ESImageRender() override;

    // Uses the program of the type; records the type only when it builds. 0 is ignored.
    void setBlendType(int blendType);
    int blendType() const { return m_blendType; }

    static QString vertexShaderStringForBlendType(int blendType);
    // The type's fragment program text, "_Bool" spelled "bool".
    static QString fragmentShaderStringForBlendType(int blendType);
    // 1-9 for the texts of the list normal, replace, "--", behind, erase,
    // tarnish, brightness, multiply, reset; 0 for any other text.
    static int blendTypeOfFragmentShaderString(const QString &fragmentShaderString);

    static QString imageRenderVertexShaderString();
    static QString normalFSHString();
    static QString replaceFSHString();
    static QString behindFSHString();
    static QString eraseFSHString();
    static QString tarnishFSHString();
    static QString brightnessFSHString();
    static QString multiplyFSHString();
    static QString resetFSHString();

    QString defaultVertexShaderString() const override { return vertexShaderStringForBlendType(1); }
    QString defaultFragmentShaderString() const override { return fragmentShaderStringForBlendType(1); }
    void bindAttributeForProgram(ESProgram &program) override;
    // Afterwards selects blend type 1 when the removed pair was the current one.
    void removeProgramWithVertexShaderString(const QString &vertexShaderString,
                                             const QString &fragmentShaderString) override;

    // The layer textures (owned by the context); name 0 is ignored.
    void setLineTextureID(GLuint texture, GLenum unit);
    void setSubLineTextureID(GLuint texture, GLenum unit);
    bool useLineTexture();
    bool useSubLineTexture();
    bool useBGTexture();

    // Copies a canvas rectangle of the bound framebuffer into the background
    // texture (created at the power-of-two size of the buffer on first use).
    void updateBGTextureAtOrigin(QPointF origin, QSizeF size, GLenum unit);
    void updateBGTextureAtPos(GLenum unit);

    // One quad per dab: centred on the dab, width = its radius, height =
    // radius x roundness. Returns the canvas rectangle covered.
    QRectF drawPoints(const LPPoint *points, unsigned count) override;

    bool flipX() const { return m_flipX; }
    void setFlipX(bool flip) { m_flipX = flip; }
    bool flipY() const { return m_flipY; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool useLargeTexture() const { return m_useLargeTexture; }
    void setUseLargeTexture(bool use) { m_useLargeTexture = use; }
    bool repeatedlyRenderEnabled() const { return m_repeatedlyRenderEnabled; }
    void setRepeatedlyRenderEnabled(bool enabled) { m_repeatedlyRenderEnabled = enabled; }
    float radian() const { return m_radian; }
    void setRadian(float radian) { m_radian = radian; }
    double roundness() const { return m_roundness; }
    void setRoundness(double roundness) { m_roundness = roundness; }
    GLuint bgTextureIndex() const { return m_bgTextureIndex; }
    GLenum bgTexturePosition() const { return m_bgTexturePosition; }
    QSizeF bgTextureSize() const { return m_bgTextureSize; }
    GLuint lineTextureIndex() const { return m_lineTextureIndex; }
    GLenum lineTexturePosition() const { return m_lineTexturePosition; }
    QSizeF lineTextureSize() const { return m_lineTextureSize; }
    void setLineTextureSize(QSizeF size) { m_lineTextureSize = size; }
    GLuint subLineTextureIndex() const { return m_subLineTextureIndex; }
    GLenum subLineTexturePosition() const { return m_subLineTexturePosition; }
    QSizeF subLineTextureSize() const { return m_subLineTextureSize; }
    void setSubLineTextureSize(QSizeF size) { m_subLineTextureSize = size; }

private:
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_useLargeTexture = false;
    bool m_repeatedlyRenderEnabled = false;
    int m_blendType = 1;
    float m_radian = 0.0f;
    GLuint m_bgTextureIndex = 0;
    GLenum m_bgTexturePosition = GL_TEXTURE3;
    GLuint m_lineTextureIndex = 0;
    GLenum m_lineTexturePosition = GL_TEXTURE4;
    GLuint m_subLineTextureIndex = 0;
    GLenum m_subLineTexturePosition = GL_TEXTURE5;
    double m_roundness = 1.0;
    QSizeF m_bgTextureSize;
    QSizeF m_lineTextureSize;
    QSizeF m_subLineTextureSize;
};

} // namespace strokara
