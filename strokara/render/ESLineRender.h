#pragma once
// Lays the dabs of one input event into the bound layer (line or sub line):
// each dab becomes one or more copies, each a textured square with its own
// centre, size, angle, flip, colour, flow and roundness, varied by the brush
// dynamics through pressure, tilt, speed and chance. Returns the rectangle
// touched so the canvas composites only that part.
//
// The caller binds the layer's framebuffer, sets blend model 1, calls
// drawPoints and finishes the pass; resetLineProporty opens each stroke.
// The stroke direction (currentRadian) lives in the current brush dynamics
// state, so the renderers of one canvas share it and no other canvas sees
// it; all painting runs on the main thread with the canvas's context
// current.

#include "strokara/render/ESBaseRender.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <memory>
#include <vector>

namespace strokara {

class ESLineRender : public ESBaseRender {
public:
    // The Line_Mac program (left without one when it does not build); roundness and maskScale 1.
    ESLineRender();
    explicit ESLineRender(QSizeF bufferSize);
    ~ESLineRender() override;

    static QString lineRenderNormalVertexShaderString();
    static QString lineRenderNormalFrangmentShaderString();
    QString defaultVertexShaderString() const override { return lineRenderNormalVertexShaderString(); }
    QString defaultFragmentShaderString() const override { return lineRenderNormalFrangmentShaderString(); }
    bool setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString) override;
    using ESBaseRender::setVertexShaderString;
    void bindAttributeForProgram(ESProgram &program) override;

    // Opens a stroke: dab counter 0, no previous position, a new start angle.
    void resetLineProporty();
    virtual bool needMoveRadianSupport() const;
    static float radianWithPosition(LPPosition from, LPPosition to);
    // The fragment text with the mask and colour jitter compiled in.
    static QString fragmentShaderWithEffects(const QString &fragmentShaderString);
    // The direction of the stroke being laid, shared by the dab renderers
    // of the canvas whose brush dynamics state is current.
    static float currentRadian();
    static void setCurrentRadian(float radian);

    QRectF drawPoints(const LPPoint *points, unsigned count) override;

    // Brush settings. Setters that feed a derived flag recompute it.
    float radius() const { return m_radius; }
    void setRadius(float value) { m_radius = value; }
    float minRadius() const { return m_minRadius; }
    void setMinRadius(float value) { m_minRadius = value; }
    float radiusTingle() const { return m_radiusTingle; }
    void setRadiusTingle(float value);
    float distribution() const { return m_distribution; }
    void setDistribution(float value);
    bool disTwoAxes() const { return m_disTwoAxes; }
    void setDisTwoAxes(bool value) { m_disTwoAxes = value; }
    LPControlParams distributionControl() const { return m_distributionControl; }
    void setDistributionControl(LPControlParams value);
    unsigned distributionCount() const { return m_distributionCount; }
    void setDistributionCount(unsigned value) { m_distributionCount = value; }
    float distributionCountTingle() const { return m_distributionCountTingle; }
    void setDistributionCountTingle(float value) { m_distributionCountTingle = value; }
    LPControlParams distributionCountControl() const { return m_distributionCountControl; }
    void setDistributionCountControl(LPControlParams value);
    float radian() const { return m_radian; }
    void setRadian(float value);
    bool startRadianEnable() const { return m_startRadianEnable; }
    void setStartRadianEnable(bool value) { m_startRadianEnable = value; }
    bool moveRadianEnable() const { return m_moveRadianEnable; }
    void setMoveRadianEnable(bool value);
    float radianTingle() const { return m_radianTingle; }
    void setRadianTingle(float value);
    LPControlParams radianControl() const { return m_radianControl; }
    void setRadianControl(LPControlParams value);
    bool flipX() const { return m_flipX; }
    void setFlipX(bool value) { m_flipX = value; }
    bool flipY() const { return m_flipY; }
    void setFlipY(bool value) { m_flipY = value; }
    bool flipXTingle() const { return m_flipXTingle; }
    void setFlipXTingle(bool value) { m_flipXTingle = value; }
    bool flipYTingle() const { return m_flipYTingle; }
    void setFlipYTingle(bool value) { m_flipYTingle = value; }
    float roundness() const { return m_roundness; }
    void setRoundness(float value) { m_roundness = value; }
    float roundnessTingle() const { return m_roundnessTingle; }
    void setRoundnessTingle(float value);
    float minRoundness() const { return m_minRoundness; }
    void setMinRoundness(float value) { m_minRoundness = value; }
    LPControlParams roundnessControl() const { return m_roundnessControl; }
    void setRoundnessControl(LPControlParams value);
    float minFlow() const { return m_minFlow; }
    void setMinFlow(float value) { m_minFlow = value; }
    float maxFlow() const { return m_maxFlow; }
    void setMaxFlow(float value) { m_maxFlow = value; }
    float flowTingle() const { return m_flowTingle; }
    void setFlowTingle(float value);
    LPControlParams flowControl() const { return m_flowControl; }
    void setFlowControl(LPControlParams value);
    float decay() const { return m_decay; }
    void setDecay(float value);
    bool textureTingleEnabled() const { return m_textureTingleEnabled; }
    void setTextureTingleEnabled(bool value) { m_textureTingleEnabled = value; }
    LPControlParams textureControl() const { return m_textureControl; }
    void setTextureControl(LPControlParams value) { m_textureControl = value; }
    bool colorFul() const { return m_colorFul; }
    void setColorFul(bool value);
    const QColor &backRenderColor() const { return m_backRenderColor; }
    void setBackRenderColor(const QColor &color);
    float colorTingle() const { return m_colorTingle; }
    void setColorTingle(float value);
    LPControlParams colorControl() const { return m_colorControl; }
    void setColorControl(LPControlParams value);
    float hueTingle() const { return m_hueTingle; }
    void setHueTingle(float value);
    float saturationTingle() const { return m_saturationTingle; }
    void setSaturationTingle(float value);
    float brightnessTingle() const { return m_brightnessTingle; }
    void setBrightnessTingle(float value);
    bool needMaskTexture() const { return m_needMaskTexture; }
    void setNeedMaskTexture(bool value) { m_needMaskTexture = value; }
    float maskScale() const { return m_maskScale; }
    void setMaskScale(float value) { m_maskScale = value; }
    const QImage &maskImage() const { return m_maskImage; }
    // Builds the mask texture on GL_TEXTURE7; a null picture keeps the old texture.
    void setMaskImage(const QImage &image);
    TextureObject *maskTexture() const { return m_maskTexture.get(); }
    GLenum maskTexturePositon() const { return m_maskTexturePositon; }
    bool isDebug() const { return m_isDebug; }
    void setIsDebug(bool value) { m_isDebug = value; }
    // Tip pictures; also decides whether several tips are in use.
    void setTextureImages(const QList<QImage> &images, GLenum unit = GL_TEXTURE0);

    // Derived flags.
    void updateColorTempVariable();
    void updateTransmissionTempVariable();
    void updateTextureTempVariable();
    void updateRadianTempVariable();
    void updateRoundnessTempVariable();
    void updateDistributionTempVariable();

    unsigned pointIndex() const { return m_pointIndex; }
    LPPosition lastPosition() const { return m_lastPosition; }
    float startRadian() const { return m_startRadian; }

protected:
    // For subclasses that load their own programs: the settings only.
    struct WithoutProgram {};
    explicit ESLineRender(WithoutProgram);

    float backRed() const { return m_backRed; }
    float backGreen() const { return m_backGreen; }
    float backBlue() const { return m_backBlue; }

    float m_radius = 0.0f;
    float m_minRadius = 0.0f;
    float m_radiusTingle = 0.0f;
    float m_distribution = 0.0f;
    bool m_disTwoAxes = false;
    LPControlParams m_distributionControl{};
    unsigned m_distributionCount = 0;
    float m_distributionCountTingle = 0.0f;
    LPControlParams m_distributionCountControl{};
    float m_radian = 0.0f;
    bool m_startRadianEnable = false;
    bool m_moveRadianEnable = false;
    float m_radianTingle = 0.0f;
    LPControlParams m_radianControl{};
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_flipXTingle = false;
    bool m_flipYTingle = false;
    float m_roundness = 1.0f;
    float m_roundnessTingle = 0.0f;
    float m_minRoundness = 0.0f;
    LPControlParams m_roundnessControl{};
    float m_minFlow = 0.0f;
    float m_maxFlow = 0.0f;
    float m_flowTingle = 0.0f;
    LPControlParams m_flowControl{};
    float m_decay = 0.0f;
    bool m_textureTingleEnabled = false;
    LPControlParams m_textureControl{};
    bool m_colorFul = false;
    QColor m_backRenderColor;
    float m_backRed = 0.0f;
    float m_backGreen = 0.0f;
    float m_backBlue = 0.0f;
    float m_colorTingle = 0.0f;
    LPControlParams m_colorControl{};
    float m_hueTingle = 0.0f;
    float m_saturationTingle = 0.0f;
    float m_brightnessTingle = 0.0f;
    bool m_needMaskTexture = false;
    float m_maskScale = 1.0f;
    QImage m_maskImage;
    std::unique_ptr<TextureObject> m_maskTexture;
    GLenum m_maskTexturePositon = GL_TEXTURE7;
    bool m_isDebug = false;

    bool t_colorTingle = false;
    bool t_hsvTingle = false;
    bool t_colorTendecy = false;
    bool t_needFlowTingle = false;
    bool t_transmissionTendecy = false;
    bool t_mulTextures = false;
    bool t_needRadianTingle = false;
    bool t_needSizeTingle = false;
    bool t_needRoundnessTingle = false;
    bool t_distributionEnabled = false;

    std::vector<float> m_batchVertices;
    unsigned m_pointIndex = 0;
    LPPosition m_lastPosition{0, 0};
    float m_startRadian = 0.0f;
};

} // namespace strokara
