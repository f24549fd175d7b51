// The keyframe panel and its rows: rows per kind, following the zoom and
// the source's frame, the connecting bar and tooltips, and refreshing rows
// after changes made elsewhere.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/timeline/keyframes/KeyFramesFixture.h"

#include <QtTest/QTest>

namespace {

void post(const char *name, const QVariant &object = {})
{
    platform::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object);
}

bool isBarBlue(QRgb pixel)
{
    return std::abs(qRed(pixel) - 75) + std::abs(qGreen(pixel) - 187) + std::abs(qBlue(pixel) - 248) < 30;
}

} // namespace

TEST_F(KeyFramesFixture, RowsAndHeightPerKind)
{
    using quiblet::test::makeSource;
    struct Row {
        const char *kind;
        SourcePtr source;
        QStringList titles; // from the bottom
    };
    const QStringList transform{"Opacity", "Scale", "Rotation", "Position", "Anchor Points"};
    const QStringList clip{"Opacity", "Scale", "Position", "Anchor Points"};
    const Row rows[] = {
        {"text layer", makeSource("T", 4, 1, 3), transform},
        {"picture layer", makeSource("P", 2, 1, 3, 0, {{QStringLiteral("imageType"), 0}}), transform},
        {"video clip", makeSource("V", 1, 0, 4), clip},
        {"picture on a track", makeSource("I", 2, 0, 4), clip},
        {"music layer", makeSource("M", 3, 0, 8), {"Audio Levels"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        KeyFramesPanel *panel = showPanel(row.source);
        const int height = 20 * int(row.titles.size());
        EXPECT_EQ(panel->height(), height);
        ASSERT_EQ(panel->rows().size(), size_t(row.titles.size()));
        for (qsizetype i = 0; i < row.titles.size(); ++i) {
            const KeyFramesRowView *rowView = panel->rows()[size_t(i)];
            EXPECT_EQ(rowView->info(), row.titles.at(i));
            // The first row lowest.
            EXPECT_EQ(rowView->geometry(), QRect(0, height - 20 * int(i + 1), panel->width(), 20)) << i;
        }
    }
}

TEST_F(KeyFramesFixture, FollowsTheZoomAndItsOwnSourceFrame)
{
    named("T")->parameter()->setOpacityAry({valueKey(1.0, 1), valueKey(2.5, 0.5)});
    KeyFramesPanel *panel = showPanel(named("T"));
    const int y = panel->y();
    EXPECT_EQ(panel->geometry(), QRect(480, y, 240, 100));
    KeyFramesRowView *opacity = row("Opacity");
    EXPECT_DOUBLE_EQ(opacity->marks()[1]->markX(), 2.5 * 48 - 7);

    GeneralModel::shared().setWidthOfSeconds(96);
    EXPECT_EQ(panel->geometry(), QRect(960, y, 480, 100));
    EXPECT_DOUBLE_EQ(opacity->marks()[0]->markX(), 89);
    EXPECT_DOUBLE_EQ(opacity->marks()[1]->markX(), 233);
    EXPECT_EQ(opacity->marks()[1]->geometry(), QRect(233, 4, 14, 14));

    // Another source's frame changes nothing; its own moves x and width.
    auto frameChange = [](const SourcePtr &source, QRectF frame) {
        post("SourceFrameChange", QVariantMap{{QStringLiteral("source"), QVariant::fromValue(source)},
                                              {QStringLiteral("frame"), frame}});
    };
    frameChange(named("U"), QRectF(5, 7, 50, 24));
    EXPECT_EQ(panel->geometry(), QRect(960, y, 480, 100));
    named("T")->setStartTime(20);
    frameChange(named("T"), QRectF(1920, 7, 480, 24));
    EXPECT_EQ(panel->geometry(), QRect(1920, y, 480, 100));
    // The tooltips show the keys on the project's new clock.
    EXPECT_EQ(opacity->marks()[0]->toolTip(), QStringLiteral("[Time;v]=[00:00:21.0;1.0]"));
}

TEST_F(KeyFramesFixture, ConnectingBarFromFirstToLastKeyByGrab)
{
    named("T")->parameter()->setOpacityAry({valueKey(1.0, 1), valueKey(2.0, 0.5)});
    named("T")->parameter()->setScaleArray({pointKey(1.0, QPointF(100, 100))});
    showPanel(named("T"));
    const QImage opacity = row("Opacity")->grab().toImage();
    saveShot(row("Opacity"), QStringLiteral("keyframe-bar"));
    // Through the middle of the bar (its straight part), clear of the marks'
    // round ends: blue from x 40 up to 104.
    const int y = 11;
    int first = -1;
    int last = -1;
    for (int x = 0; x < opacity.width(); ++x)
        if (isBarBlue(opacity.pixel(x, y))) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_EQ(first, 40);
    EXPECT_EQ(last, 103);
    // 17 points high from the row's bottom.
    EXPECT_TRUE(isBarBlue(opacity.pixel(70, 3)));
    EXPECT_FALSE(isBarBlue(opacity.pixel(70, 2)));
    // Marks are white circles over it.
    EXPECT_EQ(QColor(opacity.pixel(48, 11)), QColor(Qt::white));
    // One key: no bar.
    const QImage scale = row("Scale")->grab().toImage();
    for (int x = 0; x < scale.width(); ++x) ASSERT_FALSE(isBarBlue(scale.pixel(x, y))) << x;
}

TEST_F(KeyFramesFixture, MarkToolTipsShowTheProjectClock)
{
    // A layer starting at 10 s: a key at 1.5 s shows 00:00:11.5.
    named("T")->parameter()->setPositionArray({pointKey(1.5, QPointF(12, 34.25))});
    named("T")->parameter()->setOpacityAry({valueKey(1.5, 0.25), valueKey(4.96, 0.75)});
    showPanel(named("T"));
    EXPECT_EQ(row("Position")->marks()[0]->toolTip(), QStringLiteral("[Time;x,y]=[00:00:11.5;12.0,34.2]"));
    EXPECT_EQ(row("Opacity")->marks()[0]->toolTip(), QStringLiteral("[Time;v]=[00:00:11.5;0.2]"));
    // Tenths round with carry.
    EXPECT_EQ(row("Opacity")->marks()[1]->toolTip(), QStringLiteral("[Time;v]=[00:00:15.0;0.8]"));
}

TEST_F(KeyFramesFixture, RowsRefreshAfterChangesMadeElsewhere)
{
    OVSourceParameter &t = *named("T")->parameter();
    t.setOpacityAry({valueKey(1.0, 1)});
    t.setScaleArray({pointKey(2.0, QPointF(1, 1))});
    KeyFramesPanel *panel = showPanel(named("T"));
    KeyFramesRowView *scale = row("Scale");
    scale->setIsHighlight(true);
    auto opacityMarks = [this] { return row("Opacity")->marks().size(); };

    // The inspector names the row it changed; without a record nothing.
    t.opacityAry().append(valueKey(2.0, 0.5));
    post("SoureModifyParameter");
    EXPECT_EQ(opacityMarks(), 1u);
    post("SoureModifyParameter", QVariantMap{{QStringLiteral("name"), QStringLiteral("Opacity")},
                                             {QStringLiteral("state"), 0}});
    EXPECT_EQ(opacityMarks(), 2u);
    EXPECT_EQ(selection(scale), QStringLiteral("1"));

    // An undo of one of its own lists refreshes that row; of another
    // source's, nothing.
    t.opacityAry().append(valueKey(3.0, 0.5));
    OVUndoManager::postNotice(QStringLiteral("keyFrames"), QVariant::fromValue(named("U")),
                              QVariantMap{{QStringLiteral("name"), QStringLiteral("Opacity")}});
    EXPECT_EQ(opacityMarks(), 2u);
    OVUndoManager::postNotice(QStringLiteral("keyFrames"), QVariant::fromValue(named("T")),
                              QVariantMap{{QStringLiteral("name"), QStringLiteral("Opacity")}});
    EXPECT_EQ(opacityMarks(), 3u);

    // A drag on the canvas: 0.5 s later, while the source takes transforms.
    t.scaleArray().append(pointKey(3.0, QPointF(2, 2)));
    post("KeyFrameChangeNotification", QVariantMap{{QStringLiteral("type"), QStringLiteral("Scale")}});
    EXPECT_EQ(scale->marks().size(), 1u);
    QTRY_COMPARE(scale->marks().size(), 2u);
    EXPECT_EQ(selection(scale), QStringLiteral("0 0"));
    t.setIsSupportTransform(false);
    t.scaleArray().append(pointKey(4.0, QPointF(2, 2)));
    post("KeyFrameChangeNotification", QVariantMap{{QStringLiteral("type"), QStringLiteral("Scale")}});
    QTest::qWait(2 * KeyFramesPanel::kRefreshDelayMs);
    EXPECT_EQ(scale->marks().size(), 2u);
    // A panel gone before its refresh runs is left alone.
    t.setIsSupportTransform(true);
    post("KeyFrameChangeNotification", QVariantMap{{QStringLiteral("type"), QStringLiteral("Scale")}});
    delete panel;
    m_panels.clear();
    QTest::qWait(2 * KeyFramesPanel::kRefreshDelayMs);
}
