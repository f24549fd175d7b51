// The canvas view's brush properties: each setter clamps, stores and hands
// the value to the parameter blocks, renderers and tip generator.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/canvas/CanvasPaintState.h"
#include "strokara/gl/ESContext.h"
#include "strokara/gl/TexturesTool.h"
#include "strokara/render/ESImageRender.h"
#include "strokara/render/ESLineRender.h"
#include "strokara/render/ESSmudgeRender.h"
#include "strokara/stroke/LineProcess.h"

#include <algorithm>

namespace strokara {

namespace {
// A floor without a ceiling: with a floor of 0.01, 0.005 becomes 0.01 while 50 stays 50.
float atLeast(float value, float low) { return std::max(value, low); }
// Clamps to 0 to 1 with both ends included, so 1.4 becomes 1 and -0.2 becomes 0. The setters that
// use it pass on the stored member instead of their argument, which keeps the view and its
// receivers on the same number.
float unit(float value) { return std::clamp(value, 0.0f, 1.0f); }
} // namespace

// Hands a call to the line and smudge renderers (L, M).
#define STROKARA_LM(call)                                                                                              \
    do {                                                                                                               \
        if (m_extenRender) m_extenRender->call;                                                                        \
        if (m_smudgeRender) m_smudgeRender->call;                                                                      \
    } while (0)

// ---- Basic

void OVDrawView::setBrushType(int32_t value)
{
    m_brushType = value;
    // Goes through the flag's own setter so that the image renderer is told as well. It follows
    // the store above, so the answer can reflect the new type.
    setRepeatedlyRenderEnabled(needRepeatedlyRender());
    // Type 3 refreshes the smudge background at once when it is chosen; debug mode skips that.
    if (value == 3 && !m_isDebug) updateSmudgeBGTexture();
}

void OVDrawView::setBlendType(int32_t value)
{
    m_blendType = value;
    // Makes this view's GL context current and binds the Display target before the renderer is
    // called, so that any GL work it does for the new type lands in the right context.
    if (m_context) m_context->beginRenderForType(ESContext::Display);
    if (m_esRender) m_esRender->setBlendType(value);
}

// Selects a blend type by its shader text. The text is only looked up here: what takes effect is
// the type number found for it, passed on through setBlendType().
void OVDrawView::setBlendFragmentShaderString(const QString &value)
{
    QString text = value;
    // _Bool is the C keyword and GLSL knows only bool. The replacement comes before the lookup so
    // that both spellings lead to the same type.
    text.replace(QStringLiteral("_Bool"), QStringLiteral("bool"));
    const int type = ESImageRender::blendTypeOfFragmentShaderString(text);
    // A lookup result of 0 is replaced by 1, so setBlendType() never receives 0 from here.
    setBlendType(type != 0 ? type : 1);
    // Read back after setBlendType(), so the stored text is what the renderer reports for the type
    // just set and can differ from the argument. Without a renderer the argument is kept, with its
    // keyword replaced.
    m_blendFragmentShaderString = m_esRender ? m_esRender->fragmentShaderString() : text;
}

// The colour reaches all four renderers, sub line and image included, whereas the back colour goes
// to the line and smudge renderers only. A null renderer is skipped, and the member takes the
// value regardless.
void OVDrawView::setRenderColor(const QColor &value)
{
    m_renderColor = value;
    STROKARA_LM(setRenderColor(value));
    if (m_subRender) m_subRender->setRenderColor(value);
    if (m_esRender) m_esRender->setRenderColor(value);
}

void OVDrawView::setBackRenderColor(const QColor &value)
{
    m_backRenderColor = value;
    STROKARA_LM(setBackRenderColor(value));
}

void OVDrawView::setOpacity(float value)
{
    m_opacity = unit(value);
    if (m_esRender) m_esRender->setOpacity(m_opacity);
    STROKARA_LM(setOpacity(m_opacity));
}

void OVDrawView::setFlow(float value)
{
    m_flow = unit(value);
    if (m_esRender) m_esRender->setFlow(m_flow);
    STROKARA_LM(setFlow(m_flow));
}

// Changes the main radius and everything derived from it. The clamped value is stored first
// because both the sub line radius and the generated tip are computed from m_radius.
void OVDrawView::setRadius(float value)
{
    // Stays alive until the method returns, so the block selection and the writes that depend on
    // it run under one scope.
    const CanvasPaintState::Scope paintScope(*m_paintState);
    // A request for 1 is raised to 2 and one for 5000 is cut to 1280.
    m_radius = std::clamp(value, 2.0f, 1280.0f);
    // The lpSetProperty calls name no block, so the matching select call has to come right before
    // them.
    selectLineBlock();
    lpSetPropertyf(1, m_radius);
    STROKARA_LM(setRadius(m_radius));
    // Selects the sub line block for relation types 1 and 2, so writes meant for the line block
    // belong above this call.
    deriveSubLineRadius();
    // Texture type 0 marks images handed in by the caller, which are kept as they are. A generated
    // tip is made for one radius and has to be made again.
    if (m_textureType != 0) regenerateTip();
}

void OVDrawView::setTrackNum(uint64_t value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_trackNum = value;
    selectLineBlock();
    // The member keeps all 64 bits but the block gets the low 32: 4294967297 is written as 1.
    lpSetPropertyi(17, int32_t(value));
    selectSubLineBlock();
    // The sub line block gets 0 whatever the argument is, so only the line block carries the
    // number.
    lpSetPropertyi(17, 0);
}

void OVDrawView::setLineProcessType(int32_t value)
{
    m_lineProcessType = value;
    if (m_esRender) m_esRender->setLineProcessType(value);
    STROKARA_LM(setLineProcessType(value));
}

void OVDrawView::setColorFul(bool value)
{
    m_colorFul = value;
    if (m_extenRender) m_extenRender->setColorFul(value);
    // The smudge renderer is told false for either argument; the switch affects the line renderer
    // alone.
    if (m_smudgeRender) m_smudgeRender->setColorFul(false);
}

// ---- Smudge

void OVDrawView::setMoistQuantity(float value)
{
    m_moistQuantity = unit(value);
    if (m_smudgeRender) m_smudgeRender->setMoistQuantity(m_moistQuantity);
}

void OVDrawView::setLoadQuantity(float value)
{
    m_loadQuantity = unit(value);
    if (m_smudgeRender) m_smudgeRender->setLoadQuantity(m_loadQuantity);
}

void OVDrawView::setMixQuantity(float value)
{
    m_mixQuantity = unit(value);
    if (m_smudgeRender) m_smudgeRender->setMixQuantity(m_mixQuantity);
}

void OVDrawView::setSmudgeControl(bool value)
{
    m_smudgeControl = value;
    if (m_smudgeRender) m_smudgeRender->setSmudgeControl(value);
}

void OVDrawView::setSmudgeControlValue(float value)
{
    // Raised to at least 1 and, unlike the three quantities above, without an upper limit.
    m_smudgeControlValue = atLeast(value, 1);
    if (m_smudgeRender) m_smudgeRender->setSmudgeControlValue(m_smudgeControlValue);
}

// ---- Tip

void OVDrawView::regenerateTip()
{
    // Without a tip generator the present images stay in use.
    if (!m_textureTool) return;
    // The cast drops the fraction, so radii of 20.2 and 20.9 both ask for a tip of size 20.
    applyTip(m_textureTool->textureImageWithSize(int(m_radius)));
}

// Installs a generated tip as a list of one image. It leaves m_textureType alone, unlike
// setTextureImages(), so the view still treats the tip as generated and makes it again on the next
// radius change.
void OVDrawView::applyTip(const QImage &tip)
{
    m_textureImages = {tip};
    if (m_context) m_context->beginRenderForType(ESContext::Display);
    // The line renderer takes the tip on unit 1 and the smudge renderer on unit 6, while the sub
    // line uses unit 2. Keep the units distinct, or one texture binding would replace another.
    if (m_extenRender) m_extenRender->setTextureImages(m_textureImages, GL_TEXTURE1);
    if (m_smudgeRender) m_smudgeRender->setTextureImages(m_textureImages, GL_TEXTURE6);
}

void OVDrawView::setTextureType(int32_t value)
{
    m_textureType = value;
    if (m_textureTool) m_textureTool->setTextureType(value);
    // Switching to type 0 makes no new tip: the images in use stay until setTextureImages() brings
    // others.
    if (value != 0) regenerateTip();
}

void OVDrawView::setHardness(float value)
{
    m_hardness = unit(value);
    if (m_textureTool) m_textureTool->setHardness(m_hardness);
    if (m_textureType != 0) regenerateTip();
}

void OVDrawView::setTextureControlValue(float value)
{
    m_textureControlValue = value;
    if (m_textureTool) m_textureTool->setTextureControlValue(value);
    // Only types 2 and 3 are generated again for this value; for the others it is stored and
    // handed on without a new tip.
    if (m_textureType == 2 || m_textureType == 3) regenerateTip();
}

void OVDrawView::setTextureImages(const QList<QImage> &value)
{
    // An empty list is ignored as a whole, so the tip type and the images in use stay as they
    // were.
    if (value.isEmpty()) return;
    // From here on the tip counts as supplied by the caller, so later radius or hardness changes
    // do not overwrite it with a generated one.
    m_textureType = 0;
    m_textureImages = value;
    if (m_context) m_context->beginRenderForType(ESContext::Display);
    if (m_extenRender) m_extenRender->setTextureImages(value, GL_TEXTURE1);
    if (m_smudgeRender) m_smudgeRender->setTextureImages(value, GL_TEXTURE6);
}

void OVDrawView::setFlipX(bool value)
{
    m_flipX = value;
    STROKARA_LM(setFlipX(value));
}

void OVDrawView::setFlipY(bool value)
{
    m_flipY = value;
    STROKARA_LM(setFlipY(value));
}

void OVDrawView::setNeedMaskTexture(bool value)
{
    m_needMaskTexture = value;
    if (m_extenRender) m_extenRender->setNeedMaskTexture(value);
}

void OVDrawView::setMaskScale(float value)
{
    m_maskScale = value;
    if (m_extenRender) m_extenRender->setMaskScale(value);
}

void OVDrawView::setMaskImage(const QImage &value)
{
    m_maskImage = value;
    // Binds the Line target, where the tip setters bind Display. Neither switches back, so code
    // that draws next has to choose its own target.
    if (m_context) m_context->beginRenderForType(ESContext::Line);
    if (m_extenRender) m_extenRender->setMaskImage(value);
}

// ---- Stroke engine

void OVDrawView::setPointsDistanceEnabled(bool value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_pointsDistanceEnabled = value;
    selectLineBlock();
    lpSetPropertyb(2, value);
}

void OVDrawView::setPointsDistance(float value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    // The floor keeps the distance above zero: a request of 0 or less is stored as 0.01.
    m_pointsDistance = atLeast(value, 0.01f);
    selectLineBlock();
    lpSetPropertyf(3, m_pointsDistance);
}

void OVDrawView::setSmoothEnabled(bool value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_smoothEnabled = value;
    // Brush type 2 is never smoothed: the blocks get false while m_smoothEnabled keeps the
    // request. The type is read at this moment, so set the brush type before this flag.
    const bool smooth = value && m_brushType != 2;
    selectSubLineBlock();
    lpSetPropertyb(11, smooth);
    selectLineBlock();
    lpSetPropertyb(11, smooth);
}

void OVDrawView::setSpeedSencitive(float value)
{
    m_speedSencitive = unit(value);
    setBothBlocks(13, m_speedSencitive);
}

void OVDrawView::setSensitivity(float value)
{
    m_sensitivity = value;
    setBothBlocks(14, value);
}

// Limited to 0 to 1, so not a length like m_radius with its 2 to 1280. The minimum goes to the
// parameter blocks and also to the line, smudge and sub line renderers, while the maximum goes to
// the blocks alone.
void OVDrawView::setMinRadius(float value)
{
    m_minRadius = unit(value);
    setBothBlocks(9, m_minRadius);
    STROKARA_LM(setMinRadius(m_minRadius));
    if (m_subRender) m_subRender->setMinRadius(m_minRadius);
}

void OVDrawView::setMaxRadius(float value)
{
    m_maxRadius = unit(value);
    setBothBlocks(10, m_maxRadius);
}

void OVDrawView::setStartRadius(float value)
{
    m_startRadius = unit(value);
    setBothBlocks(15, m_startRadius);
}

void OVDrawView::setEndRadius(float value)
{
    m_endRadius = unit(value);
    setBothBlocks(16, m_endRadius);
}

void OVDrawView::setStrokeControlValue(float value)
{
    m_strokeControlValue = value;
    setBothBlocks(18, value);
}

void OVDrawView::setRadiusTingle(float value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_radiusTingle = value;
    // Only the line block gets this value, so the sub line's parameters are unaffected.
    selectLineBlock();
    lpSetPropertyf(5, value);
    STROKARA_LM(setRadiusTingle(value));
}

void OVDrawView::setRadiusControl(LPControlParams value)
{
    m_radiusControl = value;
    // The blocks hold the three inputs as separate properties: 7 for pressure, 8 for altitude and
    // 6 for speed. The other control setters pass the struct whole to the renderers.
    setBothBlocks(7, value.pressure);
    setBothBlocks(8, value.altitude);
    setBothBlocks(6, value.speed);
}

// ---- Dab dynamics

void OVDrawView::setDisTwoAxes(bool value)
{
    m_disTwoAxes = value;
    STROKARA_LM(setDisTwoAxes(value));
}

void OVDrawView::setDistribution(float value)
{
    m_distribution = value;
    STROKARA_LM(setDistribution(value));
}

void OVDrawView::setDistributionControl(LPControlParams value)
{
    m_distributionControl = value;
    STROKARA_LM(setDistributionControl(value));
}

void OVDrawView::setDistributionCount(float value)
{
    m_distributionCount = atLeast(value, 1);
    // The renderers take a whole number while the member keeps the fraction: 2.7 is stored as 2.7
    // and passed on as 2. With the floor of 1 they never get 0.
    STROKARA_LM(setDistributionCount(unsigned(m_distributionCount)));
}

void OVDrawView::setDistributionCountTingle(float value)
{
    m_distributionCountTingle = value;
    STROKARA_LM(setDistributionCountTingle(value));
}

void OVDrawView::setDistributionCountControl(LPControlParams value)
{
    m_distributionCountControl = value;
    STROKARA_LM(setDistributionCountControl(value));
}

void OVDrawView::setRadian(float value)
{
    m_radian = value;
    STROKARA_LM(setRadian(value));
}

void OVDrawView::setStartRadianEnable(bool value)
{
    m_startRadianEnable = value;
    STROKARA_LM(setStartRadianEnable(value));
}

void OVDrawView::setMoveRadianEnable(bool value)
{
    m_moveRadianEnable = value;
    STROKARA_LM(setMoveRadianEnable(value));
}

void OVDrawView::setFlipXTingle(bool value)
{
    m_flipXTingle = value;
    STROKARA_LM(setFlipXTingle(value));
}

void OVDrawView::setFlipYTingle(bool value)
{
    m_flipYTingle = value;
    STROKARA_LM(setFlipYTingle(value));
}

void OVDrawView::setRadianTingle(float value)
{
    m_radianTingle = value;
    STROKARA_LM(setRadianTingle(value));
}

void OVDrawView::setRadianControl(LPControlParams value)
{
    m_radianControl = value;
    STROKARA_LM(setRadianControl(value));
}

void OVDrawView::setRoundness(float value)
{
    m_roundness = unit(value);
    STROKARA_LM(setRoundness(m_roundness));
}

void OVDrawView::setRoundnessTingle(float value)
{
    m_roundnessTingle = value;
    STROKARA_LM(setRoundnessTingle(value));
}

void OVDrawView::setMinRoundness(float value)
{
    // The floor is 0.01 and not 0 as in setRoundness(), so the minimum stays above zero.
    m_minRoundness = std::clamp(value, 0.01f, 1.0f);
    STROKARA_LM(setMinRoundness(m_minRoundness));
}

void OVDrawView::setRoundnessControl(LPControlParams value)
{
    m_roundnessControl = value;
    STROKARA_LM(setRoundnessControl(value));
}

void OVDrawView::setMinFlow(float value)
{
    // Kept above zero but without an upper limit, unlike setFlow(), which stops at 1.
    m_minFlow = atLeast(value, 0.0001f);
    STROKARA_LM(setMinFlow(m_minFlow));
}

void OVDrawView::setMaxFlow(float value)
{
    m_maxFlow = atLeast(value, 0.0001f);
    STROKARA_LM(setMaxFlow(m_maxFlow));
}

void OVDrawView::setFlowTingle(float value)
{
    m_flowTingle = value;
    STROKARA_LM(setFlowTingle(value));
}

void OVDrawView::setFlowControl(LPControlParams value)
{
    m_flowControl = value;
    STROKARA_LM(setFlowControl(value));
}

void OVDrawView::setDecay(float value)
{
    m_decay = value;
    STROKARA_LM(setDecay(value));
}

void OVDrawView::setTextureTingleEnabled(bool value)
{
    m_textureTingleEnabled = value;
    STROKARA_LM(setTextureTingleEnabled(value));
}

void OVDrawView::setTextureControl(LPControlParams value)
{
    m_textureControl = value;
    STROKARA_LM(setTextureControl(value));
}

void OVDrawView::setColorTingle(float value)
{
    m_colorTingle = value;
    // Goes to the line renderer alone, while the hue, saturation and brightness values below go to
    // the smudge renderer too.
    if (m_extenRender) m_extenRender->setColorTingle(value);
}

void OVDrawView::setColorControl(LPControlParams value)
{
    m_colorControl = value;
    STROKARA_LM(setColorControl(value));
}

void OVDrawView::setHueTingle(float value)
{
    m_hueTingle = value;
    STROKARA_LM(setHueTingle(value));
}

void OVDrawView::setSaturationTingle(float value)
{
    m_saturationTingle = value;
    STROKARA_LM(setSaturationTingle(value));
}

void OVDrawView::setBrightnessTingle(float value)
{
    m_brightnessTingle = value;
    STROKARA_LM(setBrightnessTingle(value));
}

// ---- Sub line

void OVDrawView::setRepeatedlyRenderEnabled(bool value)
{
    m_repeatedlyRenderEnabled = value;
    // The renderer gets the answer of needRepeatedlyRender() instead of the raw argument, asked
    // after the member has been stored.
    if (m_esRender) m_esRender->setRepeatedlyRenderEnabled(needRepeatedlyRender());
}

void OVDrawView::setSlTextureImage(const QImage &value)
{
    // A null image is ignored, so the previous sub line texture stays in use.
    if (value.isNull()) return;
    m_slTextureImage = value;
    if (m_context) m_context->beginRenderForType(ESContext::Display);
    if (m_subRender) m_subRender->setTextureImages({value}, GL_TEXTURE2);
}

// Stores and writes the sub line radius without touching the relation. The derive step needs this:
// if it called setSlRadius() instead, the two would call each other without end for relation types
// 1 and 2.
void OVDrawView::setSubLineBlockRadius(float value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_slRadius = value;
    selectSubLineBlock();
    lpSetPropertyf(1, value);
}

// Sets the radius directly and adapts the relation to it. With relation type 1, a main radius of
// 20 and a value of 15, the relation becomes -5, and deriving the radius back gives 20 - 5 = 15
// again.
void OVDrawView::setSlRadius(float value)
{
    setSubLineBlockRadius(atLeast(value, 1));
    deriveRelationValue();
}

void OVDrawView::setSlPointsDistance(float value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_slPointsDistance = atLeast(value, 0.01f);
    selectSubLineBlock();
    lpSetPropertyf(3, m_slPointsDistance);
}

void OVDrawView::setSlDistribution(float value)
{
    m_slDistribution = value;
    if (m_subRender) m_subRender->setDistribution(value);
}

void OVDrawView::setSlDistbTwoAxes(bool value)
{
    m_slDistbTwoAxes = value;
    if (m_subRender) m_subRender->setDisTwoAxes(value);
}

void OVDrawView::setSlDistbCount(float value)
{
    m_slDistbCount = value;
    // Negative values are raised to 0 first, because converting a negative float to unsigned is
    // undefined in C++. The fraction is dropped, and 0 is allowed here, unlike for the main count.
    if (m_subRender) m_subRender->setDistributionCount(unsigned(std::max(0.0f, value)));
}

// Expresses the present pair of radii in the new relation, so the sub line keeps its size. For a
// main radius of 20 and a sub line radius of 10, type 1 gives -10 and type 2 gives 0.5.
void OVDrawView::setSlRadiusRelationType(uint64_t value)
{
    m_slRadiusRelationType = value;
    deriveRelationValue();
}

void OVDrawView::setRelationValue(float value)
{
    m_relationValue = value;
    deriveSubLineRadius();
}

void OVDrawView::deriveSubLineRadius()
{
    // Type 1 adds the relation and type 2 multiplies by it; with other types the sub line ignores
    // the main radius. The result is at least 1 while the relation stays as set: -30 with a radius
    // of 20 gives 1, and a later radius of 50 gives 20.
    if (m_slRadiusRelationType == 1)
        setSubLineBlockRadius(std::max(m_radius + m_relationValue, 1.0f));
    else if (m_slRadiusRelationType == 2)
        setSubLineBlockRadius(std::max(m_radius * m_relationValue, 1.0f));
}

void OVDrawView::deriveRelationValue()
{
    // The inverse of deriveSubLineRadius(): a difference for type 1 and a ratio for type 2. The
    // ratio is skipped while the main radius is 0, to avoid a division by zero.
    if (m_slRadiusRelationType == 1)
        setRelationValue(m_slRadius - m_radius);
    else if (m_slRadiusRelationType == 2 && m_radius != 0)
        setRelationValue(m_slRadius / m_radius);
}

// ---- Behaviour switches

void OVDrawView::setIsDebug(bool value)
{
    m_isDebug = value;
    STROKARA_LM(setIsDebug(value));
    if (m_subRender) m_subRender->setIsDebug(value);
}

void OVDrawView::setEnableRecogition(bool value)
{
    m_recognition.setEnableRecogition(value);
    // Switching on stores a copy of the canvas read at this moment, unless m_autoMark is set.
    if (value && !m_autoMark) m_curImageData = readWholeCanvas();
    if (!value && isSmudgeType()) updateSmudgeBGTexture();
}

#undef STROKARA_LM

} // namespace strokara
