/*
 * Holds the constant table of brush parameters and answers lookups on it by id and by property
 * name. Local macros build the rows at compile time, and a static assertion checks the id order
 * that the binary search relies on. Two further id lists give the order of a reset and of a
 * canvas's own list; their ids are resolved through the same table. The lookups hand out pointers
 * and spans into static arrays, so results stay valid for the whole run and nothing needs freeing.
 */
#include "strokara/brush/BrushParameterTable.h"

#include "strokara/brush/OBRFile.h"

#include <algorithm>
#include <array>

namespace strokara {

namespace {

using Role = BrushParameterRole;
using Reset = BrushReset;

// Row builders, so each row reads as: id, property, type, reset, value.
#define STROKARA_ACCESS(name, Name) BrushAccess{&BrushTarget::name, &BrushTarget::set##Name}

// The name is passed in both spellings because the preprocessor can't change case: `radius,
// Radius` yields the text "radius", the getter BrushTarget::radius and the setter
// BrushTarget::setRadius. A renamed canvas property therefore also changes the text that
// brushParameterRows() matches.
#define PROPERTY(id, name, Name, type, reset, value) \
    BrushParameterInfo{id, #name, Role::Property, type, reset, value, STROKARA_ACCESS(name, Name), 0, 0}
// Same row with flags, which are bits and may be combined with |, as 0x200D does.
#define PROPERTY_FLAGS(id, name, Name, type, reset, value, flags) \
    BrushParameterInfo{id, #name, Role::Property, type, reset, value, STROKARA_ACCESS(name, Name), 0, flags}
// The accessors are those of the whole control triple, shared by its three rows; only the slot
// tells which field a row stands for. Setting one field thus means reading the triple, changing
// that field and setting it again.
#define FIELD(id, name, Name, field) \
    BrushParameterInfo{id, #name, Role::ControlField, kOBRTypeFloat, Reset::Value, 0.0f, \
                       STROKARA_ACCESS(name, Name), field, 0}
// No property and no accessors: `access` holds std::monostate, so code that visits it has to
// handle that case. The slot is a BrushLegacySwitch.
#define LEGACY_SWITCH(id, slot) \
    BrushParameterInfo{id, {}, Role::LegacySwitch, kOBRTypeBool, Reset::Kept, 0.0f, {}, slot, 0}
// Here the slot is a BrushLegacyIndex. Slot numbers overlap between the roles: 0 is
// kLegacyRadiusIndex here, kLegacyShapeSwitch in a switch row and kControlPressure in a field row,
// so the role must be checked before the slot is used.
#define LEGACY_INDEX(id, slot) \
    BrushParameterInfo{id, {}, Role::LegacyIndex, kOBRTypeInt, Reset::Kept, 0.0f, {}, slot, 0}
// Keeps the id known along with its value type, so that a lookup finds a row instead of nullptr.
#define IGNORED(id, type) BrushParameterInfo{id, {}, Role::Ignored, type, Reset::Kept, 0.0f, {}, 0, 0}
// Has a property name, so brushParameterRows() finds it, but no accessors to get or set it on a
// canvas.
#define LIST_ONLY(id, name) \
    BrushParameterInfo{id, #name, Role::ListOnly, kOBRTypeString, Reset::Kept, 0.0f, {}, 0, 0}

// Short names for the type column; each must match the kind of value that the id is stored with,
// since the row carries it as valueType.
constexpr int32_t B = kOBRTypeBool;
constexpr int32_t I = kOBRTypeInt;
constexpr int32_t F = kOBRTypeFloat;
constexpr int32_t C = kOBRTypeColor;
constexpr int32_t D = kOBRTypeData;
constexpr int32_t T = kOBRTypeString;
// In a KEPT row the value column is a mere filler, as no such id stands in kResetOrder.
constexpr auto KEPT = Reset::Kept;
constexpr auto RESET = Reset::Value;

// Rows must stay in ascending id order, and rows of one property must stay next to each other. The
// array size follows from the rows, so adding one needs no count. Reset values are floats whatever
// the type: 1.0f stands for true in pointsDistanceEnabled and for the integer 1 in blendType,
// while for maskImage the value means a null picture. Ids may have gaps; 0x2009, for example, has
// no row and is unknown to the lookups.
constexpr std::array kTable = {
    // Basic and smudge settings.
    PROPERTY(0x1001, brushType, BrushType, I, RESET, 0.0f),
    PROPERTY(0x1002, blendType, BlendType, I, RESET, 1.0f),
    PROPERTY(0x1003, renderColor, RenderColor, C, KEPT, 0.0f),
    PROPERTY(0x1004, backRenderColor, BackRenderColor, C, KEPT, 0.0f),
    PROPERTY(0x1005, colorFul, ColorFul, B, RESET, 0.0f),
    PROPERTY(0x1006, opacity, Opacity, F, RESET, 1.0f),
    PROPERTY(0x1007, flow, Flow, F, RESET, 1.0f),
    PROPERTY(0x1008, moistQuantity, MoistQuantity, F, RESET, 0.5f),
    PROPERTY(0x1009, loadQuantity, LoadQuantity, F, RESET, 1.0f),
    PROPERTY(0x100A, mixQuantity, MixQuantity, F, RESET, 1.0f),
    PROPERTY_FLAGS(0x100B, smudgeControl, SmudgeControl, B, KEPT, 0.0f, kBrushBoolFromFloat),
    PROPERTY(0x100C, smudgeControlValue, SmudgeControlValue, F, KEPT, 0.0f),
    PROPERTY(0x100D, lineProcessType, LineProcessType, I, KEPT, 0.0f),

    // Tip shape and spacing.
    BrushParameterInfo{0x2001, "textureImages", Role::TipImage, D, KEPT, 0.0f,
                       STROKARA_ACCESS(textureImages, TextureImages), 0, 0},
    PROPERTY(0x2002, radius, Radius, F, RESET, 32.0f),
    PROPERTY(0x2003, flipX, FlipX, B, RESET, 0.0f),
    PROPERTY(0x2004, flipY, FlipY, B, RESET, 0.0f),
    PROPERTY(0x2005, radian, Radian, F, RESET, 0.0f),
    PROPERTY(0x2006, roundness, Roundness, F, RESET, 1.0f),
    PROPERTY(0x2007, pointsDistanceEnabled, PointsDistanceEnabled, B, RESET, 1.0f),
    PROPERTY(0x2008, pointsDistance, PointsDistance, F, RESET, 0.2f),
    PROPERTY(0x200A, textureType, TextureType, I, RESET, 0.0f),
    PROPERTY(0x200B, hardness, Hardness, F, RESET, 0.5f),
    PROPERTY(0x200C, textureControlValue, TextureControlValue, F, KEPT, 0.0f),
    PROPERTY_FLAGS(0x200D, startRadianEnable, StartRadianEnable, B, KEPT, 0.0f,
                   kBrushBoolFromFloat | kBrushBoolWrittenAsNumber),
    PROPERTY_FLAGS(0x200E, moveRadianEnable, MoveRadianEnable, B, KEPT, 0.0f,
                   kBrushBoolFromFloat | kBrushBoolWrittenAsNumber),

    // Radius, angle and roundness dynamics.
    LEGACY_SWITCH(0x3001, kLegacyShapeSwitch),
    PROPERTY(0x3002, radiusTingle, RadiusTingle, F, RESET, 0.0f),
    LEGACY_INDEX(0x3003, kLegacyRadiusIndex),
    IGNORED(0x3004, F),
    PROPERTY(0x3006, minRadius, MinRadius, F, RESET, 0.0f),
    PROPERTY(0x3007, speedSencitive, SpeedSencitive, F, RESET, 0.3f),
    PROPERTY(0x3008, sensitivity, Sensitivity, F, RESET, 50.0f),
    PROPERTY(0x3009, startRadius, StartRadius, F, RESET, 0.4f),
    PROPERTY(0x300A, strokeControlValue, StrokeControlValue, F, RESET, 1.0f),
    PROPERTY(0x300B, endRadius, EndRadius, F, RESET, 0.4f),
    PROPERTY(0x300C, trackNum, TrackNum, I, RESET, 0.0f),
    PROPERTY(0x300D, radianTingle, RadianTingle, F, RESET, 0.0f),
    LEGACY_INDEX(0x300E, kLegacyAngleIndex),
    IGNORED(0x300F, F),
    PROPERTY(0x3010, roundnessTingle, RoundnessTingle, F, RESET, 0.0f),
    PROPERTY(0x3011, minRoundness, MinRoundness, F, RESET, 0.0f),
    LEGACY_INDEX(0x3012, kLegacyRoundnessIndex),
    IGNORED(0x3013, F),
    PROPERTY_FLAGS(0x3014, flipXTingle, FlipXTingle, B, RESET, 0.0f, kBrushBoolFromFloat),
    PROPERTY_FLAGS(0x3015, flipYTingle, FlipYTingle, B, RESET, 0.0f, kBrushBoolFromFloat),
    PROPERTY(0x3016, maxRadius, MaxRadius, F, KEPT, 0.0f),
    FIELD(0x3101, radiusControl, RadiusControl, kControlSpeed),
    FIELD(0x3102, radiusControl, RadiusControl, kControlPressure),
    FIELD(0x3103, radiusControl, RadiusControl, kControlAltitude),
    FIELD(0x3201, radianControl, RadianControl, kControlSpeed),
    FIELD(0x3202, radianControl, RadianControl, kControlPressure),
    FIELD(0x3203, radianControl, RadianControl, kControlAltitude),
    FIELD(0x3301, roundnessControl, RoundnessControl, kControlSpeed),
    FIELD(0x3302, roundnessControl, RoundnessControl, kControlPressure),
    FIELD(0x3303, roundnessControl, RoundnessControl, kControlAltitude),

    // Scattering and sub line.
    LEGACY_SWITCH(0x4001, kLegacyScatterSwitch),
    PROPERTY(0x4002, disTwoAxes, DisTwoAxes, B, RESET, 0.0f),
    PROPERTY(0x4003, distribution, Distribution, F, RESET, 0.0f),
    LEGACY_INDEX(0x4004, kLegacyScatterIndex),
    IGNORED(0x4005, F),
    PROPERTY_FLAGS(0x4006, distributionCount, DistributionCount, F, RESET, 1.0f, kBrushTruncateOnApply),
    PROPERTY(0x4007, distributionCountTingle, DistributionCountTingle, F, RESET, 0.0f),
    LEGACY_INDEX(0x4008, kLegacyCountIndex),
    IGNORED(0x4009, F),
    PROPERTY(0x400A, repeatedlyRenderEnabled, RepeatedlyRenderEnabled, B, RESET, 0.0f),
    PROPERTY(0x400B, slTextureImage, SlTextureImage, D, Reset::SubLineTip, 0.0f),
    PROPERTY(0x400D, slRadius, SlRadius, F, RESET, 32.0f),
    PROPERTY(0x400E, slPointsDistance, SlPointsDistance, F, RESET, 0.2f),
    PROPERTY(0x400F, slDistribution, SlDistribution, F, RESET, 0.0f),
    PROPERTY(0x4010, slDistbTwoAxes, SlDistbTwoAxes, B, RESET, 0.0f),
    PROPERTY_FLAGS(0x4011, slDistbCount, SlDistbCount, F, RESET, 1.0f, kBrushTruncateOnApply),
    PROPERTY(0x4012, slRadiusRelationType, SlRadiusRelationType, I, RESET, 0.0f),
    PROPERTY(0x4013, relationValue, RelationValue, F, RESET, 0.0f),
    FIELD(0x4101, distributionControl, DistributionControl, kControlSpeed),
    FIELD(0x4102, distributionControl, DistributionControl, kControlPressure),
    FIELD(0x4103, distributionControl, DistributionControl, kControlAltitude),
    FIELD(0x4201, distributionCountControl, DistributionCountControl, kControlSpeed),
    FIELD(0x4202, distributionCountControl, DistributionCountControl, kControlPressure),
    FIELD(0x4203, distributionCountControl, DistributionCountControl, kControlAltitude),

    // Colour dynamics.
    LEGACY_SWITCH(0x5001, kLegacyColorSwitch),
    PROPERTY(0x5002, colorTingle, ColorTingle, F, RESET, 0.0f),
    LEGACY_INDEX(0x5003, kLegacyColorIndex),
    IGNORED(0x5004, F),
    PROPERTY(0x5005, hueTingle, HueTingle, F, RESET, 0.0f),
    PROPERTY(0x5006, saturationTingle, SaturationTingle, F, RESET, 0.0f),
    PROPERTY(0x5007, brightnessTingle, BrightnessTingle, F, RESET, 0.0f),
    FIELD(0x5101, colorControl, ColorControl, kControlSpeed),
    FIELD(0x5102, colorControl, ColorControl, kControlPressure),
    FIELD(0x5103, colorControl, ColorControl, kControlAltitude),

    // Flow dynamics.
    LEGACY_SWITCH(0x6001, kLegacyFlowSwitch),
    PROPERTY(0x6006, flowTingle, FlowTingle, F, RESET, 0.0f),
    LEGACY_INDEX(0x6007, kLegacyFlowIndex),
    PROPERTY(0x6008, decay, Decay, F, RESET, 0.0f),
    PROPERTY(0x6009, minFlow, MinFlow, F, RESET, 0.0f),
    PROPERTY(0x600C, maxFlow, MaxFlow, F, KEPT, 0.0f),
    FIELD(0x6101, flowControl, FlowControl, kControlSpeed),
    FIELD(0x6102, flowControl, FlowControl, kControlPressure),
    FIELD(0x6103, flowControl, FlowControl, kControlAltitude),

    // Smoothing.
    PROPERTY(0x7004, smoothEnabled, SmoothEnabled, B, RESET, 1.0f),

    // Texture dynamics and mask.
    LEGACY_SWITCH(0x8001, kLegacyTextureSwitch),
    PROPERTY(0x8002, textureTingleEnabled, TextureTingleEnabled, B, RESET, 0.0f),
    IGNORED(0x8003, I),
    IGNORED(0x8004, I),
    LEGACY_INDEX(0x8005, kLegacyTextureIndex),
    IGNORED(0x8006, F),
    PROPERTY(0x800D, needMaskTexture, NeedMaskTexture, B, RESET, 0.0f),
    PROPERTY(0x800E, maskScale, MaskScale, F, RESET, 1.0f),
    PROPERTY(0x800F, maskImage, MaskImage, D, RESET, 0.0f),
    FIELD(0x8101, textureControl, TextureControl, kControlSpeed),
    FIELD(0x8102, textureControl, TextureControl, kControlPressure),
    FIELD(0x8103, textureControl, TextureControl, kControlAltitude),

    // Shader texts.
    LIST_ONLY(0x9001, baselineVertexShaderString),
    LIST_ONLY(0x9002, baselineFragmentShaderString),
    LIST_ONLY(0x9003, sublineVertexShaderString),
    LIST_ONLY(0x9004, sublineFragmentShaderString),
    PROPERTY(0x9006, blendFragmentShaderString, BlendFragmentShaderString, T, KEPT, 0.0f),
};

#undef STROKARA_ACCESS
#undef PROPERTY
#undef PROPERTY_FLAGS
#undef FIELD
#undef LEGACY_SWITCH
#undef LEGACY_INDEX
#undef IGNORED
#undef LIST_ONLY

// Being constexpr, this runs in the static_assert below, so a misplaced row stops the build
// instead of making lookups miss at run time.
constexpr bool ascendingIds()
{
    for (size_t i = 1; i < kTable.size(); ++i) {
        // Equality fails too, which rules out two rows with the same id.
        if (kTable[i - 1].id >= kTable[i].id)
            return false;
    }
    return true;
}
static_assert(ascendingIds(), "brush parameter ids must be unique and ascending");

// Contains each row whose reset is not Kept, with a control triple represented by its speed id
// alone, such as 0x3101 for radiusControl. A new property with a reset value must be added here as
// well, or a reset will not reach it. The count must be raised with it: too many ids do not
// compile, while a count set too high fills the rest with id 0, which has no row.
constexpr std::array<int32_t, 63> kResetOrder = {
    0x1001, 0x1002, 0x1008, 0x1009, 0x100A, 0x1005, 0x1006, 0x1007, 0x200A, 0x200B,
    0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x3002, 0x3101, 0x3006,
    0x3008, 0x3007, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D, 0x3201, 0x3010, 0x3301,
    0x3011, 0x3014, 0x3015, 0x4002, 0x4003, 0x4101, 0x4006, 0x4007, 0x4201, 0x8002,
    0x8101, 0x800D, 0x800E, 0x800F, 0x400A, 0x400B, 0x400D, 0x400E, 0x400F, 0x4010,
    0x4011, 0x4012, 0x4013, 0x5002, 0x5101, 0x5005, 0x5006, 0x5007, 0x6006, 0x6101,
    0x6008, 0x6009, 0x7004,
};

// Covers the Property and ControlField ids of the table except 0x9006, plus 0x2001 for the tips.
// Unlike in the reset order, the three ids of a control triple are all listed, as each is an entry
// of its own. The order is independent of the table's, so a new row appears in a canvas's list
// only once its id is placed here and the count raised.
constexpr std::array<int32_t, 90> kCanvasListOrder = {
    0x1001, 0x1002, 0x1003, 0x1006, 0x2002, 0x1007, 0x300C, 0x1008, 0x1009, 0x100A,
    0x100B, 0x100C, 0x200A, 0x200B, 0x200C, 0x2001, 0x2003, 0x2004, 0x800D, 0x800E,
    0x800F, 0x2007, 0x2008, 0x7004, 0x3008, 0x3007, 0x1005, 0x100D, 0x3006, 0x3016,
    0x3009, 0x300A, 0x300B, 0x3002, 0x3101, 0x3102, 0x3103, 0x4002, 0x4003, 0x4101,
    0x4102, 0x4103, 0x4006, 0x4007, 0x4201, 0x4202, 0x4203, 0x2005, 0x200D, 0x200E,
    0x3014, 0x3015, 0x300D, 0x3201, 0x3202, 0x3203, 0x2006, 0x3010, 0x3011, 0x3301,
    0x3302, 0x3303, 0x6009, 0x600C, 0x6006, 0x6101, 0x6102, 0x6103, 0x6008, 0x8002,
    0x8101, 0x8102, 0x8103, 0x1004, 0x5002, 0x5101, 0x5102, 0x5103, 0x5005, 0x5006,
    0x5007, 0x400A, 0x400B, 0x400D, 0x400E, 0x400F, 0x4010, 0x4011, 0x4012, 0x4013,
};

} // namespace

// The span refers to static storage, so a caller may keep it without copying the rows.
std::span<const BrushParameterInfo> brushParameterTable() { return kTable; }

const BrushParameterInfo *brushParameterInfo(int32_t id)
{
    // lower_bound gives the first row whose id is not below the key, which need not be the one
    // asked for. For 0x2009 it stops at 0x200A, and above the last id it gives the end; the check
    // below turns both into nullptr.
    const auto found = std::lower_bound(kTable.begin(), kTable.end(), id,
        [](const BrushParameterInfo &row, int32_t key) { return row.id < key; });
    return found != kTable.end() && found->id == id ? &*found : nullptr;
}

std::span<const BrushParameterInfo> brushParameterRows(std::string_view property)
{
    // Legacy and ignored rows have an empty property, so an empty name would match the first of
    // them; the extra test makes it find nothing.
    const auto first = std::find_if(kTable.begin(), kTable.end(),
        [&](const BrushParameterInfo &row) { return !property.empty() && row.property == property; });
    // The rows are taken as one unbroken run: "radiusControl" starts at 0x3101 and ends before
    // 0x3201, three rows. A row placed apart from its run would be left out. For an unknown name
    // both ends are the table's end and the span is empty.
    auto last = first;
    while (last != kTable.end() && last->property == property)
        ++last;
    return {first, last};
}

std::span<const int32_t> brushResetOrder() { return kResetOrder; }

std::span<const int32_t> brushCanvasListOrder() { return kCanvasListOrder; }

QString brushSetterName(std::string_view property)
{
    // The size is passed along because a string_view need not end in a null character.
    QString name = QString::fromLatin1(property.data(), qsizetype(property.size()));
    // An empty name has no first character to change, and gives "set:". Only the first letter is
    // raised: "slRadius" gives "setSlRadius:".
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return QStringLiteral("set") + name + QLatin1Char(':');
}

} // namespace strokara
