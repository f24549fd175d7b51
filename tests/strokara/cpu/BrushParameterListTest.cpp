// Parameter lists: the hex-text operations, the list accessors and the
// consistency of the parameter table.

#include "strokara/brush/BrushParameterHexText.h"
#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"
#include "strokara/brush/OVBrush.h"
#include "strokara/brush/OVBrushInfo.h"
#include "strokara/brush/OVBrushManager.h"
#include "strokara/canvas/ImageOperations.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace strokara {
namespace {

// Builds one list entry under the fixed name "m", so a test varies just the id, the value and the
// type code. The lookups in these tests go by id, which is why entries can share a name.
QVariantMap param(uint32_t id, const QVariant &value, uint32_t type = 0x1005)
{
    return OVBrushManager::paramWithID(id, QStringLiteral("m"), value, type);
}

QByteArray tinyPng()
{
    QImage image(2, 2, QImage::Format_RGBA8888_Premultiplied);
    // A QImage built from a size has uninitialised pixels, so the fill is what makes the encoded
    // bytes the same on each run.
    image.fill(Qt::black);
    return UIImagePNGRepresentation(image);
}

TEST(BrushHexText, Operations)
{
    EXPECT_EQ(hexString(QStringLiteral("Az")), QStringLiteral("417A"));
    EXPECT_EQ(baseString(QStringLiteral("417A")), QStringLiteral("Az"));
    // Digits are read in pairs and an unpaired last digit is dropped: "417" gives 41, which is A,
    // and the 7 is ignored. A lone "4" has no pair at all, so the result is empty.
    EXPECT_EQ(baseString(QStringLiteral("417")), QStringLiteral("A"));
    EXPECT_EQ(baseString(QStringLiteral("4")), QString());
    EXPECT_EQ(hexString(QString()), QString());

    // This text has length one and is not empty. It checks that a zero character is carried as a
    // character and does not end the text.
    const QString nul(QChar(0));
    EXPECT_EQ(hexString(nul), QStringLiteral("00"));
    EXPECT_EQ(baseString(QStringLiteral("00")), nul);

    // Beyond Latin-1: two digits per UTF-8 byte, and back unchanged.
    const QString zhong(QChar(0x4E2D));
    EXPECT_EQ(hexString(zhong), QStringLiteral("E4B8AD"));
    EXPECT_EQ(baseString(hexString(zhong)), zhong);
    // The pairs are bytes, not a UTF-16 unit: 4E is N and 2D is the hyphen, although U+4E2D is the
    // character tested above.
    EXPECT_EQ(baseString(QStringLiteral("4E2D")), QStringLiteral("N-"));
    // Latin-1 texts written one byte per character still read.
    EXPECT_EQ(baseString(QStringLiteral("E9")), QString(QChar(0xE9)));
    // The two directions differ here. Writing U+00E9 gives its UTF-8 bytes C3A9, while a single E9
    // is not valid UTF-8 and is read as Latin-1, so both forms lead to the same character.
    EXPECT_EQ(baseString(hexString(QString(QChar(0xE9)))), QString(QChar(0xE9)));
    // A byte-order mark is kept.
    EXPECT_EQ(baseString(QStringLiteral("EFBBBF41")), QString(QChar(0xFEFF)) + QLatin1Char('A'));

    EXPECT_EQ(valueWithHexChar(QStringLiteral("f")), 15);
    // Bad input and a real zero give the same result, so a caller cannot detect an error from the
    // value. Text longer than one character counts as bad input.
    EXPECT_EQ(valueWithHexChar(QStringLiteral("G")), 0);
    EXPECT_EQ(valueWithHexChar(QStringLiteral("12")), 0);
    EXPECT_EQ(valueWithHexString(QString()), 0);
    EXPECT_EQ(valueWithHexString(QStringLiteral("1f")), 31);
    // Sixteen F digits set all 64 bits, which is -1 in two's complement; the value is not capped
    // at the signed maximum.
    EXPECT_EQ(hexValue(QStringLiteral("FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(hexStringWithValue(0), QStringLiteral("0"));
    // Negative numbers become 0 instead of showing their two's complement digits. Results are also
    // not padded to pairs, unlike the output of hexString.
    EXPECT_EQ(hexStringWithValue(-3), QStringLiteral("0"));
    EXPECT_EQ(hexStringWithValue(255), QStringLiteral("FF"));
    EXPECT_EQ(hexStringWithValue(4096), QStringLiteral("1000"));
    // The argument is clamped to 0 through 15, so -1 gives the lowest digit and 99 the highest.
    EXPECT_EQ(hexCharWithValue(-1), QStringLiteral("0"));
    EXPECT_EQ(hexCharWithValue(99), QStringLiteral("F"));
}

TEST(BrushParameterList, LookupReturnsTheFirstEntry)
{
    // With 0x2002 in the list twice, copying the entries into a map by id could let 40 replace 10.
    // The order of the list decides.
    const OVBrush brush(QVariantList{param(0x2002, 10.0f), param(0x2002, 40.0f)});
    EXPECT_EQ(brush.radius(), 10.0f);
    // An absent id yields an invalid QVariant, and the typed accessors turn absence into false, 0,
    // an invalid colour or a null image.
    EXPECT_FALSE(brush.paramValueForKey(0x2003).isValid());
    EXPECT_FALSE(brush.flipX());
    EXPECT_EQ(brush.blendType(), 0);
    EXPECT_FALSE(brush.renderColor().isValid());
    EXPECT_TRUE(brush.maskImage().isNull());
}

TEST(BrushParameterList, TypedAccessorsConvert)
{
    const OVBrush brush(QVariantList{
        param(0x3102, 0.5f),
        param(0x100B, 0.9f),              // smudgeControl: truncated float, so false
        param(0x2003, 0.9f),              // flipX: boolean value, so true
        param(0x300C, -1, 0x1004),        // trackNum: unsigned
        param(0x200A, 2.7, 0x1006),       // textureType: integer value
        param(0x1003, QColor(Qt::red), 0x1007),
        param(0x9001, QStringLiteral("void main(){}"), 0x1009),
        param(0x800F, QByteArray("no picture"), 0x100A),
        param(0x400B, tinyPng(), 0x100A),
    });
    const LPControlParams radiusControl = brush.radiusControl();
    // Just one id of the control triple is present. The final digit 2 of 0x3102 selects pressure,
    // and the fields whose ids are absent stay at zero.
    EXPECT_EQ(radiusControl.pressure, 0.5f);
    EXPECT_EQ(radiusControl.altitude, 0.0f);
    EXPECT_EQ(radiusControl.speed, 0.0f);
    EXPECT_FALSE(brush.smudgeControl());
    EXPECT_TRUE(brush.flipX());
    // The stored -1 wraps to the largest unsigned value; it is not clamped to 0.
    EXPECT_EQ(brush.trackNum(), UINT64_MAX);
    // 2.7 is cut to 2, where rounding would give 3.
    EXPECT_EQ(brush.textureType(), 2);
    EXPECT_EQ(brush.renderColor(), QColor(Qt::red));
    EXPECT_EQ(brush.baselineVertexShaderString(), QStringLiteral("void main(){}"));
    // Bytes that cannot be decoded look the same to the caller as a missing picture.
    EXPECT_TRUE(brush.maskImage().isNull());
    EXPECT_EQ(brush.slTextureImage().size(), QSize(2, 2));
}

TEST(BrushParameterList, TextureImagesSkipDataThatIsNoPicture)
{
    // Unlike the single-value accessors, textureImages gathers every 0x2001 entry, even with
    // another id in between. Of the four entries here, two hold a readable picture.
    const OVBrush brush(QVariantList{param(0x2001, tinyPng(), 0x100A), param(0x2001, QByteArray("x"), 0x100A),
                                     param(0x2002, 3.0f), param(0x2001, tinyPng(), 0x100A)});
    EXPECT_EQ(brush.textureImages().size(), 2);
}

TEST(BrushParameterList, EntryAndBrushAccessors)
{
    EXPECT_EQ(OVBrushInfo(QVariantMap{}).brushVersion(), 0);
    EXPECT_TRUE(OVBrushInfo(QVariantMap{}).brushName().isEmpty());
    // An invalid value leaves the key out of the map altogether, so contains() tells an entry
    // without a value from one that has it.
    const QVariantMap entry = OVBrushManager::paramWithID(0x2002, QStringLiteral("setRadius:"), QVariant(), 0x1005);
    EXPECT_FALSE(entry.contains(kBrushParamPropertyValueKey));
    // Both arguments are passed as uint32_t, yet the map must hold signed Int variants; storing
    // them directly would make them UInt.
    EXPECT_EQ(entry.value(kBrushParamIDValueKey).typeId(), QMetaType::Int);
    EXPECT_EQ(entry.value(kBrushParamPropertyTypeKey).typeId(), QMetaType::Int);
}

TEST(BrushParameterTable, IsConsistent)
{
    const auto table = brushParameterTable();
    std::set<std::string_view> resetProperties;
    for (const int32_t id : brushResetOrder()) {
        const BrushParameterInfo *row = brushParameterInfo(id);
        // ASSERT ends the test here, which protects the dereferences below from a null row.
        ASSERT_NE(row, nullptr) << id;
        EXPECT_NE(row->reset, BrushReset::Kept) << id;
        // insert() reports false for a repeat, so two ids of one property, such as two parts of a
        // control triple, may not both appear in the reset order.
        EXPECT_TRUE(resetProperties.insert(row->property).second) << row->property;
    }
    EXPECT_EQ(resetProperties.size(), 63u);
    // Every property with a reset value is reset exactly once.
    for (const BrushParameterInfo &row : table) {
        if (row.reset != BrushReset::Kept) {
            EXPECT_TRUE(resetProperties.count(row.property)) << row.property;
        }
        // std::monostate marks a row with no accessor. Property and control rows need one.
        if (row.role == BrushParameterRole::Property || row.role == BrushParameterRole::ControlField) {
            EXPECT_FALSE(std::holds_alternative<std::monostate>(row.access)) << row.id;
        }
    }
    // Control triples: fields 2, 3, 1 of the id are pressure, altitude, speed.
    for (const BrushParameterInfo &row : table) {
        if (row.role != BrushParameterRole::ControlField)
            continue;
        // For 0x3102 the mask leaves 2, so the slot must be pressure. A last digit other than 2 or
        // 3 is expected to mean speed.
        const int last = row.id & 0xF;
        EXPECT_EQ(row.slot, last == 2 ? kControlPressure : last == 3 ? kControlAltitude : kControlSpeed) << row.id;
        EXPECT_EQ(brushParameterRows(row.property).size(), 3u);
    }
    // The canvas's list: 88 entries, plus the sub-line picture and the tips.
    const auto order = brushCanvasListOrder();
    EXPECT_EQ(order.size(), 90u);
    // A set drops duplicates, so equal sizes prove that no id is listed twice.
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), order.size());
    for (const int32_t id : order) {
        const BrushParameterInfo *row = brushParameterInfo(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_TRUE(row->role == BrushParameterRole::Property || row->role == BrushParameterRole::ControlField
                    || row->role == BrushParameterRole::TipImage) << id;
    }
    // Unknown ids give a null pointer, not a default row, so callers must check before using the
    // result.
    EXPECT_EQ(brushParameterInfo(0), nullptr);
    EXPECT_EQ(brushParameterInfo(0x3005), nullptr);
    EXPECT_EQ(brushSetterName("slTextureImage"), QStringLiteral("setSlTextureImage:"));

    // Spot checks of the reset column.
    const std::map<int32_t, float> resets{{0x1002, 1.0f}, {0x1008, 0.5f}, {0x2002, 32.0f}, {0x2008, 0.2f},
                                          {0x200B, 0.5f}, {0x3008, 50.0f}, {0x3007, 0.3f}, {0x3009, 0.4f},
                                          {0x400D, 32.0f}, {0x4006, 1.0f}, {0x800E, 1.0f}, {0x7004, 1.0f}};
    // The map holds float, so values such as 0.2f are compared exactly, with no tolerance.
    for (const auto &[id, value] : resets)
        EXPECT_EQ(brushParameterInfo(id)->resetValue, value) << id;
    for (const int32_t kept : {0x1003, 0x1004, 0x100B, 0x100C, 0x100D, 0x2001, 0x200C, 0x200D, 0x200E, 0x3016,
                               0x600C, 0x9006})
        EXPECT_EQ(brushParameterInfo(kept)->reset, BrushReset::Kept) << kept;
}

TEST(BrushParameterValue, ColorComponentsTruncate)
{
    int16_t c[4];
    BrushParameterValue::colorComponents(QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f), c);
    EXPECT_EQ(c[0], 255);
    // 0.5 times 255 is about 127.5, which is cut to 127; rounding would give 128.
    EXPECT_EQ(c[1], 127);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 255);
    // Stored multiples of 1/255 come back as themselves.
    for (int16_t v = 0; v <= 255; ++v) {
        // Truncation makes the round trip delicate: a product just below v would come back as v -
        // 1.
        BrushParameterValue::colorComponents(BrushParameterValue::colorFromComponents(v, v, v, v), c);
        ASSERT_EQ(c[0], v);
        ASSERT_EQ(c[3], v);
    }
    EXPECT_EQ(BrushParameterValue::colorComponent(0.999f), 254);
    // The limit is that of int16_t, not 255, so a component beyond 1.0 can exceed the usual colour
    // range.
    EXPECT_EQ(BrushParameterValue::colorComponent(1e9f), 32767);
    // Converting an out-of-range double to an integer is undefined in C++, so the value has to be
    // limited before the cast.
    EXPECT_EQ(BrushParameterValue::integerValue(QVariant(1e300)), INT64_MAX);
    EXPECT_EQ(BrushParameterValue::integerValue(QVariant(-2.9)), -2);
    // The 32-bit conversion keeps the low bits: 0x100000005 loses its top bit and leaves 5. This
    // differs from integerValue, which saturates on a huge double.
    EXPECT_EQ(BrushParameterValue::int32Value(QVariant(qulonglong(0x1'0000'0005ULL))), 5);
}

} // namespace
} // namespace strokara
