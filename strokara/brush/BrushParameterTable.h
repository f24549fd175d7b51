#pragma once
// The brush parameters, described once: every parameter id that lists and
// brush files carry, the canvas property it stands for, how its value is
// stored, and what a reset gives it. Reading, writing, applying, resetting
// and the list accessors are all driven by this table.
//
// Immutable data; usable from any thread.

#include "strokara/brush/BrushTarget.h"

#include <QtCore/QLatin1String>

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace strokara {

// Keys of a parameter entry (a QVariantMap).
inline constexpr QLatin1String kBrushParamIDValueKey("ID");
inline constexpr QLatin1String kBrushParamMethodValueKey("Method");
inline constexpr QLatin1String kBrushParamPropertyValueKey("Property");
inline constexpr QLatin1String kBrushParamPropertyTypeKey("PropertyType");

// Keys of a brush entry (a QVariantMap).
inline constexpr QLatin1String kBrushNameKey("BrushName");
inline constexpr QLatin1String kBrushVersionKey("BrushVersion");
inline constexpr QLatin1String kBrushParamsKey("BrushParams");

// Brush file versions.
inline constexpr int32_t kBrushVersionCurrent = 200;
inline constexpr int32_t kBrushVersionLegacy = 100;

enum class BrushParameterRole : uint8_t {
    Property,       // sets one canvas property
    ControlField,   // one field of a control triple
    TipImage,       // one tip picture (PNG data), one entry per picture
    LegacySwitch,   // version 100: a dynamics switch
    LegacyIndex,    // version 100: a control-table index
    ListOnly,       // readable from a list, never applied
    Ignored,        // read and passed over
};

enum class BrushReset : uint8_t {
    Kept,           // a reset leaves the property as it is
    Value,          // a reset sets resetValue (a null picture for pictures)
    SubLineTip,     // a reset sets the sub-line tip picture from the resources
};

// Fields of LPControlParams, in storage order.
enum BrushControlField : int8_t { kControlPressure = 0, kControlAltitude = 1, kControlSpeed = 2 };

// Legacy switches and control indices of version-100 brushes.
enum BrushLegacySwitch : int8_t {
    kLegacyShapeSwitch, kLegacyScatterSwitch, kLegacyColorSwitch, kLegacyFlowSwitch, kLegacyTextureSwitch,
    kLegacySwitchCount
};
enum BrushLegacyIndex : int8_t {
    kLegacyRadiusIndex, kLegacyAngleIndex, kLegacyRoundnessIndex, kLegacyScatterIndex, kLegacyCountIndex,
    kLegacyColorIndex, kLegacyFlowIndex, kLegacyTextureIndex, kLegacyIndexCount
};

enum BrushParameterFlag : uint8_t {
    kBrushTruncateOnApply = 1,      // the apply drops the fraction
    kBrushBoolFromFloat = 2,        // the list accessor truncates the float value
    kBrushBoolWrittenAsNumber = 4,  // the canvas's list holds 0.0 or 1.0
};

// The getter and setter of one canvas property.
template <typename T, typename Arg = T>
struct BrushAccess {
    T (BrushTarget::*get)() const;
    void (BrushTarget::*set)(Arg);
};

// BrushAccess{&BrushTarget::radius, &BrushTarget::setRadius} deduces both
// types from the pair; compilers without aggregate deduction need the guide.
template <typename T, typename Arg>
BrushAccess(T (BrushTarget::*)() const, void (BrushTarget::*)(Arg)) -> BrushAccess<T, Arg>;

using BrushPropertyAccess = std::variant<std::monostate,
    BrushAccess<bool>,
    BrushAccess<int32_t>,
    BrushAccess<uint64_t>,
    BrushAccess<float>,
    BrushAccess<QColor, const QColor &>,
    BrushAccess<QImage, const QImage &>,
    BrushAccess<QList<QImage>, const QList<QImage> &>,
    BrushAccess<QString, const QString &>,
    BrushAccess<LPControlParams>>;

struct BrushParameterInfo {
    int32_t id;
    std::string_view property;  // canvas property and list accessor; empty when none
    BrushParameterRole role;
    int32_t valueType;          // record value type (0x1001 ...) the id is stored with
    BrushReset reset;
    float resetValue;
    BrushPropertyAccess access;
    int8_t slot;                // control field, legacy switch or legacy index
    uint8_t flags;
};

// Every known id, in ascending order.
std::span<const BrushParameterInfo> brushParameterTable();
// The row of an id; nullptr for ids the table does not know.
const BrushParameterInfo *brushParameterInfo(int32_t id);
// The rows of a property (three for a control triple), in table order.
std::span<const BrushParameterInfo> brushParameterRows(std::string_view property);

// The ids whose properties a reset sets, in the order it sets them (a
// control triple appears once, by one of its ids, and is reset whole).
std::span<const int32_t> brushResetOrder();
// The ids of a canvas's own parameter list, in list order (0x2001 stands for
// the tip pictures, written only with picture tips).
std::span<const int32_t> brushCanvasListOrder();

// The setter name of a property: "radius" gives "setRadius:".
QString brushSetterName(std::string_view property);

} // namespace strokara
