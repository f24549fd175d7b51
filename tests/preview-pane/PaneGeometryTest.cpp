// The canvas of the preview pane: its frame before and after a project,
// zoom steps and their ends, aspect ratios, Auto Fit, unusable sizes and
// scales, the stored frame in pane coordinates, and panning by the middle
// button and by touchpad phases.

#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "tests/preview-pane/PaneHarness.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using quiblet::test::PaneHarness;
using quiblet::test::ProjectBuilder;

// Builds a project around the clip A whose canvas is decided by the two settings under test. The
// size goes in as text in the "{width, height}" form, so the rows below can also hand over zero
// sizes.
ProjectBuilder sized(const char *videoSize, double scale)
{
    ProjectBuilder builder;
    builder.clip(0, "A", 0, 4);
    builder.set(QStringLiteral("videoSize"), QString::fromUtf8(videoSize));
    builder.set(QStringLiteral("scale"), scale);
    return builder;
}

// Reads the canvas from the shared store. Tests compare it with the pane's own canvasFrame(),
// since the two must agree after each change.
QRectF storedCanvas()
{
    return OVQuibletManager::defaultManager().contentViewFrame();
}

// The pane is 800 x 600, so a 400 square lies at ((800 - 400) / 2, (600 - 400) / 2) = (200, 100).
// Passing false opens the project in the store without attaching it to the pane, which is why its
// 1920 x 1080 at 0.5 has no effect here.
TEST(PaneGeometry, BeforeAProjectTheCanvasIs400SquareInTheMiddle)
{
    PaneHarness harness(sized("{1920, 1080}", 0.5), false);
    EXPECT_EQ(harness.pane().canvasFrame(), QRectF(200, 100, 400, 400));
    EXPECT_EQ(storedCanvas(), QRectF(200, 100, 400, 400));
    EXPECT_EQ(OVQuibletManager::defaultManager().contentViewFrameView(), harness.pane().contentView());
    EXPECT_EQ(harness.pane().contentView()->geometry(), QRect(200, 100, 400, 400));
}

TEST(PaneGeometry, AProjectGetsItsSizeTimesItsScaleCentredAndLargerCanvasesGoNegative)
{
    struct Row {
        const char *videoSize;
        double scale;
        QRectF expected;
    };
    // First row: 1920 x 0.25 = 480 and 1080 x 0.25 = 270, placed at ((800 - 480) / 2, (600 - 270)
    // / 2) = (160, 165). In the last row the canvas is larger than the pane and the same sum gives
    // (800 - 1920) / 2 = -560; the origin is not held at 0.
    const std::vector<Row> rows = {
        {"{1920, 1080}", 0.25, QRectF(160, 165, 480, 270)},
        {"{1080, 1920}", 0.25, QRectF(265, 60, 270, 480)},
        {"{1920, 1080}", 1.0, QRectF(-560, -240, 1920, 1080)},
    };
    for (const Row &row : rows) {
        PaneHarness harness(sized(row.videoSize, row.scale));
        EXPECT_EQ(harness.pane().canvasFrame(), row.expected) << row.videoSize << " " << row.scale;
        EXPECT_EQ(storedCanvas(), row.expected);
    }
}

TEST(PaneGeometry, ZoomStepsStopAtBothEndsAndTheThirdIsPoint333)
{
    PaneHarness harness(sized("{1920, 1080}", 1.0));
    GeneralModel &model = GeneralModel::shared();
    // The harness starts at zoom index 4, the step for scale 1.0. Four steps down reach index 0
    // (0.125), and the fifth call returns 0.125 again instead of leaving the table. The third step
    // is the literal 0.333; a third worked out as 1/3 would fail the float comparison.
    const std::vector<float> downward = {0.5f, 0.333f, 0.25f, 0.125f, 0.125f};
    for (float expected : downward) EXPECT_FLOAT_EQ(harness.pane().zoomOut(), expected);
    EXPECT_EQ(model.currentZoomIndex(), 0);
    EXPECT_NEAR(harness.pane().canvasFrame().height(), 1080 * 0.125, 1e-3);
    // Six steps lead from index 0 to index 6 (4.0), and the seventh call repeats the last value.
    const std::vector<float> upward = {0.25f, 0.333f, 0.5f, 1.0f, 2.0f, 4.0f, 4.0f};
    for (float expected : upward) EXPECT_FLOAT_EQ(harness.pane().zoomIn(), expected);
    EXPECT_EQ(model.currentZoomIndex(), 6);
    EXPECT_NEAR(harness.pane().canvasFrame().height(), 1080 * 4.0, 1e-3);
    // The centre stays where it was.
    EXPECT_EQ(harness.pane().canvasFrame().center(), QPointF(400, 300));
}

TEST(PaneGeometry, AWheelZoomTellsTheDelegateTheScale)
{
    PaneHarness harness(sized("{1920, 1080}", 1.0));
    // The offset gives the direction alone: +1 goes from 1.0 to 2.0, and -3 goes back a single
    // step to 1.0, not three steps to 0.333. Each call reports one scale to the delegate.
    harness.pane().scalePreviewWhenMouseScrollWithOffset(1);
    harness.pane().scalePreviewWhenMouseScrollWithOffset(-3);
    EXPECT_EQ(harness.delegate().scales, (std::vector<float>{2.0f, 1.0f}));
}

TEST(PaneGeometry, AspectRatiosTakeTheirBaseFromTheVideoSize)
{
    struct Row {
        const char *videoSize;
        double ratio;
        QSizeF expected;
    };
    // In each row the longer side comes out as 1920 x 0.5 = 960 and the other follows from the
    // ratio, for example 960 / (16 / 9) = 540. The square row tells this from a rule built on the
    // shorter side, which would give 540 x 540.
    const std::vector<Row> rows = {
        {"{1080, 1920}", 16.0 / 9.0, QSizeF(960, 540)},
        {"{1920, 1080}", 9.0 / 16.0, QSizeF(540, 960)},
        {"{1920, 1080}", 1.0, QSizeF(960, 960)},
    };
    for (const Row &row : rows) {
        PaneHarness harness(sized(row.videoSize, 0.5));
        // Taken before the change, because the new canvas must grow or shrink around this same
        // point.
        const QPointF centre = harness.pane().canvasFrame().center();
        harness.pane().changePreviewAspectRatio(row.ratio);
        EXPECT_NEAR(harness.pane().canvasFrame().width(), row.expected.width(), 1e-3) << row.ratio;
        EXPECT_NEAR(harness.pane().canvasFrame().height(), row.expected.height(), 1e-3) << row.ratio;
        EXPECT_EQ(harness.pane().canvasFrame().center(), centre);
    }
}

TEST(PaneGeometry, AutoFitLeaves16PointsAndSetsTheScaleFromTheVideoHeight)
{
    PaneHarness harness(sized("{1920, 1080}", 0.25));
    // The height decides here: 616 - 16 = 600, and the width that goes with it, 600 x 16 / 9 =
    // 1066.7, fits into 1200. The scale is then 600 / 1080, about 0.556, and the centre is that of
    // the resized pane, (600, 308).
    harness.pane().resize(1200, 616);
    const float scale = harness.pane().previewAutoFit();
    EXPECT_FLOAT_EQ(scale, float(600.0 / 1080.0));
    EXPECT_FLOAT_EQ(harness.project().scale(), float(600.0 / 1080.0));
    EXPECT_NEAR(harness.pane().canvasFrame().height(), 600, 1e-3);
    EXPECT_NEAR(harness.pane().canvasFrame().width(), 600 * 16.0 / 9.0, 1e-2);
    EXPECT_NEAR(harness.pane().canvasFrame().center().x(), 600, 1e-3);
    EXPECT_NEAR(harness.pane().canvasFrame().center().y(), 308, 1e-3);
    // The zoom step is not changed by a fit.
    EXPECT_EQ(GeneralModel::shared().currentZoomIndex(), 4);

    // A pane narrower than the fitted frame fits its width: 400 x 616
    // gives 384 x 216, centred.
    harness.pane().resize(400, 616);
    // Fitting the height would need a width of 1066.7, so the width decides: 400 - 16 = 384. The
    // scale is still taken from the resulting height, 216 / 1080 = 0.2.
    EXPECT_FLOAT_EQ(harness.pane().previewAutoFit(), float(216.0 / 1080.0));
    EXPECT_NEAR(harness.pane().canvasFrame().width(), 384, 1e-2);
    EXPECT_NEAR(harness.pane().canvasFrame().height(), 216, 1e-2);
    EXPECT_NEAR(harness.pane().canvasFrame().center().x(), 200, 1e-3);
    EXPECT_NEAR(harness.pane().canvasFrame().center().y(), 308, 1e-3);
}

TEST(PaneGeometry, UnusableSizesAndScalesGiveACanvasOfAtLeastOnePointAndAPositiveScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *videoSize;
        double scale;
    };
    // Each row breaks one input or both sides: no size at all, no height, a zero scale, a negative
    // scale, no width. A zero or negative product must not reach the canvas.
    const std::vector<Row> rows = {{"{0, 0}", 1.0}, {"{1920, 0}", 0.5}, {"{1920, 1080}", 0.0},
                                   {"{1920, 1080}", -2.0}, {"{0, 1080}", 0.5}};
    for (const Row &row : rows) {
        PaneHarness harness(sized(row.videoSize, row.scale));
        PlayPreviewView &pane = harness.pane();
        // Run after each step on the same pane, so a bad value left by one step would also show in
        // the following ones. A NaN width or height fails the comparison with 1 by itself; x and y
        // have no lower bound and need the test for finite values.
        const auto check = [&](const char *step) {
            const QRectF canvas = pane.canvasFrame();
            EXPECT_GE(canvas.width(), 1) << row.videoSize << " " << row.scale << " " << step;
            EXPECT_GE(canvas.height(), 1) << row.videoSize << " " << row.scale << " " << step;
            EXPECT_TRUE(std::isfinite(canvas.x()) && std::isfinite(canvas.y())) << step;
            EXPECT_GT(harness.project().scale(), 0) << step;
        };
        check("attached");
        pane.changePreviewScale(nan);
        check("NaN scale");
        pane.changePreviewScale(0);
        check("zero scale");
        pane.changePreviewAspectRatio(nan);
        check("NaN ratio");
        pane.previewAutoFit();
        check("auto fit");
        pane.zoomOut();
        check("zoom out");
    }
}

TEST(PaneGeometry, AResizeKeepsTheCanvasWhereItIsAndStoresItAgain)
{
    PaneHarness harness(sized("{1920, 1080}", 0.25));
    const QRectF canvas = harness.pane().canvasFrame();
    // Blanks the stored frame first, so that the check below passes only if the resize writes the
    // canvas again. The canvas stays at (160, 165); centring it anew in 1000 x 700 would have
    // moved it to (260, 215).
    OVQuibletManager::defaultManager().setContentViewFrame(QRectF());
    harness.pane().resize(1000, 700);
    EXPECT_EQ(harness.pane().canvasFrame(), canvas);
    EXPECT_EQ(storedCanvas(), canvas);
    EXPECT_EQ(harness.pane().playView()->geometry(), QRect(0, 0, 1000, 700));
}

// Starts each test with the canvas at (160, 165, 480, 270), so the point (400, 300) used for
// presses and wheel events lies inside it.
class PanePanning : public ::testing::Test {
protected:
    PanePanning()
        : harness(sized("{1920, 1080}", 0.25))
    {
    }
    // Sends a wheel event straight to the pane, which has handled it when this returns. The pixel
    // delta carries the movement, and the angle delta is filled in as well, so a phaseless event
    // looks like the turn of an ordinary wheel.
    void wheel(Qt::ScrollPhase phase, QPoint pixels)
    {
        const QPointF at(400, 300);
        QWheelEvent event(at, harness.pane().mapToGlobal(at), pixels, QPoint(0, pixels.y() * 8), Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(&harness.pane(), &event);
    }
    // Checks whether each track view was told to move since its log was last cleared. It then
    // empties the logs, so the check after the release sees only what the release caused.
    void framesOnlyMoved(bool moved)
    {
        for (auto *view : harness.stack()) {
            EXPECT_EQ(view->calls.contains(QStringLiteral("movePixovaView")), moved);
            view->calls.clear();
        }
    }

    PaneHarness harness;
};

TEST_F(PanePanning, MiddleButtonInsideTheCanvasPansWithState8ThenRelaysOutWithState0)
{
    PlayPreviewView &pane = harness.pane();
    const QRectF start = pane.canvasFrame(); // (160, 165, 480, 270)
    // Attaching the project has already left calls in the logs; they must go before the pan is
    // looked at.
    for (auto *view : harness.stack()) view->calls.clear();
    QTest::mousePress(&pane, Qt::MiddleButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_TRUE(pane.isMovingViewer());
    EXPECT_EQ(pane.cursor().shape(), Qt::ClosedHandCursor);
    // Built by hand so that the event carries the middle button as held while no button caused it.
    // From (400, 300) to (430, 280) the canvas has to move by (30, -20).
    QMouseEvent move(QEvent::MouseMove, QPointF(430, 280), pane.mapToGlobal(QPointF(430, 280)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &move);
    EXPECT_EQ(harness.project().windowStateType(), 8u);
    EXPECT_EQ(pane.canvasFrame(), start.translated(30, -20));
    EXPECT_EQ(storedCanvas(), start.translated(30, -20));
    framesOnlyMoved(true);
    QTest::mouseRelease(&pane, Qt::MiddleButton, Qt::NoModifier, QPoint(430, 280));
    EXPECT_EQ(harness.project().windowStateType(), 0u);
    EXPECT_FALSE(pane.isMovingViewer());
    EXPECT_EQ(pane.cursor().shape(), Qt::ArrowCursor);
    for (auto *view : harness.stack()) {
        // The whole log is compared: the release lays each view out once, at the final frame, and
        // sends no further move.
        EXPECT_EQ(view->calls, QStringList{QStringLiteral("resetFrame")});
        EXPECT_EQ(view->frame, start.translated(30, -20));
    }
}

TEST_F(PanePanning, MiddleButtonOutsideTheCanvasStartsNoPan)
{
    PlayPreviewView &pane = harness.pane();
    const QRectF start = pane.canvasFrame();
    // The point (20, 20) lies left of and above the canvas, which begins at (160, 165). The move
    // that follows has the button held and must still change nothing, because no pan was started.
    QTest::mousePress(&pane, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(pane.isMovingViewer());
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), pane.mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &move);
    EXPECT_EQ(pane.canvasFrame(), start);
    EXPECT_EQ(harness.project().windowStateType(), 0u);
}

TEST_F(PanePanning, TouchpadPhasesPanAndAPhaselessWheelDoesNothing)
{
    PlayPreviewView &pane = harness.pane();
    const QRectF start = pane.canvasFrame();
    const float scale = harness.project().scale();

    // A wheel without phases must neither pan nor zoom, hence the check of the scale as well as of
    // the canvas.
    wheel(Qt::NoScrollPhase, QPoint(0, 40));
    EXPECT_EQ(pane.canvasFrame(), start);
    EXPECT_FALSE(pane.isMovingViewer());
    EXPECT_FLOAT_EQ(harness.project().scale(), scale);

    wheel(Qt::ScrollBegin, QPoint());
    EXPECT_TRUE(pane.isMovingViewer());
    // The updates add up: (12, -7) and (3, 2) move the canvas by (15, -5) from where it was when
    // the scroll began.
    wheel(Qt::ScrollUpdate, QPoint(12, -7));
    wheel(Qt::ScrollUpdate, QPoint(3, 2));
    EXPECT_EQ(harness.project().windowStateType(), 8u);
    EXPECT_EQ(pane.canvasFrame(), start.translated(15, -5));
    wheel(Qt::ScrollEnd, QPoint());
    EXPECT_FALSE(pane.isMovingViewer());
    EXPECT_EQ(harness.project().windowStateType(), 0u);
    EXPECT_EQ(storedCanvas(), start.translated(15, -5));

    // Momentum arrives after the end of the scroll, when no pan is running, so its 50 pixels are
    // dropped.
    wheel(Qt::ScrollMomentum, QPoint(50, 50));
    EXPECT_EQ(pane.canvasFrame(), start.translated(15, -5));
}

} // namespace
