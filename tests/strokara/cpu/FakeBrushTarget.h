/*
 * Lets a test run brush code with no canvas and then check both the values that arrived and the
 * order they came in. A setter first appends its own name to calls and then stores its argument in
 * the matching member; the getters read that member back and leave calls alone. Values are kept as
 * given, with no clamping and no link between settings, and the one argument that is not stored is
 * an empty tip list. Nothing here clears calls, so a test interested in one phase has to empty it
 * beforehand.
 */
#pragma once
// A brush target that only stores what it is given and logs every setter
// call, standing in for the canvas view in brush tests.

#include "strokara/brush/BrushTarget.h"

#include <string>
#include <vector>

namespace strokara::test {

// The override keywords tie each method to BrushTarget: if a signature changes there, this class
// stops compiling instead of silently adding an unrelated method. A new setter here should log
// before it stores, as the others do, or its calls will be invisible to order checks.
class FakeBrushTarget : public BrushTarget {
public:
    // Setter names in call order.
    std::vector<std::string> calls;
    // What the reset gives the sub line (a null picture: keep the old one).
    QImage subLineTip;

    // Hands out the picture the test has put in subLineTip, without logging and without touching
    // m_slTextureImage. It is null until a test assigns it, so the "keep the old one" case is the
    // default.
    QImage resetSubLineTextureImage() const override { return subLineTip; }

    // Like the canvas, an empty tip list is ignored.
    void setTextureImages(const QList<QImage> &value) override
    {
        // Logging comes before the check, so an ignored empty list still shows up in calls. A test
        // that wants to know whether the tips changed must compare textureImages(), not look for
        // this name.
        log("setTextureImages");
        if (!value.isEmpty())
            m_textureImages = value;
    }

    // Getters add nothing to calls, so a test can read values between steps without disturbing the
    // recorded order.
    int32_t brushType() const override { return m_brushType; }
    void setBrushType(int32_t value) override
    {
        // The logged text is the bare method name. brushSetterName() in the table code ends its
        // names with a colon, as in "setSlTextureImage:", so the two forms do not compare equal as
        // they stand.
        log("setBrushType");
        m_brushType = value;
    }
    int32_t blendType() const override { return m_blendType; }
    void setBlendType(int32_t value) override
    {
        log("setBlendType");
        m_blendType = value;
    }
    // Returns an invalid QColor until a colour is set, which a test can tell apart from black by
    // isValid().
    QColor renderColor() const override { return m_renderColor; }
    void setRenderColor(const QColor &value) override
    {
        log("setRenderColor");
        m_renderColor = value;
    }
    QColor backRenderColor() const override { return m_backRenderColor; }
    // Kept apart from the render colour: setting one leaves the other as it was.
    void setBackRenderColor(const QColor &value) override
    {
        log("setBackRenderColor");
        m_backRenderColor = value;
    }
    bool colorFul() const override { return m_colorFul; }
    void setColorFul(bool value) override
    {
        log("setColorFul");
        m_colorFul = value;
    }
    // Returned exactly as stored. An opacity of 1.5 reads back as 1.5, so a range error in the
    // calling code stays visible to the test.
    float opacity() const override { return m_opacity; }
    void setOpacity(float value) override
    {
        log("setOpacity");
        m_opacity = value;
    }
    float flow() const override { return m_flow; }
    void setFlow(float value) override
    {
        log("setFlow");
        m_flow = value;
    }
    float moistQuantity() const override { return m_moistQuantity; }
    void setMoistQuantity(float value) override
    {
        log("setMoistQuantity");
        m_moistQuantity = value;
    }
    float loadQuantity() const override { return m_loadQuantity; }
    void setLoadQuantity(float value) override
    {
        log("setLoadQuantity");
        m_loadQuantity = value;
    }
    float mixQuantity() const override { return m_mixQuantity; }
    void setMixQuantity(float value) override
    {
        log("setMixQuantity");
        m_mixQuantity = value;
    }
    bool smudgeControl() const override { return m_smudgeControl; }
    // Passing a float straight to this bool parameter makes any nonzero number true.
    // OVBrush::smudgeControl() truncates first and turns 0.9 into false, so the conversion has to
    // happen before this call for the two to agree.
    void setSmudgeControl(bool value) override
    {
        log("setSmudgeControl");
        m_smudgeControl = value;
    }
    // Independent of the flag above: switching smudgeControl off leaves this number in place.
    float smudgeControlValue() const override { return m_smudgeControlValue; }
    void setSmudgeControlValue(float value) override
    {
        log("setSmudgeControlValue");
        m_smudgeControlValue = value;
    }
    int32_t lineProcessType() const override { return m_lineProcessType; }
    void setLineProcessType(int32_t value) override
    {
        log("setLineProcessType");
        m_lineProcessType = value;
    }
    // The list comes back by value, so changing the returned copy does not alter the stored tips.
    // Its setter stands near the top of the class because it is the one with a condition.
    QList<QImage> textureImages() const override { return m_textureImages; }
    float radius() const override { return m_radius; }
    // Each call is logged even when the value is the one already held, so setting 32 twice leaves
    // two entries in calls.
    void setRadius(float value) override
    {
        log("setRadius");
        m_radius = value;
    }
    bool flipX() const override { return m_flipX; }
    // Just records the flag; no stored picture is mirrored.
    void setFlipX(bool value) override
    {
        log("setFlipX");
        m_flipX = value;
    }
    bool flipY() const override { return m_flipY; }
    void setFlipY(bool value) override
    {
        log("setFlipY");
        m_flipY = value;
    }
    float radian() const override { return m_radian; }
    // The angle is not wrapped into one turn: 7.0 stays 7.0, although it is more than two pi.
    void setRadian(float value) override
    {
        log("setRadian");
        m_radian = value;
    }
    float roundness() const override { return m_roundness; }
    void setRoundness(float value) override
    {
        log("setRoundness");
        m_roundness = value;
    }
    bool pointsDistanceEnabled() const override { return m_pointsDistanceEnabled; }
    // Turning this off does not clear pointsDistance, so a test can check the flag and the number
    // separately.
    void setPointsDistanceEnabled(bool value) override
    {
        log("setPointsDistanceEnabled");
        m_pointsDistanceEnabled = value;
    }
    float pointsDistance() const override { return m_pointsDistance; }
    void setPointsDistance(float value) override
    {
        log("setPointsDistance");
        m_pointsDistance = value;
    }
    int32_t textureType() const override { return m_textureType; }
    // Takes an integer, so any fraction is gone before the call. A stored 2.7 arrives as 2 when it
    // comes through OVBrush::textureType().
    void setTextureType(int32_t value) override
    {
        log("setTextureType");
        m_textureType = value;
    }
    float hardness() const override { return m_hardness; }
    void setHardness(float value) override
    {
        log("setHardness");
        m_hardness = value;
    }
    float textureControlValue() const override { return m_textureControlValue; }
    void setTextureControlValue(float value) override
    {
        log("setTextureControlValue");
        m_textureControlValue = value;
    }
    bool startRadianEnable() const override { return m_startRadianEnable; }
    void setStartRadianEnable(bool value) override
    {
        log("setStartRadianEnable");
        m_startRadianEnable = value;
    }
    bool moveRadianEnable() const override { return m_moveRadianEnable; }
    void setMoveRadianEnable(bool value) override
    {
        log("setMoveRadianEnable");
        m_moveRadianEnable = value;
    }
    float radiusTingle() const override { return m_radiusTingle; }
    void setRadiusTingle(float value) override
    {
        log("setRadiusTingle");
        m_radiusTingle = value;
    }
    float minRadius() const override { return m_minRadius; }
    // The minimum is not compared with the maximum or the radius. Setting 50 here and 10 as the
    // maximum keeps both, and radius() does not move.
    void setMinRadius(float value) override
    {
        log("setMinRadius");
        m_minRadius = value;
    }
    float maxRadius() const override { return m_maxRadius; }
    void setMaxRadius(float value) override
    {
        log("setMaxRadius");
        m_maxRadius = value;
    }
    float speedSencitive() const override { return m_speedSencitive; }
    void setSpeedSencitive(float value) override
    {
        log("setSpeedSencitive");
        // This and m_sensitivity are separate members with separate log names. Names in calls are
        // matched as exact text, so an expected list has to use the spelling of the method.
        m_speedSencitive = value;
    }
    float sensitivity() const override { return m_sensitivity; }
    void setSensitivity(float value) override
    {
        log("setSensitivity");
        m_sensitivity = value;
    }
    float startRadius() const override { return m_startRadius; }
    void setStartRadius(float value) override
    {
        log("setStartRadius");
        m_startRadius = value;
    }
    float strokeControlValue() const override { return m_strokeControlValue; }
    void setStrokeControlValue(float value) override
    {
        log("setStrokeControlValue");
        m_strokeControlValue = value;
    }
    float endRadius() const override { return m_endRadius; }
    void setEndRadius(float value) override
    {
        log("setEndRadius");
        m_endRadius = value;
    }
    uint64_t trackNum() const override { return m_trackNum; }
    // The full 64 bits are kept. A -1 that was converted to unsigned reads back as UINT64_MAX and
    // not as a negative number.
    void setTrackNum(uint64_t value) override
    {
        log("setTrackNum");
        m_trackNum = value;
    }
    float radianTingle() const override { return m_radianTingle; }
    void setRadianTingle(float value) override
    {
        log("setRadianTingle");
        m_radianTingle = value;
    }
    float roundnessTingle() const override { return m_roundnessTingle; }
    void setRoundnessTingle(float value) override
    {
        log("setRoundnessTingle");
        m_roundnessTingle = value;
    }
    float minRoundness() const override { return m_minRoundness; }
    // No lower bound is applied to roundness from here; the two members do not affect each other.
    void setMinRoundness(float value) override
    {
        log("setMinRoundness");
        m_minRoundness = value;
    }
    bool flipXTingle() const override { return m_flipXTingle; }
    void setFlipXTingle(bool value) override
    {
        log("setFlipXTingle");
        m_flipXTingle = value;
    }
    bool flipYTingle() const override { return m_flipYTingle; }
    void setFlipYTingle(bool value) override
    {
        log("setFlipYTingle");
        m_flipYTingle = value;
    }
    LPControlParams radiusControl() const override { return m_radiusControl; }
    // Replaces pressure, altitude and speed together. To change one of them, read radiusControl(),
    // edit the copy and pass it back; a fresh struct would overwrite the other two. The parameter
    // table has three rows for such a property, but one call here logs one name.
    void setRadiusControl(LPControlParams value) override
    {
        log("setRadiusControl");
        m_radiusControl = value;
    }
    LPControlParams radianControl() const override { return m_radianControl; }
    void setRadianControl(LPControlParams value) override
    {
        log("setRadianControl");
        m_radianControl = value;
    }
    LPControlParams roundnessControl() const override { return m_roundnessControl; }
    void setRoundnessControl(LPControlParams value) override
    {
        log("setRoundnessControl");
        m_roundnessControl = value;
    }
    bool disTwoAxes() const override { return m_disTwoAxes; }
    void setDisTwoAxes(bool value) override
    {
        log("setDisTwoAxes");
        m_disTwoAxes = value;
    }
    float distribution() const override { return m_distribution; }
    // The distribution amount, its count and the count's tingle are stored side by side with no
    // arithmetic between them, so a test sees what the caller passed and no combined result.
    void setDistribution(float value) override
    {
        log("setDistribution");
        m_distribution = value;
    }
    float distributionCount() const override { return m_distributionCount; }
    void setDistributionCount(float value) override
    {
        log("setDistributionCount");
        m_distributionCount = value;
    }
    float distributionCountTingle() const override { return m_distributionCountTingle; }
    void setDistributionCountTingle(float value) override
    {
        log("setDistributionCountTingle");
        m_distributionCountTingle = value;
    }
    LPControlParams distributionControl() const override { return m_distributionControl; }
    void setDistributionControl(LPControlParams value) override
    {
        log("setDistributionControl");
        m_distributionControl = value;
    }
    LPControlParams distributionCountControl() const override { return m_distributionCountControl; }
    // Logged under its own name, distinct from setDistributionControl. The names differ by one
    // word, so an order check should compare whole strings and not prefixes.
    void setDistributionCountControl(LPControlParams value) override
    {
        log("setDistributionCountControl");
        m_distributionCountControl = value;
    }
    bool repeatedlyRenderEnabled() const override { return m_repeatedlyRenderEnabled; }
    void setRepeatedlyRenderEnabled(bool value) override
    {
        log("setRepeatedlyRenderEnabled");
        m_repeatedlyRenderEnabled = value;
    }
    QImage slTextureImage() const override { return m_slTextureImage; }
    // Unlike the tip list, a null picture is stored and replaces the old one. The rule that a null
    // reset picture keeps the old one therefore rests with the caller, which has to skip this
    // call.
    void setSlTextureImage(const QImage &value) override
    {
        log("setSlTextureImage");
        m_slTextureImage = value;
    }
    float slRadius() const override { return m_slRadius; }
    void setSlRadius(float value) override
    {
        log("setSlRadius");
        m_slRadius = value;
    }
    float slPointsDistance() const override { return m_slPointsDistance; }
    void setSlPointsDistance(float value) override
    {
        log("setSlPointsDistance");
        m_slPointsDistance = value;
    }
    float slDistribution() const override { return m_slDistribution; }
    void setSlDistribution(float value) override
    {
        log("setSlDistribution");
        m_slDistribution = value;
    }
    bool slDistbTwoAxes() const override { return m_slDistbTwoAxes; }
    void setSlDistbTwoAxes(bool value) override
    {
        log("setSlDistbTwoAxes");
        m_slDistbTwoAxes = value;
    }
    float slDistbCount() const override { return m_slDistbCount; }
    void setSlDistbCount(float value) override
    {
        log("setSlDistbCount");
        m_slDistbCount = value;
    }
    uint64_t slRadiusRelationType() const override { return m_slRadiusRelationType; }
    // Takes uint64_t where brushType and blendType take int32_t, so a negative number passed here
    // wraps to a very large one.
    void setSlRadiusRelationType(uint64_t value) override
    {
        log("setSlRadiusRelationType");
        m_slRadiusRelationType = value;
    }
    float relationValue() const override { return m_relationValue; }
    void setRelationValue(float value) override
    {
        log("setRelationValue");
        m_relationValue = value;
    }
    float colorTingle() const override { return m_colorTingle; }
    // The colour, hue, saturation and brightness tingles are four separate members. Setting this
    // one does not spread to the other three.
    void setColorTingle(float value) override
    {
        log("setColorTingle");
        m_colorTingle = value;
    }
    float hueTingle() const override { return m_hueTingle; }
    void setHueTingle(float value) override
    {
        log("setHueTingle");
        m_hueTingle = value;
    }
    float saturationTingle() const override { return m_saturationTingle; }
    void setSaturationTingle(float value) override
    {
        log("setSaturationTingle");
        m_saturationTingle = value;
    }
    float brightnessTingle() const override { return m_brightnessTingle; }
    void setBrightnessTingle(float value) override
    {
        log("setBrightnessTingle");
        m_brightnessTingle = value;
    }
    LPControlParams colorControl() const override { return m_colorControl; }
    void setColorControl(LPControlParams value) override
    {
        log("setColorControl");
        m_colorControl = value;
    }
    float flowTingle() const override { return m_flowTingle; }
    void setFlowTingle(float value) override
    {
        log("setFlowTingle");
        m_flowTingle = value;
    }
    float decay() const override { return m_decay; }
    void setDecay(float value) override
    {
        log("setDecay");
        m_decay = value;
    }
    float minFlow() const override { return m_minFlow; }
    // As with the radius limits, the order of minFlow and maxFlow is not enforced and flow() is
    // not pulled into their range.
    void setMinFlow(float value) override
    {
        log("setMinFlow");
        m_minFlow = value;
    }
    float maxFlow() const override { return m_maxFlow; }
    void setMaxFlow(float value) override
    {
        log("setMaxFlow");
        m_maxFlow = value;
    }
    LPControlParams flowControl() const override { return m_flowControl; }
    void setFlowControl(LPControlParams value) override
    {
        log("setFlowControl");
        m_flowControl = value;
    }
    bool smoothEnabled() const override { return m_smoothEnabled; }
    void setSmoothEnabled(bool value) override
    {
        log("setSmoothEnabled");
        m_smoothEnabled = value;
    }
    bool textureTingleEnabled() const override { return m_textureTingleEnabled; }
    void setTextureTingleEnabled(bool value) override
    {
        log("setTextureTingleEnabled");
        m_textureTingleEnabled = value;
    }
    bool needMaskTexture() const override { return m_needMaskTexture; }
    // Stores the wish for a mask and nothing else. Supplying a mask image does not raise this
    // flag, and clearing the flag does not drop the image.
    void setNeedMaskTexture(bool value) override
    {
        log("setNeedMaskTexture");
        m_needMaskTexture = value;
    }
    float maskScale() const override { return m_maskScale; }
    void setMaskScale(float value) override
    {
        log("setMaskScale");
        m_maskScale = value;
    }
    QImage maskImage() const override { return m_maskImage; }
    // A null image is accepted and wipes the previous mask. OVBrush::maskImage() returns null both
    // for a missing entry and for bytes that are no picture, so passing that result on clears the
    // mask in either case.
    void setMaskImage(const QImage &value) override
    {
        log("setMaskImage");
        m_maskImage = value;
    }
    LPControlParams textureControl() const override { return m_textureControl; }
    void setTextureControl(LPControlParams value) override
    {
        log("setTextureControl");
        m_textureControl = value;
    }
    QString blendFragmentShaderString() const override { return m_blendFragmentShaderString; }
    // The shader source is held as text and is not compiled, so a test can pass any string and
    // needs no graphics context.
    void setBlendFragmentShaderString(const QString &value) override
    {
        log("setBlendFragmentShaderString");
        m_blendFragmentShaderString = value;
    }

private:
    // emplace_back builds a std::string that owns its characters, so the log does not depend on
    // the lifetime of the pointer. Repeats are kept, which lets a test find a setter that ran
    // twice.
    void log(const char *setter) { calls.emplace_back(setter); }

    // The starting numbers are plain zeros and not the brush reset values. The table resets
    // 0x2002, the radius, to 32, so a radius still at 0 shows that no reset reached this object.
    // Without the initialisers, the numbers and flags could hold indeterminate values.
    int32_t m_brushType{0};
    int32_t m_blendType{0};
    QColor m_renderColor;
    QColor m_backRenderColor;
    bool m_colorFul{false};
    float m_opacity{0.0f};
    float m_flow{0.0f};
    float m_moistQuantity{0.0f};
    float m_loadQuantity{0.0f};
    float m_mixQuantity{0.0f};
    bool m_smudgeControl{false};
    float m_smudgeControlValue{0.0f};
    int32_t m_lineProcessType{0};
    // Starts empty, but cannot be emptied through the setter once it holds a tip, since empty
    // lists are ignored. A test that needs the empty state again has to create a new object.
    QList<QImage> m_textureImages;
    float m_radius{0.0f};
    bool m_flipX{false};
    bool m_flipY{false};
    float m_radian{0.0f};
    float m_roundness{0.0f};
    bool m_pointsDistanceEnabled{false};
    float m_pointsDistance{0.0f};
    int32_t m_textureType{0};
    float m_hardness{0.0f};
    float m_textureControlValue{0.0f};
    bool m_startRadianEnable{false};
    bool m_moveRadianEnable{false};
    float m_radiusTingle{0.0f};
    float m_minRadius{0.0f};
    float m_maxRadius{0.0f};
    float m_speedSencitive{0.0f};
    float m_sensitivity{0.0f};
    float m_startRadius{0.0f};
    float m_strokeControlValue{0.0f};
    float m_endRadius{0.0f};
    uint64_t m_trackNum{0};
    float m_radianTingle{0.0f};
    float m_roundnessTingle{0.0f};
    float m_minRoundness{0.0f};
    bool m_flipXTingle{false};
    bool m_flipYTingle{false};
    // All three fields start at zero, matching what OVBrush returns for control fields that are
    // absent from its list.
    LPControlParams m_radiusControl{0.0f, 0.0f, 0.0f};
    LPControlParams m_radianControl{0.0f, 0.0f, 0.0f};
    LPControlParams m_roundnessControl{0.0f, 0.0f, 0.0f};
    bool m_disTwoAxes{false};
    float m_distribution{0.0f};
    float m_distributionCount{0.0f};
    float m_distributionCountTingle{0.0f};
    LPControlParams m_distributionControl{0.0f, 0.0f, 0.0f};
    LPControlParams m_distributionCountControl{0.0f, 0.0f, 0.0f};
    bool m_repeatedlyRenderEnabled{false};
    // Starts as a null image, so isNull() shows whether a picture has been stored.
    QImage m_slTextureImage;
    float m_slRadius{0.0f};
    float m_slPointsDistance{0.0f};
    float m_slDistribution{0.0f};
    bool m_slDistbTwoAxes{false};
    float m_slDistbCount{0.0f};
    uint64_t m_slRadiusRelationType{0};
    float m_relationValue{0.0f};
    float m_colorTingle{0.0f};
    float m_hueTingle{0.0f};
    float m_saturationTingle{0.0f};
    float m_brightnessTingle{0.0f};
    LPControlParams m_colorControl{0.0f, 0.0f, 0.0f};
    float m_flowTingle{0.0f};
    float m_decay{0.0f};
    float m_minFlow{0.0f};
    float m_maxFlow{0.0f};
    LPControlParams m_flowControl{0.0f, 0.0f, 0.0f};
    bool m_smoothEnabled{false};
    bool m_textureTingleEnabled{false};
    bool m_needMaskTexture{false};
    float m_maskScale{0.0f};
    QImage m_maskImage;
    LPControlParams m_textureControl{0.0f, 0.0f, 0.0f};
    // Starts as a null QString, which Qt treats as equal to an empty one. A comparison with ""
    // cannot tell unset from set to nothing; the entry in calls can.
    QString m_blendFragmentShaderString;
};

} // namespace strokara::test
