#pragma once
// The smudge brush: drags the paint already in the smudge layer along the
// stroke. Each dab picks up the layer's colours under the previous dab,
// mixes them with the brush colour by wetness, paint load and mix quantity,
// and stamps the result through the tip at its own place (render type 0,
// the smudge pass). Render type 1, the show pass, copies a texture through
// a quad into the bound framebuffer, texel onto the pixel it came from.
//
// The smudge pass never samples the texture it draws into: the pick-up
// region is copied into a scratch texture before each copy is drawn.
//
// Main thread, with the canvas's context current and the target bound.

#include "strokara/render/ESLineRender.h"

#include <functional>

namespace strokara {

class ESSmudgeRender : public ESLineRender {
public:
    // Binds the source texture on the given unit and returns its size in pixels.
    using TextureBindBlock = std::function<QSizeF(GLenum unit)>;

    ESSmudgeRender();
    explicit ESSmudgeRender(QSizeF bufferSize);
    ~ESSmudgeRender() override;

    static QString smudgeRenderSmudgeVertexShaderString();
    static QString smudgeRenderSmudgeFrangmentShaderString();
    static QString smudgeRenderShowVertexShaderString();
    static QString smudgeRenderShowFrangmentShaderString();
    QString defaultVertexShaderString() const override { return smudgeRenderSmudgeVertexShaderString(); }
    QString defaultFragmentShaderString() const override { return smudgeRenderSmudgeFrangmentShaderString(); }
    bool setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString) override;
    using ESBaseRender::setVertexShaderString;
    void bindAttributeForProgram(ESProgram &program) override;
    ESProgram *showProgram() const { return m_showProgram.get(); }

    void setSmudgeTextureID(GLuint texture, GLenum unit);
    bool useSmudgeTexture();

    // The mix quantity at a dab (counted from 1): ramps from 0 to mixQuantity
    // over smudgeControlValue dabs.
    double mixQuantityAtPointIndex(unsigned index) const;

    QRectF drawPoints(const LPPoint *points, unsigned count) override;
    QRectF drawPoints(const LPPoint *points, unsigned count, int renderType);
    QRectF drawPoints(const LPPoint *points, unsigned count, int renderType, const TextureBindBlock &bind);

    bool smudgeControl() const { return m_smudgeControl; }
    void setSmudgeControl(bool value) { m_smudgeControl = value; }
    float smudgeControlValue() const { return m_smudgeControlValue; }
    void setSmudgeControlValue(float value) { m_smudgeControlValue = std::max(1.0f, value); }
    float moistQuantity() const { return m_moistQuantity; }
    void setMoistQuantity(float value) { m_moistQuantity = value; }
    float loadQuantity() const { return m_loadQuantity; }
    void setLoadQuantity(float value) { m_loadQuantity = value; }
    float mixQuantity() const { return m_mixQuantity; }
    void setMixQuantity(float value) { m_mixQuantity = value; }
    float textureSize_2() const { return m_textureSize_2; }
    void setTextureSize_2(float value) { m_textureSize_2 = value; }
    LPPosition texturePosition() const { return m_texturePosition; }
    void setTexturePosition(LPPosition value) { m_texturePosition = value; }

private:
    QRectF drawSmudge(const LPPoint *points, unsigned count, const TextureBindBlock &bind);
    QRectF drawShow(const LPPoint *points, unsigned count, const TextureBindBlock &bind);
    // Copies the GL-pixel box of the bound framebuffer into the scratch texture
    // (made at `size`) and binds it on the smudge unit.
    void bindPickUpCopy(QRect box, QSize size);

    std::unique_ptr<ESProgram> m_showProgram;
    GLuint m_smudgeTex = 0;
    GLenum m_smudgePos = GL_TEXTURE7;
    bool m_smudgeControl = false;
    float m_smudgeControlValue = 1.0f;
    float m_moistQuantity = 0.0f;
    float m_loadQuantity = 0.0f;
    float m_mixQuantity = 0.0f;
    float m_textureSize_2 = 0.0f;
    LPPosition m_texturePosition{0, 0};
    GLuint m_scratchTexture = 0;
    QSize m_scratchSize;
};

} // namespace strokara
