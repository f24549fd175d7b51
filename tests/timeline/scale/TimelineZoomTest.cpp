// The timeline's zoom, ruler and stored zoom as plain functions, against
// rows worked out by hand from the rules (single precision where the rules
// say so).

#include "app/timeline/scale/RulerScale.h"
#include "app/timeline/scale/TimelineZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace timeline;

namespace {

// Up to T 0.5 a long project follows 10 · F · T, and from there a straight line leads to 480 at T
// 1. A short project, for which 480 · T already fits at T 0.1, keeps the plain product throughout.
TEST(TimelineZoom, TimeScaleWidthFollowsTheProjectAndTheWidth)
{
    // W = width − 29; F = W ÷ D is the scale at which the project just fits.
    struct Row {
        const char *name;
        float T;
        double D;
        double width;
        double expected;
    };
    // F is about 16.667 points per second, well below 48, which is what makes this the long
    // project. The rows round it through float because the scale is worked out in single
    // precision.
    const double F = 1000.0 / 60.0; // a 60 s project in 1000 points
    // At T 0.75 the line gives 480 − 0.5 · (480 − 83.33) = 281.67. The 10 s project has F = 100,
    // so 48 points per second fits it. A width of 20 leaves W = −9, and the result is held at 0.1
    // instead of going negative.
    const Row rows[] = {
        {"T 1 is 480 whatever the project", 1, 60, 1029, 480},
        {"a long project: T 0.1 fits it", 0.1f, 60, 1029, double(float(F))},
        {"a long project: T 0.5 is 5F", 0.5f, 60, 1029, 10 * double(float(F)) * 0.5},
        {"a long project: T 0.75 between 5F and 480", 0.75f, 60, 1029, 480 - 2 * 0.25 * (480 - 5 * double(float(F)))},
        {"a short project: T 0.1 is 48 and still fits", 0.1f, 10, 1029, 48.000000715255737},
        {"no duration: 480 T", 0.3f, 0, 1029, 480 * double(0.3f)},
        {"narrower than the margin: at least 0.1", 0.1f, 60, 20, 0.1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(timeScaleWidth(row.T, row.D, row.width), row.expected, 1e-4);
    }
    // Continuous at T = 0.5 from both rules.
    EXPECT_NEAR(timeScaleWidth(0.5f, 60, 1029), timeScaleWidth(0.50001f, 60, 1029), 0.01);
    // At T 0.1 the lower rule gives 10 · F · 0.1 = F, so the smallest zoom shows the whole
    // project.
    EXPECT_NEAR(timeScaleWidth(0.1f, 60, 1029), 16.667, 0.001);
}

// The slider runs against the zoom: position 1 is the largest scale and position 10 the smallest.
// The two conversions must stay inverse to each other, or the knob would not return to where it
// was set.
TEST(TimelineZoom, SliderObjectScaleAndZoomToolSteps)
{
    EXPECT_FLOAT_EQ(timeScaleAtSliderPosition(1), 1.0f);
    EXPECT_FLOAT_EQ(timeScaleAtSliderPosition(10), 0.1f);
    EXPECT_NEAR(sliderPositionOfTimeScale(0.1f), 10.0, 1e-6);
    EXPECT_NEAR(sliderPositionOfTimeScale(1.0f), 1.0, 1e-6);
    // O = 3: bars 72, rows 77, track items 120.
    EXPECT_DOUBLE_EQ(barHeight(3), 72);
    // The pitch is the bar height plus a gap of 5 points: 72 + 5 = 77.
    EXPECT_DOUBLE_EQ(rowPitch(3), 77);
    EXPECT_DOUBLE_EQ(trackItemHeight(3), 120);
    // 300 points without Alt raise O by 1; with Alt lower it; never past 1 … 3.
    EXPECT_FLOAT_EQ(zoomToolStep({0, 0}, {180, 240}, false), 1.0f);
    // The drag (180, 240) is 300 points long, since 180² + 240² = 300². Alt changes only the sign
    // of the step, not its size.
    EXPECT_FLOAT_EQ(zoomToolStep({0, 0}, {180, 240}, true), -1.0f);
    // 2.5 + 1 = 3.5 is held at 3, and 1.2 − 5 = −3.8 in the next line at 1.
    EXPECT_FLOAT_EQ(steppedObjectScale(2.5f, 1), 3.0f);
    EXPECT_FLOAT_EQ(steppedObjectScale(1.2f, -5), 1.0f);
}

// A bad value for one scale must not cost the other: each field is judged alone, and an empty
// optional says that nothing usable was stored for it.
TEST(TimelineZoom, AStoredZoomTakesOnlyUsableValuesEachOnItsOwn)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        QVariant record;
        std::optional<float> O;
        std::optional<float> T;
    };
    // An invalid QVariant leaves its key out of the map, which is how the "a missing key" row is
    // built with zoom({}, 0.4).
    const auto zoom = [](QVariant O, QVariant T) {
        QVariantMap map;
        if (O.isValid()) map.insert(QStringLiteral("object_scale"), O);
        if (T.isValid()) map.insert(QStringLiteral("time_scale"), T);
        return QVariant(map);
    };
    // Finite numbers outside the range are held to 1 … 3 for O and 0.1 … 1 for T, while infinity,
    // NaN and 1e300, which a float cannot hold, are dropped. Text counts when it reads as a
    // number, as "0.3" does.
    const Row rows[] = {
        {"both usable", zoom(2.0, 0.5), 2.0f, 0.5f},
        {"not a dictionary", QVariant(QStringLiteral("zoom")), {}, {}},
        {"infinite O, usable T", zoom(inf, 0.25), {}, 0.25f},
        {"NaN T, usable O", zoom(1.5, nan), 1.5f, {}},
        {"T zero and negative O are held", zoom(-4.0, 0.0), 1.0f, 0.1f},
        {"too large both", zoom(9.0, 7.0), 3.0f, 1.0f},
        {"text that is no number", zoom(QStringLiteral("x"), QStringLiteral("0.3")), {}, 0.3f},
        {"a missing key", zoom({}, 0.4), {}, 0.4f},
        {"beyond a float", zoom(1e300, 0.5), {}, 0.5f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const StoredZoom stored = storedZoom(row.record);
        EXPECT_EQ(stored.objectScale, row.O);
        EXPECT_EQ(stored.timeScale, row.T);
    }
    // What is stored reads back as it was written.
    const StoredZoom back = storedZoom(QVariant(storedZoomRecord(2.0f, 0.1f)));
    // The comparison is exact on purpose. 0.1 has no exact binary form, so a round trip that lost
    // a bit of the float would show here.
    EXPECT_EQ(back.objectScale, 2.0f);
    EXPECT_EQ(back.timeScale, 0.1f);
}

TEST(RulerScale, TheMajorStepHalvesItsThresholdStrictly)
{
    // r is in points per second and step in seconds. The smaller r gets, the longer the step, so
    // that labels do not crowd.
    struct Row {
        double r;
        double step;
    };
    // Step 0.1 needs r above 320, step 0.2 above 160 and step 0.5 above 80. A value right on a
    // threshold takes the next longer step: 320.01 gives 0.1 but 320 gives 0.2. From 0.3125 down
    // the step stays at 500.
    const Row rows[] = {{480, 0.1}, {320.01, 0.1}, {320, 0.2}, {160, 0.5}, {100, 0.5}, {80, 1},
                        {40.5, 1},  {16.667, 5},   {10, 10},   {5, 20},     {2.5, 50},  {1.25, 100},
                        {0.625, 200}, {0.3125, 500}, {0.2, 500}, {0.15625, 500}, {0.1, 500}};
    for (const Row &row : rows) EXPECT_EQ(rulerStep(row.r, 1), row.step) << row.r;
    // r is the scale over the object scale: 960 at O 2 is still step 0.1.
    EXPECT_EQ(rulerStep(960, 2), 0.1);
    // 640 ÷ 2 = 320 lands right on the threshold, so the step is already 0.2.
    EXPECT_EQ(rulerStep(640, 2), 0.2);
}

TEST(RulerScale, LabelsByStep)
{
    // A tick's time is step times index; an empty label means a tick without text.
    struct Row {
        double step;
        qint64 index;
        const char *label;
    };
    // At step 0.1, index 15 is 1.5 s but reads "0.5s": between whole seconds only the half is
    // named. Index 4 at step 0.2 is 0.8 s and stays blank. 500 · 8 = 4000 s reads "1h6m40s", and
    // 200 · 18 = 3600 s reads "1h0m", which keeps the zero minutes but drops the zero seconds.
    const Row rows[] = {
        {0.1, 0, "0s"},   {0.1, 1, ""},      {0.1, 5, "0.5s"},  {0.1, 10, "1s"},   {0.1, 15, "0.5s"},
        {0.1, 20, "2s"},  {0.1, 600, "1m"},  {0.2, 5, "1s"},    {0.2, 4, ""},      {0.5, 1, "0.5s"},
        {0.5, 2, "1s"},   {0.5, 3, "0.5s"},  {0.5, 4, "2s"},    {1, 90, "1m30s"},  {5, 12, "1m"},
        {100, 0, "0s"},   {100, 1, "1m40s"}, {100, 2, "3m20s"}, {100, 3, "5m"},    {500, 8, "1h6m40s"},
        {200, 18, "1h0m"}, {1, 3661, "1h1m1s"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(rulerTickLabel(row.step, row.index), QString::fromUtf8(row.label)) << row.step << " " << row.index;
}

} // namespace
