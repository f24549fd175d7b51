// The timeline's zoom on screen: the scale of a 60 s project, the ruler's
// step, ticks and labels in a grab, the zoom saved at a slider's release and
// restored by another process, unusable stored values, the zoom tool and
// the row sizes the track area gets.

#include "tests/timeline/view/TimelineFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/timeline/scale/TimelineZoom.h"
#include "app/timeline/view/AdjustSpaceView.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimeLineMaskView.h"
#include "app/tracks/ManyRailView.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtTest/QTest>
#include <QtWidgets/QSlider>

#include <limits>

namespace {

class TimelineZoomView : public TimelineFixture {
protected:
    // A move with the left button held and the given modifiers.
    static void dragTo(QWidget *widget, QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(widget, &move);
    }
};

TEST_F(TimelineZoomView, ALongProjectFitsAtTheSmallestTimeScale)
{
    // 60 s in a 1029-point time area: W = 1000, so T 0.1 shows 16.667
    // points per second, the ruler steps 5 s, 83.33 points apart.
    m_timeline->setTimeScale(0.1f);
    EXPECT_NEAR(m_timeline->scaleWidth(), 16.667, 0.001);
    EXPECT_NEAR(GeneralModel::shared().widthOfSeconds(), 16.667, 0.001);
    ASSERT_NE(m_timeline->rulerView(), nullptr);
    EXPECT_EQ(m_timeline->rulerView()->scaleValue(), 5);
    EXPECT_NEAR(m_timeline->rulerView()->space(), 83.33, 0.01);
    // The track area's items follow the same scale.
    EXPECT_NEAR(m_timeline->manyRailView()->itemSize().width(), 16.667, 0.001);
    EXPECT_EQ(m_timeline->manyRailView()->itemSize().height(), 60);
    // O 3 triples it and makes the track items 120 high.
    m_timeline->setObjectScale(3);
    EXPECT_NEAR(m_timeline->scaleWidth(), 50.0, 0.01);
    EXPECT_EQ(m_timeline->manyRailView()->itemSize(), QSizeF(m_timeline->scaleWidth(), 120));
    EXPECT_EQ(m_timeline->rulerView()->scaleValue(), 5) << "the step follows the time scale alone";
    saveShot(QStringLiteral("zoom-60s-T0.1-O3"));
}

TEST_F(TimelineZoomView, TheRulerShowsWhiteTicksEveryStepAtTheStartScale)
{
    RulerView *ruler = m_timeline->rulerView();
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->scaleValue(), 0.1);
    EXPECT_EQ(ruler->space(), 48);
    const QImage shot = ruler->grab().toImage();
    ruler->grab().save(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR") + QStringLiteral("/ruler-start.png"));
    const int tickRow = shot.height() - 3;
    for (int x : {0, 48, 96, 240, 480}) EXPECT_EQ(shot.pixelColor(x, tickRow), QColor(Qt::white)) << x;
    for (int x : {24, 72}) EXPECT_NE(shot.pixelColor(x, tickRow), QColor(Qt::white)) << x;
    // Labels at 0 s and 0.5 s, none at 0.1 s.
    const auto inkIn = [&](int left) {
        int ink = 0;
        for (int y = 2; y < shot.height() - 8; ++y)
            for (int x = left; x < left + 12; ++x) ink += shot.pixelColor(x, y).lightness() > 128;
        return ink;
    };
    EXPECT_GT(inkIn(3), 5);
    EXPECT_GT(inkIn(240 - 5), 5);
    EXPECT_EQ(inkIn(48 - 5), 0);
}

TEST_F(TimelineZoomView, AReleasedSliderSavesTheZoomAnotherRunRestores)
{
    QSlider *slider = m_timeline->calibrationSlider();
    // A drag: values while held, then the release; what is saved is what
    // shows after the release.
    slider->setSliderDown(true);
    slider->setValue(500);
    EXPECT_TRUE(GeneralModel::shared().isTimelineScaling());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(TimeLineView::kUIParameterKey).isValid());
    slider->setValue(1000);
    slider->setSliderDown(false);
    EXPECT_FALSE(GeneralModel::shared().isTimelineScaling());
    EXPECT_FLOAT_EQ(m_timeline->timeScale(), 0.1f);
    const QVariantMap saved = platform::UserDefaults::standard().objectForKey(TimeLineView::kUIParameterKey).toMap();
    EXPECT_EQ(saved.value(QStringLiteral("time_scale")).toFloat(), 0.1f);
    EXPECT_EQ(saved.value(QStringLiteral("object_scale")).toFloat(), 1.0f);

    // A click on the track (not held) counts as released at once.
    m_timeline->scaleSlider()->setValue(200);
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(TimeLineView::kUIParameterKey).toMap()
                  .value(QStringLiteral("object_scale")).toFloat(), 2.0f);

    // Another run of the editor restores it: T 0.1 shows slider position 10.
    const auto child = quiblet::test::runTool(quiblet::test::siblingExecutable(QStringLiteral("timeline_zoom_child")), {});
    ASSERT_TRUE(child.ok()) << child.err.toStdString();
    const QList<QByteArray> values = child.out.trimmed().split(' ');
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0].toDouble(), 2.0);
    EXPECT_NEAR(values[1].toDouble(), 0.1, 1e-6);
    EXPECT_NEAR(values[2].toDouble(), 10.0, 1e-6);
}

TEST_F(TimelineZoomView, RestoringTwoAndAHalfSizesTheTrackItems)
{
    // {O 2, T 0.5} of an empty project: 240 × 2 points per second, items 90 high.
    attach(0);
    platform::UserDefaults::standard().setObject(TimeLineView::kUIParameterKey, timeline::storedZoomRecord(2.0f, 0.5f));
    m_timeline->resetScaleFromCache();
    EXPECT_EQ(m_timeline->manyRailView()->itemSize(), QSizeF(480, 90));
    EXPECT_NEAR(m_timeline->timeScaleSliderPosition(), 6.0, 1e-6);
    EXPECT_EQ(m_timeline->objectScaleSliderValue(), 2.0);
}

TEST_F(TimelineZoomView, UnusableStoredValuesLeaveTheirFactorAsItIs)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        QVariantMap stored;
        float O;
        float T;
    };
    const Row rows[] = {
        {"infinite O", {{"object_scale", inf}, {"time_scale", 0.5}}, 1.0f, 0.5f},
        {"NaN T", {{"object_scale", 2.0}, {"time_scale", std::nan("")}}, 2.0f, 1.0f},
        {"T zero", {{"object_scale", 1.5}, {"time_scale", 0.0}}, 1.5f, 0.1f},
        {"O beyond 3", {{"object_scale", 12.0}}, 3.0f, 1.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::UserDefaults::standard().removeObjectForKey(TimeLineView::kUIParameterKey);
        attach(60);
        platform::UserDefaults::standard().setObject(TimeLineView::kUIParameterKey, row.stored);
        m_timeline->resetScaleFromCache();
        EXPECT_FLOAT_EQ(m_timeline->objectScale(), row.O);
        EXPECT_FLOAT_EQ(m_timeline->timeScale(), row.T);
        EXPECT_TRUE(std::isfinite(m_timeline->scaleWidth()));
        EXPECT_GT(m_timeline->scaleWidth(), 0);
        EXPECT_GE(m_timeline->timeScaleSliderPosition(), 1.0);
        EXPECT_LE(m_timeline->timeScaleSliderPosition(), 10.0);
    }
}

TEST_F(TimelineZoomView, TheZoomToolStepsTheObjectScaleWithinItsRange)
{
    GeneralModel::shared().setCurrentCursorType(5);
    m_timeline->changedCursor();
    TimeLineMaskView *mask = m_timeline->maskView();
    ASSERT_TRUE(mask->isVisible());
    // Our lens pictures, hot spot (8, 8).
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), mask->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(mask, &enter);
    EXPECT_EQ(mask->cursorName(), QStringLiteral("cur_zoomin"));
    EXPECT_FALSE(mask->cursor().pixmap().isNull());
    EXPECT_EQ(mask->cursor().hotSpot(), QPoint(8, 8));
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(mask, &alt);
    EXPECT_EQ(mask->cursorName(), QStringLiteral("cur_zoomout"));
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(mask, &altUp);
    EXPECT_EQ(mask->cursorName(), QStringLiteral("cur_zoomin"));
    EXPECT_FALSE(m_timeline->adjustView()->isAreaTrackEnabled());
    QTest::mousePress(mask, Qt::LeftButton, {}, QPoint(100, 100));
    dragTo(mask, QPoint(100, 250)); // 150 points: +0.5
    EXPECT_FLOAT_EQ(m_timeline->objectScale(), 1.5f);
    EXPECT_TRUE(GeneralModel::shared().isTimelineScaling());
    dragTo(mask, QPoint(100, 1000)); // far: held at 3
    EXPECT_FLOAT_EQ(m_timeline->objectScale(), 3.0f);
    QTest::mouseRelease(mask, Qt::LeftButton, {}, QPoint(100, 1000));
    EXPECT_FALSE(GeneralModel::shared().isTimelineScaling());
    EXPECT_EQ(m_timeline->objectScaleSliderValue(), 3.0);
    QTest::mousePress(mask, Qt::LeftButton, Qt::AltModifier, QPoint(0, 0));
    dragTo(mask, QPoint(0, 900), Qt::AltModifier);
    QTest::mouseRelease(mask, Qt::LeftButton, Qt::AltModifier, QPoint(0, 900));
    EXPECT_FLOAT_EQ(m_timeline->objectScale(), 1.0f);
    EXPECT_EQ(m_timeline->manyRailView()->itemSize().height(), 60);
    // Another tool: the overlay goes and the splitter's band comes back.
    GeneralModel::shared().setCurrentCursorType(1);
    m_timeline->changedCursor();
    EXPECT_FALSE(mask->isVisible());
    EXPECT_TRUE(m_timeline->adjustView()->isAreaTrackEnabled());
}

} // namespace
