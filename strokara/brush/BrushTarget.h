/*
 * Declares the abstract surface through which brush values are read and set one property at a
 * time. The property getters and setters are pure virtual while the two reset methods have ready
 * bodies, so an implementation supplies the storage and inherits the reset. resetParams works
 * through the same setters, by member pointers taken from the parameter table, so an override sees
 * a reset as a run of ordinary setter calls. The getter types match those of the OVBrush accessors
 * with the same names, so a value read from a list fits its setter unchanged.
 */
#pragma once
// What a brush is applied to: one getter and one setter per brush property
// that parameter lists and brush files carry. The canvas view implements it;
// the brush manager reads a brush from it and applies lists to it.
//
// Called on the thread that drives the canvas (the main thread).

#include "strokara/StrokaraExport.h"
#include "strokara/stroke/LPTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>

namespace strokara {

// The parameter types of the setters must agree with the accessor types in the parameter table,
// because resetParams picks its conversion by that type. After changing a type here, check that
// resetParams still has a branch for it.
class STROKARA_EXPORT BrushTarget {
public:
    // Virtual so that an implementation deleted through a BrushTarget pointer is destroyed
    // completely.
    virtual ~BrushTarget() = default;

    // Gives every brush property that a reset touches its default value,
    // calling the setters in the fixed order of the brush parameter table.
    // Colours, tip pictures and the properties a reset keeps stay as they are.
    virtual void resetParams();

    // The picture a reset gives the sub line: "Texture.bundle/柔角 30 1.png"
    // from the resources; a null picture when it cannot be loaded, in which
    // case the sub line keeps its picture.
    virtual QImage resetSubLineTextureImage() const;

    // Basic and smudge settings.
    virtual int32_t brushType() const = 0;
    // A default reaches an int32_t setter as a float cut towards zero: 2.9 would arrive as 2, and
    // whole numbers above 16777216 may already be rounded in the float.
    virtual void setBrushType(int32_t value) = 0;
    virtual int32_t blendType() const = 0;
    virtual void setBlendType(int32_t value) = 0;
    virtual QColor renderColor() const = 0;
    // The base resetParams has no branch for QColor, so a colour is left alone whatever its table
    // row says.
    virtual void setRenderColor(const QColor &value) = 0;
    virtual QColor backRenderColor() const = 0;
    virtual void setBackRenderColor(const QColor &value) = 0;
    virtual bool colorFul() const = 0;
    // For a bool setter, a reset turns any default other than 0 into true, so 0.5 gives true.
    // OVBrush::boolProperty differs for rows flagged kBrushBoolFromFloat, where 0.5 is cut to 0
    // and gives false.
    virtual void setColorFul(bool value) = 0;
    virtual float opacity() const = 0;
    // resetParams hands a float default over as it stands, without a range check, so any limit has
    // to be kept by the override or by the table.
    virtual void setOpacity(float value) = 0;
    virtual float flow() const = 0;
    virtual void setFlow(float value) = 0;
    virtual float moistQuantity() const = 0;
    virtual void setMoistQuantity(float value) = 0;
    virtual float loadQuantity() const = 0;
    virtual void setLoadQuantity(float value) = 0;
    virtual float mixQuantity() const = 0;
    virtual void setMixQuantity(float value) = 0;
    virtual bool smudgeControl() const = 0;
    virtual void setSmudgeControl(bool value) = 0;
    virtual float smudgeControlValue() const = 0;
    // A single float, unlike radiusControl and its kind, which carry three floats in an
    // LPControlParams.
    virtual void setSmudgeControlValue(float value) = 0;
    virtual int32_t lineProcessType() const = 0;
    virtual void setLineProcessType(int32_t value) = 0;

    // Tip shape and spacing.
    virtual QList<QImage> textureImages() const = 0;
    // OVBrush::textureImages leaves out entries that are no picture, so a list taken from there
    // may be empty. resetParams has no branch for a picture list and does not touch this property.
    virtual void setTextureImages(const QList<QImage> &value) = 0;
    virtual float radius() const = 0;
    virtual void setRadius(float value) = 0;
    virtual bool flipX() const = 0;
    virtual void setFlipX(bool value) = 0;
    virtual bool flipY() const = 0;
    virtual void setFlipY(bool value) = 0;
    virtual float radian() const = 0;
    virtual void setRadian(float value) = 0;
    virtual float roundness() const = 0;
    virtual void setRoundness(float value) = 0;
    virtual bool pointsDistanceEnabled() const = 0;
    virtual void setPointsDistanceEnabled(bool value) = 0;
    virtual float pointsDistance() const = 0;
    virtual void setPointsDistance(float value) = 0;
    virtual int32_t textureType() const = 0;
    virtual void setTextureType(int32_t value) = 0;
    virtual float hardness() const = 0;
    virtual void setHardness(float value) = 0;
    virtual float textureControlValue() const = 0;
    virtual void setTextureControlValue(float value) = 0;
    virtual bool startRadianEnable() const = 0;
    virtual void setStartRadianEnable(bool value) = 0;
    virtual bool moveRadianEnable() const = 0;
    virtual void setMoveRadianEnable(bool value) = 0;

    // Radius, angle and roundness dynamics.
    virtual float radiusTingle() const = 0;
    virtual void setRadiusTingle(float value) = 0;
    virtual float minRadius() const = 0;
    // The minimum and the maximum arrive in separate calls, so they may contradict each other in
    // between. Going from 1..5 to 10..20, setting the minimum first gives 10 against a maximum of
    // 5; clamping one against the other inside a setter would make the result depend on call
    // order.
    virtual void setMinRadius(float value) = 0;
    virtual float maxRadius() const = 0;
    virtual void setMaxRadius(float value) = 0;
    virtual float speedSencitive() const = 0;
    virtual void setSpeedSencitive(float value) = 0;
    virtual float sensitivity() const = 0;
    virtual void setSensitivity(float value) = 0;
    virtual float startRadius() const = 0;
    virtual void setStartRadius(float value) = 0;
    virtual float strokeControlValue() const = 0;
    virtual void setStrokeControlValue(float value) = 0;
    virtual float endRadius() const = 0;
    virtual void setEndRadius(float value) = 0;
    virtual uint64_t trackNum() const = 0;
    // Converting a float to uint64_t is defined only when the cut value is not negative and fits,
    // so a default for this property in the table has to be 0 or more.
    virtual void setTrackNum(uint64_t value) = 0;
    virtual float radianTingle() const = 0;
    virtual void setRadianTingle(float value) = 0;
    virtual float roundnessTingle() const = 0;
    virtual void setRoundnessTingle(float value) = 0;
    virtual float minRoundness() const = 0;
    virtual void setMinRoundness(float value) = 0;
    virtual bool flipXTingle() const = 0;
    virtual void setFlipXTingle(bool value) = 0;
    virtual bool flipYTingle() const = 0;
    virtual void setFlipYTingle(bool value) = 0;
    virtual LPControlParams radiusControl() const = 0;
    // A reset gives the three fields the same number: a default of 0.5 becomes {0.5, 0.5, 0.5}. In
    // a list the fields sit under separate ids, and OVBrush::controlProperty gathers them into one
    // value.
    virtual void setRadiusControl(LPControlParams value) = 0;
    virtual LPControlParams radianControl() const = 0;
    virtual void setRadianControl(LPControlParams value) = 0;
    virtual LPControlParams roundnessControl() const = 0;
    virtual void setRoundnessControl(LPControlParams value) = 0;

    // Scattering and sub line.
    virtual bool disTwoAxes() const = 0;
    virtual void setDisTwoAxes(bool value) = 0;
    virtual float distribution() const = 0;
    virtual void setDistribution(float value) = 0;
    virtual float distributionCount() const = 0;
    // The count is a float, and resetParams passes its default without rounding, so an override
    // should not take it for a whole number.
    virtual void setDistributionCount(float value) = 0;
    virtual float distributionCountTingle() const = 0;
    virtual void setDistributionCountTingle(float value) = 0;
    virtual LPControlParams distributionControl() const = 0;
    virtual void setDistributionControl(LPControlParams value) = 0;
    virtual LPControlParams distributionCountControl() const = 0;
    virtual void setDistributionCountControl(LPControlParams value) = 0;
    virtual bool repeatedlyRenderEnabled() const = 0;
    virtual void setRepeatedlyRenderEnabled(bool value) = 0;
    virtual QImage slTextureImage() const = 0;
    // When the table row is marked BrushReset::SubLineTip, a reset calls this only with a picture
    // that was loaded, never with a null one.
    virtual void setSlTextureImage(const QImage &value) = 0;
    virtual float slRadius() const = 0;
    virtual void setSlRadius(float value) = 0;
    virtual float slPointsDistance() const = 0;
    virtual void setSlPointsDistance(float value) = 0;
    virtual float slDistribution() const = 0;
    virtual void setSlDistribution(float value) = 0;
    virtual bool slDistbTwoAxes() const = 0;
    virtual void setSlDistbTwoAxes(bool value) = 0;
    virtual float slDistbCount() const = 0;
    virtual void setSlDistbCount(float value) = 0;
    virtual uint64_t slRadiusRelationType() const = 0;
    // The uint64_t rule given for trackNum holds here too: a default of -1 in the table would make
    // the conversion undefined.
    virtual void setSlRadiusRelationType(uint64_t value) = 0;
    virtual float relationValue() const = 0;
    virtual void setRelationValue(float value) = 0;

    // Colour dynamics.
    virtual float colorTingle() const = 0;
    virtual void setColorTingle(float value) = 0;
    virtual float hueTingle() const = 0;
    virtual void setHueTingle(float value) = 0;
    virtual float saturationTingle() const = 0;
    virtual void setSaturationTingle(float value) = 0;
    virtual float brightnessTingle() const = 0;
    virtual void setBrightnessTingle(float value) = 0;
    virtual LPControlParams colorControl() const = 0;
    virtual void setColorControl(LPControlParams value) = 0;

    // Flow dynamics.
    virtual float flowTingle() const = 0;
    virtual void setFlowTingle(float value) = 0;
    virtual float decay() const = 0;
    virtual void setDecay(float value) = 0;
    virtual float minFlow() const = 0;
    // As with the radius limits, the minimum may exceed the maximum until the second setter has
    // been called.
    virtual void setMinFlow(float value) = 0;
    virtual float maxFlow() const = 0;
    virtual void setMaxFlow(float value) = 0;
    virtual LPControlParams flowControl() const = 0;
    virtual void setFlowControl(LPControlParams value) = 0;

    // Smoothing.
    virtual bool smoothEnabled() const = 0;
    virtual void setSmoothEnabled(bool value) = 0;

    // Texture dynamics and mask.
    virtual bool textureTingleEnabled() const = 0;
    virtual void setTextureTingleEnabled(bool value) = 0;
    virtual bool needMaskTexture() const = 0;
    // Flag, scale and picture come through separate calls, so the flag can turn true while the
    // picture is still null.
    virtual void setNeedMaskTexture(bool value) = 0;
    virtual float maskScale() const = 0;
    virtual void setMaskScale(float value) = 0;
    virtual QImage maskImage() const = 0;
    // A null picture is a normal argument. resetParams passes one to picture setters whose row is
    // neither Kept nor SubLineTip, and OVBrush::maskImage returns one when the list has no picture
    // bytes.
    virtual void setMaskImage(const QImage &value) = 0;
    virtual LPControlParams textureControl() const = 0;
    virtual void setTextureControl(LPControlParams value) = 0;

    // Compositing shader text.
    virtual QString blendFragmentShaderString() const = 0;
    // resetParams has no branch for QString, so it leaves this text alone.
    // OVBrush::blendFragmentShaderString gives an empty string when the entry is missing, so an
    // override must be ready for empty text.
    virtual void setBlendFragmentShaderString(const QString &value) = 0;
};

} // namespace strokara
