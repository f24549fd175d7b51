// Applying parameter lists to a brush target: the reset, the per-entry
// rules, the version-100 completion, and lists built from a target.

#include "tests/strokara/cpu/FakeBrushTarget.h"

#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"
#include "strokara/brush/OVBrushInfo.h"
#include "strokara/brush/OVBrushManager.h"
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace strokara {
namespace {

using test::FakeBrushTarget;

// The method name is a dummy, so the tests here work only because entries are applied by their id.
// The default type goes with float values; callers pass another type for switches, whole numbers,
// colours, texts and pictures.
QVariantMap param(uint32_t id, const QVariant &value, uint32_t type = 0x1005)
{
    return OVBrushManager::paramWithID(id, QStringLiteral("m"), value, type);
}

// The tests recognise a picture by its side length, so different pictures in one list need
// different sides.
QByteArray png(int side, QRgb fill = qRgba(0, 0, 0, 255))
{
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    image.fill(fill);
    return UIImagePNGRepresentation(image);
}

// Compares exactly: the expected numbers are either stored floats copied through or whole numbers.
void expectControl(LPControlParams actual, float pressure, float altitude, float speed)
{
    EXPECT_EQ(actual.pressure, pressure);
    EXPECT_EQ(actual.altitude, altitude);
    EXPECT_EQ(actual.speed, speed);
}

TEST(BrushReset, SetsDefaultsInTheFixedOrder)
{
    FakeBrushTarget target;
    // The side of 3 marks this picture, so the checks below can tell that the sub line received it
    // from the reset.
    target.subLineTip = QImage(3, 3, QImage::Format_RGBA8888_Premultiplied);
    target.setRenderColor(Qt::blue);
    target.setMaxRadius(0.7f);
    target.setSmudgeControlValue(25.0f);
    // Drops the calls recorded while preparing the target, so that what remains comes from the
    // reset alone.
    target.calls.clear();
    target.resetParams();

    const std::vector<std::string> expected{
        "setBrushType", "setBlendType", "setMoistQuantity", "setLoadQuantity", "setMixQuantity", "setColorFul",
        "setOpacity", "setFlow", "setTextureType", "setHardness", "setRadius", "setFlipX", "setFlipY", "setRadian",
        "setRoundness", "setPointsDistanceEnabled", "setPointsDistance", "setRadiusTingle", "setRadiusControl",
        "setMinRadius", "setSensitivity", "setSpeedSencitive", "setStartRadius", "setStrokeControlValue",
        "setEndRadius", "setTrackNum", "setRadianTingle", "setRadianControl", "setRoundnessTingle",
        "setRoundnessControl", "setMinRoundness", "setFlipXTingle", "setFlipYTingle", "setDisTwoAxes",
        "setDistribution", "setDistributionControl", "setDistributionCount", "setDistributionCountTingle",
        "setDistributionCountControl", "setTextureTingleEnabled", "setTextureControl", "setNeedMaskTexture",
        "setMaskScale", "setMaskImage", "setRepeatedlyRenderEnabled", "setSlTextureImage", "setSlRadius",
        "setSlPointsDistance", "setSlDistribution", "setSlDistbTwoAxes", "setSlDistbCount",
        "setSlRadiusRelationType", "setRelationValue", "setColorTingle", "setColorControl", "setHueTingle",
        "setSaturationTingle", "setBrightnessTingle", "setFlowTingle", "setFlowControl", "setDecay", "setMinFlow",
        "setSmoothEnabled"};
    // Compares names, number and order at once: a setter added, left out or moved fails here. The
    // setters for render colour, maximum radius and smudge control are not in the list, which is
    // why those values survive.
    EXPECT_EQ(target.calls, expected);

    EXPECT_EQ(target.blendType(), 1);
    EXPECT_EQ(target.radius(), 32.0f);
    EXPECT_EQ(target.moistQuantity(), 0.5f);
    EXPECT_EQ(target.pointsDistance(), 0.2f);
    EXPECT_EQ(target.hardness(), 0.5f);
    EXPECT_EQ(target.sensitivity(), 50.0f);
    EXPECT_EQ(target.speedSencitive(), 0.3f);
    EXPECT_EQ(target.startRadius(), 0.4f);
    EXPECT_EQ(target.endRadius(), 0.4f);
    EXPECT_EQ(target.strokeControlValue(), 1.0f);
    EXPECT_EQ(target.distributionCount(), 1.0f);
    EXPECT_EQ(target.slRadius(), 32.0f);
    EXPECT_EQ(target.slPointsDistance(), 0.2f);
    EXPECT_EQ(target.maskScale(), 1.0f);
    EXPECT_TRUE(target.pointsDistanceEnabled());
    EXPECT_TRUE(target.smoothEnabled());
    EXPECT_EQ(target.slTextureImage().size(), QSize(3, 3));
    // Kept.
    EXPECT_EQ(target.renderColor(), QColor(Qt::blue));
    EXPECT_EQ(target.maxRadius(), 0.7f);
    EXPECT_EQ(target.smudgeControlValue(), 25.0f);

    // Without the sub-line picture the sub line keeps its picture.
    target.subLineTip = QImage();
    target.resetParams();
    // A missing picture must not replace the present one with a null image, so the 3 by 3 picture
    // of the first reset is still there.
    EXPECT_EQ(target.slTextureImage().size(), QSize(3, 3));
}

TEST(BrushReset, LoadsTheSoftRoundSubLineTipFromTheResources)
{
    // The qualified name calls the version of the base class even if the fake overrides it, so the
    // picture really comes from the resources.
    const QImage tip = FakeBrushTarget().BrushTarget::resetSubLineTextureImage();
    ASSERT_FALSE(tip.isNull());
    EXPECT_EQ(tip.format(), QImage::Format_RGBA8888_Premultiplied);
}

TEST(BrushApply, EmptyListResetsAndKeepsTheColour)
{
    FakeBrushTarget target;
    target.setRenderColor(Qt::green);
    target.setRadius(80.0f);
    // An empty list is still a list: the reset runs, taking the radius from 80 to 32, and the call
    // succeeds.
    EXPECT_TRUE(OVBrushManager::resetDrawView(&target, QVariantList{}, 200));
    EXPECT_EQ(target.radius(), 32.0f);
    EXPECT_EQ(target.renderColor(), QColor(Qt::green));
}

TEST(BrushApply, NothingWithoutTargetOrList)
{
    FakeBrushTarget target;
    target.setRadius(80.0f);
    target.calls.clear();
    // No list differs from an empty one: the call fails before the reset, so not a single setter
    // runs and the radius stays 80.
    EXPECT_FALSE(OVBrushManager::resetDrawView(&target, std::nullopt, 200));
    EXPECT_FALSE(OVBrushManager::resetDrawView(nullptr, QVariantList{}, 200));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(target.radius(), 80.0f);
}

TEST(BrushApply, EntryRules)
{
    struct Case {
        const char *name;
        QVariantList params;
        int32_t version;
        std::function<void(const FakeBrushTarget &)> check;
    };
    // Each row isolates one rule. A triple is filled field by field: 0x3102 sets the pressure and
    // 0x3101 the speed of the radius control, while the altitude keeps the 0 of the reset. The
    // sub-line switch 0x400A gives relation type 2 by itself, but an explicit 0x4012 with 1
    // prevails over it.
    const QList<Case> cases{
        {"last entry wins", {param(0x2002, 10.0f), param(0x2002, 40.0f)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.radius(), 40.0f); }},
        {"order does not matter", {param(0x1008, 0.7f), param(0x300C, 3, 0x1004)}, 200,
         [](const FakeBrushTarget &t) {
             EXPECT_EQ(t.trackNum(), 3u);
             EXPECT_EQ(t.moistQuantity(), 0.7f);
         }},
        {"other entries keep their reset", {param(0x300C, 3, 0x1004)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.moistQuantity(), 0.5f); }},
        {"field of a triple", {param(0x3102, 0.8f), param(0x3101, -0.5f)}, 200,
         [](const FakeBrushTarget &t) { expectControl(t.radiusControl(), 0.8f, 0.0f, -0.5f); }},
        {"fraction dropped", {param(0x4006, 2.7f), param(0x4011, 3.9f)}, 200,
         [](const FakeBrushTarget &t) {
             // Both counts are cut, not rounded: 2.7 would round to 3 and 3.9 to 4. The setters
             // still take floats.
             EXPECT_EQ(t.distributionCount(), 2.0f);
             EXPECT_EQ(t.slDistbCount(), 3.0f);
         }},
        {"version 200 ignores the legacy switch", {param(0x3001, true, 0x1001), param(0x3003, 7, 0x1004)}, 200,
         [](const FakeBrushTarget &t) { expectControl(t.radiusControl(), 0, 0, 0); }},
        {"unknown and ignored ids", {param(0, 1.0f), param(0x3004, 5.0f), param(0xFFFF, 5.0f)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.radius(), 32.0f); }},
        {"sub line relation becomes proportional", {param(0x400A, true, 0x1001)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.slRadiusRelationType(), 2u); }},
        {"explicit relation stays", {param(0x400A, true, 0x1001), param(0x4012, 1, 0x1004)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.slRadiusRelationType(), 1u); }},
        {"colour object", {param(0x1003, QColor(Qt::red), 0x1007)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.renderColor(), QColor(Qt::red)); }},
        {"colour of the wrong kind", {param(0x1003, 5, 0x1004)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.renderColor(), QColor(Qt::green)); }},
        {"mask only when the data is a picture", {param(0x800F, QByteArray("junk"), 0x100A)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_TRUE(t.maskImage().isNull()); }},
        {"mask picture", {param(0x800F, png(4), 0x100A)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.maskImage().size(), QSize(4, 4)); }},
        {"blend shader text", {param(0x9006, QStringLiteral("text"), 0x1009), param(0x9001, QStringLiteral("v"), 0x1009)}, 200,
         [](const FakeBrushTarget &t) { EXPECT_EQ(t.blendFragmentShaderString(), QStringLiteral("text")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row keeps the rows independent. It starts out green because the
        // reset leaves the colour alone, so a colour entry of the wrong kind shows by the green
        // remaining.
        FakeBrushTarget target;
        target.setRenderColor(Qt::green);
        // The call succeeds in the rows with unknown ids, a wrong type or unreadable data too:
        // such an entry is passed over and the rest of the list still counts.
        ASSERT_TRUE(OVBrushManager::resetDrawView(&target, c.params, c.version));
        c.check(target);
    }
}

TEST(BrushApply, TipPicturesOnlyWithPictureTips)
{
    // The middle entry is no picture and has to be skipped; sides 5 and 6 tell the two good ones
    // apart.
    const QVariantList tips{param(0x2001, png(5), 0x100A), param(0x2001, QByteArray("x"), 0x100A),
                            param(0x2001, png(6), 0x100A)};
    FakeBrushTarget target;
    // A picture the target already has, to show whether a list leaves the tips alone or replaces
    // them.
    target.setTextureImages({QImage(1, 1, QImage::Format_RGBA8888_Premultiplied)});

    QVariantList generated = tips;
    // Here the tip type stands before the pictures, in the second list behind them. Both must
    // work, so the decision about the pictures cannot depend on the entries met so far.
    generated.prepend(param(0x200A, 2, 0x1004));
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, generated, 200));
    EXPECT_EQ(target.textureType(), 2);
    // Still the single picture from before: with tip type 2 neither the reset nor the three
    // picture entries touch the tips.
    EXPECT_EQ(target.textureImages().size(), 1);

    QVariantList pictures = tips;
    pictures.append(param(0x200A, 0, 0x1004));
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, pictures, 200));
    // The pictures replace the old tip instead of joining it, which would make three, and they
    // keep the order of the list.
    ASSERT_EQ(target.textureImages().size(), 2);
    EXPECT_EQ(target.textureImages().at(0).width(), 5);
    EXPECT_EQ(target.textureImages().at(1).width(), 6);
}

TEST(BrushApply, LegacyCompletion)
{
    FakeBrushTarget target;
    // In version 100 a control comes from a switch and an index: 0x3001 on with index 7 in 0x3003
    // makes the radius control (1, 0, 0). The 0.9 given directly in 0x3202 has no effect, as the
    // radian and roundness controls are 0.
    const QVariantList radius7{param(0x3001, true, 0x1001), param(0x3003, 7, 0x1004), param(0x3202, 0.9f)};
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, radius7, 100));
    expectControl(target.radiusControl(), 1, 0, 0);
    expectControl(target.radianControl(), 0, 0, 0);
    expectControl(target.roundnessControl(), 0, 0, 0);
    // The list names neither maximum; version 100 sets both to 1.
    EXPECT_EQ(target.maxRadius(), 1.0f);
    EXPECT_EQ(target.maxFlow(), 1.0f);

    // The same list gives different results by version. Version 100 overrules the direct values:
    // without its switch the radius control is 0, and both maxima are 1. Version 200 takes them as
    // they stand, giving pressure 0.8 and maximum radius 0.3.
    const QVariantList pressureOnly{param(0x3102, 0.8f), param(0x3016, 0.3f), param(0x600C, 0.2f)};
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, pressureOnly, 100));
    expectControl(target.radiusControl(), 0, 0, 0);
    EXPECT_EQ(target.maxRadius(), 1.0f);
    EXPECT_EQ(target.maxFlow(), 1.0f);
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, pressureOnly, 200));
    expectControl(target.radiusControl(), 0.8f, 0, 0);
    EXPECT_EQ(target.maxRadius(), 0.3f);

    // Each table and each switch, including the ends of the index ranges.
    const QVariantList all{
        param(0x3001, true, 0x1001), param(0x3003, 11, 0x1004), param(0x300E, 12, 0x1004),
        param(0x3012, 10, 0x1004), param(0x4001, true, 0x1001), param(0x4004, 4, 0x1004),
        param(0x4008, 11, 0x1004), param(0x5001, true, 0x1001), param(0x5003, 5, 0x1004),
        param(0x6001, false, 0x1001), param(0x6007, 5, 0x1004), param(0x8001, true, 0x1001),
        param(0x8005, 9, 0x1004)};
    // The same index can mean different things, since the controls have their own tables: 11 gives
    // (1, 1, 1) for the radius but (0, 0, 0) for the distribution count. A table may also hold
    // negative factors, as index 4 of the distribution does with (-1, 0, -1).
    ASSERT_TRUE(OVBrushManager::resetDrawView(&target, all, 100));
    expectControl(target.radiusControl(), 1, 1, 1);
    expectControl(target.radianControl(), 0, 1, 0);
    expectControl(target.roundnessControl(), 0, 1, 0);
    expectControl(target.distributionControl(), -1, 0, -1);
    expectControl(target.distributionCountControl(), 0, 0, 0);
    expectControl(target.colorControl(), 0, 1, 1);
    // The switch 0x6001 is off, so index 5 in 0x6007 counts for nothing.
    expectControl(target.flowControl(), 0, 0, 0);
    expectControl(target.textureControl(), 0, 1, 0);
}

TEST(BrushApply, CanvasListOfATarget)
{
    FakeBrushTarget source;
    source.resetParams();
    // No target gives no list at all, which a caller can tell from an empty one.
    EXPECT_FALSE(OVBrushManager::paramsOfDrawView(nullptr).has_value());

    // Generated tip, no sub-line picture: 88 entries.
    source.setTextureType(1);
    source.setSlTextureImage(QImage());
    auto params = OVBrushManager::paramsOfDrawView(&source);
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(params->size(), 88);

    source.setTextureType(0);
    source.setTextureImages({QImage(4, 4, QImage::Format_RGBA8888_Premultiplied),
                             QImage(8, 8, QImage::Format_RGBA8888_Premultiplied)});
    source.setSlTextureImage(QImage(2, 2, QImage::Format_RGBA8888_Premultiplied));
    params = OVBrushManager::paramsOfDrawView(&source);
    // The 88 entries from before, one for each of the two tip pictures and one for the sub-line
    // picture. Missing pictures of these kinds have no entry.
    ASSERT_EQ(params->size(), 91);
    const QVariantMap first = params->at(0).toMap();
    EXPECT_EQ(first.value(kBrushParamIDValueKey).toInt(), 0x1001);
    EXPECT_EQ(first.value(kBrushParamMethodValueKey).toString(), QStringLiteral("setBrushType:"));
    // The tip pictures follow the first fifteen entries, so index 15 is the first of them. A new
    // entry placed before them moves this index and changes both totals.
    const QVariantMap tip = params->at(15).toMap();
    EXPECT_EQ(tip.value(kBrushParamIDValueKey).toInt(), 0x2001);
    EXPECT_EQ(tip.value(kBrushParamMethodValueKey).toString(), QStringLiteral("setTextureImages:"));
    EXPECT_EQ(tip.value(kBrushParamPropertyTypeKey).toInt(), 0x100A);
    for (const QVariant &item : *params) {
        const QVariantMap entry = item.toMap();
        if (entry.value(kBrushParamIDValueKey).toInt() == 0x3102) {
            // An entry for one field of a triple carries the name of the setter for the whole
            // triple.
            EXPECT_EQ(entry.value(kBrushParamMethodValueKey).toString(), QStringLiteral("setRadiusControl:"));
        }
        if (entry.value(kBrushParamIDValueKey).toInt() == 0x800F) {
            // Without a mask picture the entry remains in the list but has no value, unlike the
            // sub-line picture, whose entry is left out.
            EXPECT_FALSE(entry.contains(kBrushParamPropertyValueKey));
        }
        if (entry.value(kBrushParamIDValueKey).toInt() == 0x200D) {
            // The stored type matters, not just the number: a double in its place would compare
            // equal as a value but fail here.
            EXPECT_EQ(entry.value(kBrushParamPropertyValueKey).typeId(), QMetaType::Float);
        }
    }
}

TEST(BrushApply, SaveAndApplyToAFreshTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brush_parameters.obr"));
    FakeBrushTarget source;
    source.resetParams();
    source.setTextureType(0);
    source.setTextureImages({QImage(4, 4, QImage::Format_RGBA8888_Premultiplied)});
    // The parts are chosen to fall between the steps of an 8-bit channel, apart from 0.6, which is
    // exactly 153 of 255. The checks on the colour further down depend on them.
    source.setRenderColor(QColor::fromRgbF(0.3f, 0.6f, 0.999f, 0.5f));
    source.setDistributionCount(2.7f);
    source.setSlDistbCount(4.5f);
    source.setRadius(12.5f);
    source.setTrackNum(4);
    source.setRadianControl({0.1f, 0.2f, 0.3f});
    source.setStartRadianEnable(true);
    source.setBlendType(5);
    ASSERT_TRUE(OVBrushManager::saveParamsWithDrawView(&source, QStringLiteral("Mine"), path));
    // The failed call uses the path of the good file, which is read next, so it must not have
    // emptied or replaced it.
    EXPECT_FALSE(OVBrushManager::saveParamsWithDrawView(nullptr, QStringLiteral("Mine"), path));

    // A target without any of the source's settings, so the values checked below must have come
    // through the file.
    FakeBrushTarget fresh;
    ASSERT_TRUE(OVBrushManager::resetDrawView(&fresh, path));
    // The fractions are gone after the way through the file, 2.7 becoming 2 and 4.5 becoming 4,
    // whereas the radius keeps its 12.5.
    EXPECT_EQ(fresh.distributionCount(), 2.0f);
    EXPECT_EQ(fresh.slDistbCount(), 4.0f);
    EXPECT_EQ(fresh.radius(), 12.5f);
    EXPECT_EQ(fresh.trackNum(), 4u);
    EXPECT_EQ(fresh.blendType(), 5);
    EXPECT_TRUE(fresh.startRadianEnable());
    expectControl(fresh.radianControl(), 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(fresh.textureImages().size(), 1);
    const QColor color = fresh.renderColor();
    // Channels are cut to 8 bits, not rounded: 0.3 * 255 = 76.5 gives 76, 0.999 * 255 = 254.7
    // gives 254 and 0.5 * 255 = 127.5 gives 127.
    EXPECT_NEAR(color.redF(), 76 / 255.0, 1e-6);
    EXPECT_NEAR(color.greenF(), 153 / 255.0, 1e-6);
    EXPECT_NEAR(color.blueF(), 254 / 255.0, 1e-6);
    EXPECT_NEAR(color.alphaF(), 127 / 255.0, 1e-6);

    int32_t version = 0;
    const auto brushes = OVBrushManager::brushesWithOBRPath(path, &version);
    ASSERT_TRUE(brushes && brushes->size() == 1);
    // Saving writes the newer version 200, so the direct control values are taken as they are when
    // the file is applied.
    EXPECT_EQ(version, 200);
    EXPECT_EQ(OVBrushInfo(brushes->first().toMap()).brushParams().params().size(), 89);
}

TEST(BrushApply, FromFiles)
{
    QTemporaryDir dir;
    FakeBrushTarget target;
    target.setRadius(77.0f);
    // A file that cannot be read fails before the reset; otherwise the radius would be 32 instead
    // of 77.
    EXPECT_FALSE(OVBrushManager::resetDrawView(&target, dir.filePath(QStringLiteral("missing.obr"))));
    EXPECT_EQ(target.radius(), 77.0f);

    // Three brushes: the third is applied.
    const QString path = dir.filePath(QStringLiteral("three.obr"));
    FILE *file = OBRCreate(QFile::encodeName(path).constData());
    ASSERT_NE(file, nullptr);
    // The header promises three brushes, and the loop below has to write exactly as many.
    ASSERT_TRUE(AddOBRInfo(file, 200, kOBRInfoFlag, 3));
    for (const float radius : {10.0f, 20.0f, 30.0f}) {
        OBRParamValue value;
        // Clears the whole value first, so that bytes the float does not cover are defined when
        // the value is written.
        memset(&value, 0, sizeof value);
        value.floatValue = radius;
        ASSERT_TRUE(AddBrushName(file, "n"));
        ASSERT_TRUE(AddValue(file, 0x2002, "setRadius:", kOBRTypeFloat, value));
        memset(&value, 0, sizeof value);
        // The entry with id 0 separates one brush from the next, so it is written inside the loop,
        // once per brush.
        ASSERT_TRUE(AddValue(file, 0, "", 0, value));
    }
    OBRClose(file);
    EXPECT_TRUE(OVBrushManager::resetDrawView(&target, path));
    EXPECT_EQ(target.radius(), 30.0f);

    // A header announcing no brush leaves the target alone.
    file = OBRCreate(QFile::encodeName(path).constData());
    ASSERT_TRUE(AddOBRInfo(file, 200, kOBRInfoFlag, 0));
    OBRClose(file);
    // The previous apply left the radius at 30. Setting 77 again gives a value that neither that
    // brush nor a reset to 32 would produce.
    target.setRadius(77.0f);
    EXPECT_FALSE(OVBrushManager::resetDrawView(&target, path));
    EXPECT_EQ(target.radius(), 77.0f);
}

} // namespace
} // namespace strokara
