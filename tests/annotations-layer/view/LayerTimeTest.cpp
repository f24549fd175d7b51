// The layer's time step: which annotations show at a time (both ends of the
// span count; times and spans that are not finite show nothing), the
// keyframed values it applies, the text styles it leaves alone, the
// notices that re-run it, and the time what the user adds starts at.

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/CoverView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/annotations-layer/view/LayerFixture.h"

#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace quiblet::test {
namespace {

using annotations::AnnotationItemView;

// A comparison with NaN is false whichever way it is written, and infinity passes a lower bound,
// so the tables below use both as times and as ends of a span.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The map keys "time" and "value" are the shape setOpacityAry gets here; the time is in seconds
// from the source's start, not project time.
QVariantMap valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

// A position key carries its value under "point" instead of "value", so the two helpers cannot
// stand in for each other.
QVariantMap pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

// The opacity the layer gave the item's content.
double contentOpacity(const AnnotationItemView &item)
{
    // The cover view is a child of the item too, so the first child that is not the cover is taken
    // as the content. An item without content gives -1, which lies outside the range of an opacity
    // and so cannot pass for a transparent one.
    for (QGraphicsItem *child : item.childItems()) {
        if (child != item.coverView())
            return child->opacity();
    }
    return -1;
}

class LayerTime : public LayerFixture {};

TEST_F(LayerTime, ShowsAnAnnotationExactlyWhileItsSpanHoldsTheTime)
{
    const auto source = picture(2, 3);
    addToProject(source);
    struct Row {
        const char *name;
        double time;
        bool shown;
    };
    // The source starts at 2 and lasts 3, so its span is 2 to 5 with both ends inside. The rows
    // share one layer and run in order: the last one shows that the annotation comes back after
    // the times that hid it.
    const Row rows[] = {
        {"before the start", 1.9, false},
        {"at the start", 2.0, true},
        {"at the end", 5.0, true},
        {"one frame after the end", 5.0 + 1.0 / 30, false},
        {"not a number", kNaN, false},
        {"infinite", kInf, false},
        {"back inside", 3.0, true},
    };
    for (const Row &row : rows) {
        showAt(row.time);
        EXPECT_EQ(layer().itemOf(source) != nullptr, row.shown) << row.name;
        // The count is checked beside the lookup, because an item left behind for no source would
        // not be found by itemOf.
        EXPECT_EQ(layer().items().size(), row.shown ? 1u : 0u) << row.name;
    }
    flushDeletes();
}

TEST_F(LayerTime, SpansThatAreNotFiniteOrNegativeNeverShow)
{
    struct Row {
        const char *name;
        double start;
        double duration;
    };
    // The negative duration puts the end, 3 - 1 = 2, before the start. The infinite duration from
    // 1 would hold the last time shown, 1e9, if the ends were merely compared.
    const Row rows[] = {
        {"start not a number", kNaN, 3},
        {"infinite start", kInf, 3},
        {"negative start", -1, 10},
        {"duration not a number", 1, kNaN},
        {"infinite duration", 1, kInf},
        {"negative duration", 3, -1},
    };
    for (const Row &row : rows) {
        // The span is set once the project has the source (adding places it).
        const auto source = picture(0, 1);
        addToProject(source);
        source->setStartTime(row.start);
        source->setDuration(row.duration);
        layer().reloadData();
        for (double time : {0.0, 1.0, 2.0, 3.0, 1e9})
            showAt(time);
        EXPECT_FALSE(layer().itemOf(source)) << row.name;
        // The source leaves before the next row, so a row's result comes from its own span alone.
        project().removeSource(source);
        layer().reloadData();
    }
}

TEST_F(LayerTime, AppliesKeyframedPositionAndOpacityAtProjectTime)
{
    // Start 1; position keys 0 s (100, 200) and 2 s (500, 200); opacity
    // from 1 to 0 over 4 s (keys counted from the start).
    const auto source = picture(1, 9, QRectF(100, 200, 200, 100));
    source->parameter()->setPositionArray({pointKey(0, {100, 200}), pointKey(2, {500, 200})});
    source->parameter()->setOpacityAry({valueKey(0, 1), valueKey(4, 0)});
    addToProject(source);
    struct Row {
        double time;
        double contentLeft;
        double opacity;
    };
    // At 2.0 the keys are 1 s in: the position is halfway, (300, 200), and the opacity 1 - 1/4 =
    // 0.75. At 3.5 they are 2.5 s in: the position stays on its last key, (500, 200), and the
    // opacity is 1 - 2.5/4 = 0.375. The 200 between the two positions shows as 100 between the
    // left edges in the scene.
    const Row rows[] = {{2.0, 190, 0.75}, {3.5, 290, 0.375}};
    for (const Row &row : rows) {
        showAt(row.time);
        AnnotationItemView *item = layer().itemOf(source);
        ASSERT_TRUE(item);
        // Whole angles are drawn nudged by 0.01 degrees.
        EXPECT_NEAR(item->mapToScene(QPointF(annotations::kBoxInset, 0)).x(), row.contentLeft, 0.05) << row.time;
        EXPECT_NEAR(contentOpacity(*item), row.opacity, 1e-6) << row.time;
    }
    screenshot(QStringLiteral("keyframed-picture"));
}

TEST_F(LayerTime, TextStylesFiveAndSixGetNothingOthersOnlyTheirAngle)
{
    struct Row {
        qint32 style;
        bool opacityApplied;
        double rotation; // the item's rotation after the step; < 0: not the layer's
    };
    const Row rows[] = {
        {0, true, -1},
        {1, false, 30}, {2, false, 30}, {3, false, 30}, {4, false, 30}, {7, false, 30}, {8, false, 30},
        {5, false, -1}, {6, false, -1},
    };
    for (const Row &row : rows) {
        const auto source = text(0, 10);
        source->setAnimationTextType(row.style);
        source->setRoteAngle(30);
        // A single key at 0 holds its value afterwards, so at time 1 an applied opacity is 0.5.
        source->parameter()->setOpacityAry({valueKey(0, 0.5)});
        addToProject(source);
        showAt(1);
        AnnotationItemView *item = layer().itemOf(source);
        ASSERT_TRUE(item) << row.style;
        // The two sides are compared as booleans: where the layer must not apply the opacity, the
        // content may have whatever value it likes except 0.5.
        EXPECT_EQ(std::abs(contentOpacity(*item) - 0.5) < 1e-6, row.opacityApplied) << row.style;
        if (row.rotation >= 0) {
            // Adding 360 before taking the remainder makes turns given as negative comparable, so
            // -330 and 30 both read as 30. The tolerance covers the 0.01 degree nudge.
            EXPECT_NEAR(std::fmod(item->rotation() + 360, 360), row.rotation, 0.02) << row.style;
        }
        project().removeSource(source);
        layer().reloadData();
    }
    flushDeletes();
}

TEST_F(LayerTime, ParameterChangesAndKeyframeUndoReRunTheStep)
{
    const auto source = picture(0, 10);
    addToProject(source);
    showAt(1);
    AnnotationItemView *item = layer().itemOf(source);
    ASSERT_TRUE(item);
    ASSERT_NEAR(contentOpacity(*item), 1.0, 1e-6);
    auto &center = platform::NotificationCenter::defaultCenter();
    struct Row {
        const char *name;
        QString notification;
        QVariant object;
        double opacity; // the key set before the notice
        bool reRuns;
    };
    const Row rows[] = {
        {"an undo notice of another action", QStringLiteral("UndoManagerNotification"),
         QVariantMap{{QStringLiteral("action"), QStringLiteral("text")}}, 0.2, false},
        {"an inspector edit", QStringLiteral("SoureModifyParameter"), QVariant(), 0.4, true},
        {"an undo notice of keyframes", QStringLiteral("UndoManagerNotification"),
         QVariantMap{{QStringLiteral("action"), QStringLiteral("keyFrames")}}, 0.6, true},
    };
    // Holds the opacity last applied. After the first row the source already has 0.2 but the
    // content must still show 1.0; the next two rows move it to 0.4 and 0.6, on the same item.
    double shown = 1.0;
    for (const Row &row : rows) {
        source->parameter()->setOpacityAry({valueKey(0, row.opacity)});
        center.postNotification(row.notification, row.object);
        if (row.reRuns)
            shown = row.opacity;
        EXPECT_NEAR(contentOpacity(*item), shown, 1e-6) << row.name;
    }
}

TEST_F(LayerTime, WhatTheUserAddsStartsAtTheLastFiniteTime)
{
    struct Row {
        const char *name;
        std::vector<double> times;
        double expected;
    };
    // Without a finite time the start is 0; otherwise the last finite one stays, so 4.5 followed
    // by infinity and NaN still gives 4.5.
    const Row rows[] = {
        {"nothing shown yet", {}, 0},
        {"not a number first", {kNaN}, 0},
        {"a finite time", {3.0}, 3.0},
        {"then not a number", {3.0, kNaN}, 3.0},
        {"then infinite", {4.5, kInf, kNaN}, 4.5},
    };
    for (const Row &row : rows) {
        // GoogleTest runs SetUp and TearDown once around the whole test, and the loop adds a pair
        // for each row, so both must bear repeated calls, SetUp even twice in a row.
        SetUp();
        GeneralModel::shared().setOpenAnnotationType(QStringLiteral("Text"));
        for (double time : row.times)
            showAt(time);
        click({500, 300});
        // This has to stop the test on a wrong count, since front() on an empty container is
        // undefined.
        ASSERT_EQ(delegate().added.size(), 1u) << row.name;
        EXPECT_DOUBLE_EQ(delegate().added.front()->startTime(), row.expected) << row.name;
        TearDown();
    }
}

} // namespace
} // namespace quiblet::test
