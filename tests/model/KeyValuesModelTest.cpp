// Keyframe evaluation, rule by rule.
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Makes a key for a number property, such as rotation or opacity, in the map form the parameter
// lists hold.
QVariantMap valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}
// The counterpart for position and scale, which carry two coordinates under "point" in place of
// "value".
QVariantMap pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

TEST(KeyValuesModel, NumberRules)
{
    const auto text = OVTextSource::init();
    // This static angle differs from the key values, so a result of 12.5 shows that no key was
    // used.
    text->setRoteAngle(12.5);
    struct Row {
        const char *rule;
        QVariantList keys;
        double t;
        double expected;
    };
    const QVariantList two{valueKey(1.0, 0.2), valueKey(3.0, 1.0)};
    // Between keys the value is linear: at 2.5 it is 0.2 + 0.8 * 1.5 / 2 = 0.8. Times are matched
    // to keys in tenths, so 1.04 hits the key at 1.0 and gives 0.2, where interpolation would give
    // 0.216. With keys at 3 and then 1, time 2 is both before the first and after the last, and
    // the later rule wins with 7; time 0.5 is just before the first and gives 5.
    const Row rows[] = {
        {"static without keys", {}, 4.0, 12.5},
        {"held before the first", two, 0.0, 0.2},
        {"linear", two, 2.0, 0.6},
        {"linear", two, 2.5, 0.8},
        {"linear", two, 1.5, 0.4},
        {"on the last", two, 3.0, 1.0},
        {"held after the last", two, 10.0, 1.0},
        {"same tenth as a key", two, 1.04, 0.2},
        {"one key everywhere", {valueKey(5.0, 30)}, 0.0, 30},
        {"one key everywhere", {valueKey(5.0, 30)}, 9.0, 30},
        {"inner key hit", {valueKey(0, 0), valueKey(1, 10), valueKey(2, 0)}, 1.0, 10},
        {"out of order: last branch that applied", {valueKey(3, 5), valueKey(1, 7)}, 2.0, 7},
        {"out of order: first branch only", {valueKey(3, 5), valueKey(1, 7)}, 0.5, 5},
    };
    for (const Row &row : rows) {
        text->parameter()->setRotateArray(row.keys);
        EXPECT_NEAR(KeyValuesModel::fetchKeyValue(text.get(), KeyValuesModel::Rotation, row.t), row.expected, 1e-6)
            << row.rule << " t=" << row.t;
    }
    text->parameter()->setRotateArray({});
    // Position is a point, so asking for it as a number gives 0.
    EXPECT_EQ(KeyValuesModel::fetchKeyValue(text.get(), KeyValuesModel::Position, 1), 0);
}

TEST(KeyValuesModel, StaticValuesOfEachProperty)
{
    const auto audio = OVAudioSource::init();
    audio->setVolume(0.7);
    // 0.25 is exact as a float too, so the comparison as a double below holds.
    audio->setOpacity(0.25f);
    EXPECT_DOUBLE_EQ(KeyValuesModel::fetchKeyValue(audio.get(), KeyValuesModel::Volume, 3), 0.7);
    EXPECT_DOUBLE_EQ(KeyValuesModel::fetchKeyValue(audio.get(), KeyValuesModel::Opacity, 3), 0.25);
    const auto video = OVVideoSource::init();
    EXPECT_DOUBLE_EQ(KeyValuesModel::fetchKeyValue(video.get(), KeyValuesModel::Volume, 3), 1.0);
    // Without keys the frame supplies two properties: its corner is the position and its width and
    // height are the scale.
    video->setBaseFrame(QRectF(10, 20, 300, 400));
    video->parameter()->setAnchorPoint(QPointF(5, 6));
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(video.get(), KeyValuesModel::Position, 1), QPointF(10, 20));
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(video.get(), KeyValuesModel::Scale, 1), QPointF(300, 400));
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(video.get(), KeyValuesModel::AnchorPoint, 1), QPointF(5, 6));
    // The reverse mismatch, a number property asked for as a point, gives the null point.
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(video.get(), KeyValuesModel::Rotation, 1), QPointF());
    // Without a source everything is zero but the volume.
    EXPECT_EQ(KeyValuesModel::fetchKeyValue(nullptr, KeyValuesModel::Volume, 0), 1.0);
    EXPECT_EQ(KeyValuesModel::fetchKeyValue(nullptr, KeyValuesModel::Opacity, 0), 0.0);
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(nullptr, KeyValuesModel::Scale, 0), QPointF());
    // Without a parameter record the lists are empty.
    const auto read = OVSource::sourceWithInfo({{QStringLiteral("type"), 4}, {QStringLiteral("roteAngle"), 3.0}});
    // The angle comes from the source itself when there is no record to hold keys.
    EXPECT_EQ(KeyValuesModel::fetchKeyValue(read.get(), KeyValuesModel::Rotation, 0), 3.0);
    EXPECT_EQ(KeyValuesModel::fetchBeforeRotatePointWithSource(read.get(), 0), read->baseFrame());
}

TEST(KeyValuesModel, PointsInterpolateOnBothAxes)
{
    const auto text = OVTextSource::init();
    text->parameter()->setPositionArray({pointKey(0, QPointF(0, 0)), pointKey(2, QPointF(100, 50))});
    // Time 1 is halfway, so both axes are halved; times outside the keys hold the nearest end
    // point.
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(text.get(), KeyValuesModel::Position, 1), QPointF(50, 25));
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(text.get(), KeyValuesModel::Position, -1), QPointF(0, 0));
    EXPECT_EQ(KeyValuesModel::fetchKeyValuePoint(text.get(), KeyValuesModel::Position, 7), QPointF(100, 50));
}

TEST(KeyValuesModel, ProjectTimeCountsFromTheSourceStart)
{
    const auto clip = OVVideoSource::init();
    clip->setStartTime(10);
    clip->setTranstionStartTime(9);
    clip->parameter()->setOpacityAry({valueKey(0, 0), valueKey(2, 1)});
    // For a track clip the key times count from the transition start: 10 - 9 = 1, half of the way
    // to the key at 2. Counted from the start time it would be 0.
    EXPECT_NEAR(KeyValuesModel::fetchKeySource(clip.get(), 10).value(QStringLiteral("opacity")).toDouble(), 0.5, 1e-9);

    const auto overlay = OVImageSource::init();   // imageType 0: an annotation
    overlay->setStartTime(10);
    overlay->setTranstionStartTime(9);
    overlay->parameter()->setOpacityAry({valueKey(0, 0), valueKey(2, 1)});
    // An annotation counts from its start time and ignores the transition start: 10.5 - 10 = 0.5,
    // a quarter of the way.
    EXPECT_NEAR(KeyValuesModel::fetchKeySource(overlay.get(), 10.5).value(QStringLiteral("opacity")).toDouble(), 0.25,
                1e-9);
    overlay->setImageType(2);                      // now a track clip
    // The image type alone switches the origin: the same call now counts 10.5 - 9 = 1.5.
    EXPECT_NEAR(KeyValuesModel::fetchKeySource(overlay.get(), 10.5).value(QStringLiteral("opacity")).toDouble(), 0.75,
                1e-9);

    const QVariantMap all = KeyValuesModel::fetchKeySource(clip.get(), 10);
    // All six properties are present even without keys of their own, points as QPointF and numbers
    // as double.
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(all.value(QStringLiteral("scale")).typeId(), QMetaType::QPointF);
    EXPECT_EQ(all.value(QStringLiteral("volume")).typeId(), QMetaType::Double);
}

TEST(KeyValuesModel, FrameBeforeRotation)
{
    const auto text = OVTextSource::init();
    text->setBaseFrame(QRectF(100, 200, 50, 60));
    OVSourceParameter *p = text->parameter();
    p->setAnchorPoint(QPointF(10, 20));
    p->setPositionArray({pointKey(0, QPointF(0, 0)), pointKey(2, QPointF(40, 80))});
    p->setScaleArray({pointKey(0, QPointF(10, 10)), pointKey(2, QPointF(30, 50))});
    p->setIsSupportTransform(false);
    // With transforms off, keys and anchor are both ignored and the base frame comes back as it
    // is.
    EXPECT_EQ(KeyValuesModel::fetchBeforeRotatePointWithSource(text.get(), 1), QRectF(100, 200, 50, 60));
    p->setIsSupportTransform(true);
    // At time 1 the position is (20, 40) and the scale (20, 30). The corner is the position less
    // the anchor (10, 20), and the scale is the size.
    EXPECT_EQ(KeyValuesModel::fetchBeforeRotatePointWithSource(text.get(), 1), QRectF(10, 20, 20, 30));
    p->setPositionArray({});
    p->setScaleArray({});
    // Without keys the base frame stands in, but the anchor is still subtracted: 100 - 10 and 200
    // - 20.
    EXPECT_EQ(KeyValuesModel::fetchBeforeRotatePointWithSource(text.get(), 1), QRectF(90, 180, 50, 60));
    EXPECT_EQ(KeyValuesModel::fetchBeforeRotatePointWithSource(nullptr, 1), QRectF());
}

} // namespace
