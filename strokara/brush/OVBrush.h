/*
 * Wraps a parameter list and answers questions about it by property name. The public accessors are
 * thin: each hands its own name to a typed private helper, which looks up the table row and then
 * searches the list. Nothing is cached, so each call repeats both steps, and picture accessors
 * decode again as well. The names cover the properties of BrushTarget with the same value types,
 * and add four shader texts that BrushTarget does not have.
 */
#pragma once
// A parameter list (a QVariantList of parameter entries) with its read
// accessors: the value of an id is that of the first entry holding it; one
// typed accessor per brush property, converted as the brush parameter table
// says. A missing entry gives 0, false or none.

#include "strokara/StrokaraExport.h"
#include "strokara/stroke/LPTypes.h"

#include <QtCore/QList>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>
#include <string_view>

namespace strokara {

// The accessors only read and the list has no setter, so apart from assigning a whole new OVBrush
// the contents stay as constructed.
class STROKARA_EXPORT OVBrush {
public:
    OVBrush() = default;
    // Takes the list by value and moves it into place, so a caller that passes a temporary or a
    // moved list avoids a copy. The entries are not checked here; wrong ones show up as empty
    // values when read.
    explicit OVBrush(QVariantList params) : m_params(std::move(params)) {}

    // A reference into this object: it must not be used after the OVBrush is gone. Copy the list
    // to keep it longer.
    const QVariantList &params() const { return m_params; }

    // The "Property" of the first entry whose id is the key; invalid when
    // no entry has it.
    QVariant paramValueForKey(int32_t key) const;

    // One picture per tip entry (0x2001), in list order, leaving out data
    // that is no picture.
    QList<QImage> textureImages() const;

    // The text must match the property name in the parameter table exactly. A misspelt name still
    // compiles and gives 0, because a name without rows is treated like a missing entry.
    int32_t brushType() const { return int32Property("brushType"); }
    int32_t blendType() const { return int32Property("blendType"); }
    // An entry of another type than QColor gives an invalid QColor, so check isValid() before use.
    QColor renderColor() const { return colorProperty("renderColor"); }
    QColor backRenderColor() const { return colorProperty("backRenderColor"); }
    // Whether the entry is read as a bool or as a float cut to its whole part depends on the flag
    // in its table row, not on this accessor.
    bool colorFul() const { return boolProperty("colorFul"); }
    // 0 can mean a stored 0 or a missing entry. Where the difference matters, ask paramValueForKey
    // for the id and test whether the result is valid.
    float opacity() const { return floatProperty("opacity"); }
    float flow() const { return floatProperty("flow"); }
    float moistQuantity() const { return floatProperty("moistQuantity"); }
    float loadQuantity() const { return floatProperty("loadQuantity"); }
    float mixQuantity() const { return floatProperty("mixQuantity"); }
    bool smudgeControl() const { return boolProperty("smudgeControl"); }
    // Read as one float under one id, unlike the accessors that return LPControlParams.
    float smudgeControlValue() const { return floatProperty("smudgeControlValue"); }
    int32_t lineProcessType() const { return int32Property("lineProcessType"); }
    float radius() const { return floatProperty("radius"); }
    bool flipX() const { return boolProperty("flipX"); }
    bool flipY() const { return boolProperty("flipY"); }
    float radian() const { return floatProperty("radian"); }
    float roundness() const { return floatProperty("roundness"); }
    bool pointsDistanceEnabled() const { return boolProperty("pointsDistanceEnabled"); }
    float pointsDistance() const { return floatProperty("pointsDistance"); }
    int32_t textureType() const { return int32Property("textureType"); }
    float hardness() const { return floatProperty("hardness"); }
    float textureControlValue() const { return floatProperty("textureControlValue"); }
    bool startRadianEnable() const { return boolProperty("startRadianEnable"); }
    bool moveRadianEnable() const { return boolProperty("moveRadianEnable"); }
    float radiusTingle() const { return floatProperty("radiusTingle"); }
    float minRadius() const { return floatProperty("minRadius"); }
    float speedSencitive() const { return floatProperty("speedSencitive"); }
    float sensitivity() const { return floatProperty("sensitivity"); }
    float startRadius() const { return floatProperty("startRadius"); }
    float strokeControlValue() const { return floatProperty("strokeControlValue"); }
    float endRadius() const { return floatProperty("endRadius"); }
    // Read through the 64-bit helper, not int32Property, to match the uint64_t that
    // BrushTarget::setTrackNum takes.
    uint64_t trackNum() const { return uint64Property("trackNum"); }
    float radianTingle() const { return floatProperty("radianTingle"); }
    float roundnessTingle() const { return floatProperty("roundnessTingle"); }
    float minRoundness() const { return floatProperty("minRoundness"); }
    bool flipXTingle() const { return boolProperty("flipXTingle"); }
    bool flipYTingle() const { return boolProperty("flipYTingle"); }
    float maxRadius() const { return floatProperty("maxRadius"); }
    // Combines up to three entries. If the list holds only some of them, the other fields are 0,
    // so a partly filled value cannot be told from one with stored zeros.
    LPControlParams radiusControl() const { return controlProperty("radiusControl"); }
    LPControlParams radianControl() const { return controlProperty("radianControl"); }
    LPControlParams roundnessControl() const { return controlProperty("roundnessControl"); }
    bool disTwoAxes() const { return boolProperty("disTwoAxes"); }
    float distribution() const { return floatProperty("distribution"); }
    // Stays a float, as in BrushTarget; a caller that needs a whole number must round it.
    float distributionCount() const { return floatProperty("distributionCount"); }
    float distributionCountTingle() const { return floatProperty("distributionCountTingle"); }
    bool repeatedlyRenderEnabled() const { return boolProperty("repeatedlyRenderEnabled"); }
    // Decodes the stored bytes on each call, so keep the result when it is needed more than once.
    // A missing entry and bytes that are no picture both give a null QImage.
    QImage slTextureImage() const { return imageProperty("slTextureImage"); }
    float slRadius() const { return floatProperty("slRadius"); }
    float slPointsDistance() const { return floatProperty("slPointsDistance"); }
    float slDistribution() const { return floatProperty("slDistribution"); }
    bool slDistbTwoAxes() const { return boolProperty("slDistbTwoAxes"); }
    float slDistbCount() const { return floatProperty("slDistbCount"); }
    uint64_t slRadiusRelationType() const { return uint64Property("slRadiusRelationType"); }
    float relationValue() const { return floatProperty("relationValue"); }
    LPControlParams distributionControl() const { return controlProperty("distributionControl"); }
    LPControlParams distributionCountControl() const { return controlProperty("distributionCountControl"); }
    float colorTingle() const { return floatProperty("colorTingle"); }
    float hueTingle() const { return floatProperty("hueTingle"); }
    float saturationTingle() const { return floatProperty("saturationTingle"); }
    float brightnessTingle() const { return floatProperty("brightnessTingle"); }
    LPControlParams colorControl() const { return controlProperty("colorControl"); }
    float flowTingle() const { return floatProperty("flowTingle"); }
    float decay() const { return floatProperty("decay"); }
    float minFlow() const { return floatProperty("minFlow"); }
    float maxFlow() const { return floatProperty("maxFlow"); }
    LPControlParams flowControl() const { return controlProperty("flowControl"); }
    bool smoothEnabled() const { return boolProperty("smoothEnabled"); }
    bool textureTingleEnabled() const { return boolProperty("textureTingleEnabled"); }
    // Looked up separately from maskImage, so true here does not promise that the list also holds
    // a usable mask picture.
    bool needMaskTexture() const { return boolProperty("needMaskTexture"); }
    float maskScale() const { return floatProperty("maskScale"); }
    QImage maskImage() const { return imageProperty("maskImage"); }
    LPControlParams textureControl() const { return controlProperty("textureControl"); }
    // This text and the three after it have no setter in BrushTarget, so they can be read from a
    // list but not applied through that interface. blendFragmentShaderString has one.
    QString baselineVertexShaderString() const { return textProperty("baselineVertexShaderString"); }
    QString baselineFragmentShaderString() const { return textProperty("baselineFragmentShaderString"); }
    QString sublineVertexShaderString() const { return textProperty("sublineVertexShaderString"); }
    QString sublineFragmentShaderString() const { return textProperty("sublineFragmentShaderString"); }
    QString blendFragmentShaderString() const { return textProperty("blendFragmentShaderString"); }

private:
    // Uses only the first table row of a property, which is why control values, spread over
    // several rows, need controlProperty. An unknown name gives an invalid QVariant, which the
    // helpers below turn into their empty value.
    QVariant propertyValue(std::string_view property) const;
    int32_t int32Property(std::string_view property) const;
    uint64_t uint64Property(std::string_view property) const;
    float floatProperty(std::string_view property) const;
    // Does its own table lookup instead of calling propertyValue, because it needs the row's flags
    // as well as the value.
    bool boolProperty(std::string_view property) const;
    QColor colorProperty(std::string_view property) const;
    QImage imageProperty(std::string_view property) const;
    // Accepts only a QString; text stored as a byte array gives an empty string, as a missing
    // entry does.
    QString textProperty(std::string_view property) const;
    // Goes through all rows of the property and puts each ControlField row's value at its slot, so
    // the field order comes from the table and not from the order of the list.
    LPControlParams controlProperty(std::string_view property) const;

    // Kept in the order given. That order matters: it decides which of two entries with the same
    // id is used, and the order of the tip pictures.
    QVariantList m_params;
};

} // namespace strokara
