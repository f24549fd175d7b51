// The inspector's values and keys at the playhead: typed values that change
// the source or write keys, the diamond, the anchor picker, the opacity and
// volume sliders, canvas drags and the key buttons.

#include "tests/timeline/inspector/InspectorFixture.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using quiblet::test::madeOneUndoGroup;

namespace {

// Joins the key times in list order, so one string comparison checks number, times and order of
// the keys together: keys at 0, 2.04 and 6 give "0 2.04 6".
QString times(const QVariantList &keys)
{
    QStringList out;
    for (const QVariant &key : keys) out << QString::number(key.toMap().value(QStringLiteral("time")).toDouble());
    return out.join(QLatin1Char(' '));
}

} // namespace

using InspectorValues = InspectorFixture;

// With no keys for a property, a typed value goes to the source itself, and the record posted
// carries an empty map where a written key would be.
TEST_F(InspectorValues, TypedValuesWithoutKeysChangeTheSourceAndAreSaved)
{
    select("T", 1);
    const SourcePtr text = named("T");
    // Typed numbers are rounded before they are stored: 12.6 becomes 13 in the field and in the
    // frame, while y stays at 50.
    type(m_inspector->positionxField(), QStringLiteral("12.6"));
    EXPECT_EQ(m_inspector->positionxField()->text(), "13");
    EXPECT_EQ(text->baseFrame().topLeft(), QPointF(13, 50));
    const QList<QVariant> records = takeRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap().value("name"), "Position");
    EXPECT_EQ(records[0].toMap().value("parameter").toMap(), QVariantMap());
    // A value without a key leaves the diamond dark.
    EXPECT_FALSE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight());

    type(m_inspector->rotationField(), QStringLiteral("-30"));
    EXPECT_DOUBLE_EQ(text->roteAngle(), -30);
    // Only the height changes here. A track clip would have its width adjusted as well.
    type(m_inspector->scaleYField(), QStringLiteral("120"));
    EXPECT_EQ(text->baseFrame(), QRectF(13, 50, 400, 120)) << "an annotation keeps no proportions";

    // A typed anchor reaches the parameter file and comes back on reload.
    type(m_inspector->anchorXField(), QStringLiteral("30"));
    type(m_inspector->anchorYField(), QStringLiteral("40"));
    EXPECT_EQ(text->parameter()->anchorPoint(), QPointF(30, 40));
    EXPECT_TRUE(m_project->isNeedSave());
    // The parameter file and the reloaded project below both read from disk, so the save has to
    // succeed first.
    ASSERT_TRUE(m_project->save());
    const QString parameterFile = text->parameterFilePathWithProjectPath(m_project->projectPath());
    // xmllint with --noout prints nothing but errors, so this checks that the file is well-formed
    // XML.
    const auto lint = quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), parameterFile});
    EXPECT_TRUE(lint.ok()) << lint.err.toStdString();
    const VideoDataManager reloaded(m_project->projectPath());
    const auto again = quiblet::test::sourceNamed(reloaded, "T");
    // Stops here when the layer or its parameter record did not survive the reload, since the
    // checks below dereference both.
    ASSERT_TRUE(again && again->parameter());
    EXPECT_EQ(again->parameter()->anchorPoint(), QPointF(30, 40));
    EXPECT_DOUBLE_EQ(again->roteAngle(), -30);
}

// Times that fall in the same tenth of a second count as one key, so writing near an existing key
// replaces it rather than adding a close neighbour.
TEST_F(InspectorValues, KeyedWritesReplaceTheSameTenthKeepOrderAndAreOneUndoStep)
{
    const SourcePtr text = named("T");
    // Written straight to the record before the selection, so that select makes the inspector show
    // them.
    text->parameter()->setPositionArray({pointKey(0, {0, 0}), pointKey(2, {20, 20}), pointKey(6, {60, 60})});
    select("T", 2.04);
    EXPECT_TRUE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight()) << "2.04 shows the key at 2.0";
    EXPECT_EQ(m_inspector->positionxField()->text(), "20");

    // Typing Y writes a whole point: X comes from the value shown, 20, and -7.4 is rounded to -7.
    EXPECT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(),
                                 [&] { type(m_inspector->positionYField(), QStringLiteral("-7.4")); }));
    // A reference to the live list, which is why the later check sees the new key at 4 without
    // asking again.
    const QVariantList &keys = text->parameter()->positionArray();
    // The replacing key takes the playhead's time, so 2 becomes 2.04 and the count stays at three.
    EXPECT_EQ(times(keys), "0 2.04 6") << "the key of the same tenth was replaced";
    EXPECT_EQ(keys[1].toMap().value("point").toPointF(), QPointF(20, -7));
    const QList<QVariant> records = takeRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap().value("parameter").toMap().value("point").toPointF(), QPointF(20, -7));

    // Moves the project's playhead; the inspector follows and finds no key at 4.
    m_project->setCurrentTime(text->keyFrameStartTime() + 4);
    EXPECT_FALSE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight());
    type(m_inspector->positionxField(), QStringLiteral("44"));
    EXPECT_EQ(times(keys), "0 2.04 4 6") << "a new key goes in order";
    EXPECT_TRUE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight());

    // Undo puts the list back as it was before the last write.
    OVUndoManager::defaultManager().manager()->endUndoGrouping();
    // With the group closed, undo takes back the write at 4 alone and leaves the earlier
    // replacement at 2.04 in place.
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(times(text->parameter()->positionArray()), "0 2.04 6");
    EXPECT_FALSE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight()) << "the undo notice refreshed";

    // Without the transform nothing is written.
    text->parameter()->setIsSupportTransform(false);
    type(m_inspector->positionxField(), QStringLiteral("99"));
    // The playhead is still at 4, so a write that slipped through would appear between 2.04 and 6.
    EXPECT_EQ(times(text->parameter()->positionArray()), "0 2.04 6");
}

// Typing an anchor without keys changes the parameter's own point, but the picker writes a key
// even when the list is empty.
TEST_F(InspectorValues, AnchorPickerAlwaysWritesAKeyAndMovesTheMark)
{
    select("T", 3);
    const SourcePtr text = named("T");
    ASSERT_TRUE(text->parameter()->anchorPointArray().isEmpty());
    // Index 4 is the middle of the 3 × 3 grid, so the 400 × 300 box gives (200, 150) and the mark
    // lands at half of its 28, (14, 14).
    m_inspector->selectedIndex(4);
    EXPECT_EQ(m_inspector->anchorXField()->text(), "200");
    EXPECT_EQ(m_inspector->anchorYField()->text(), "150");
    EXPECT_EQ(m_inspector->anchorView()->anchor(), QPointF(14, 14));
    ASSERT_EQ(text->parameter()->anchorPointArray().size(), 1);
    EXPECT_EQ(text->parameter()->anchorPointArray()[0].toMap().value("point").toPointF(), QPointF(200, 150));
    EXPECT_TRUE(m_inspector->anchorRhView()->highlight());
    EXPECT_EQ(takeRecords().value(0).toMap().value("name"), "Anchor");

    // The picker takes clicks on its targets: the top-right one is 8.
    QTest::mouseClick(m_inspector->anchorView(), Qt::LeftButton, {}, QPoint(5 + 28 + 4, 48 - (5 + 28 + 4)));
    // The click lands at (37, 11), near the widget's top right, yet the mark reads (28, 28): the
    // picker's y axis runs upwards, against the widget's.
    EXPECT_EQ(m_inspector->anchorView()->anchor(), QPointF(28, 28));

    // A box of no size puts the mark at 0 rather than dividing by it.
    text->setBaseFrame(QRectF(100, 50, 0, 0));
    // The frame was changed behind the inspector's back; setting the same time again makes it
    // recompute the mark.
    m_inspector->setCurrentTime(m_inspector->currentTime());
    EXPECT_EQ(m_inspector->anchorView()->anchor(), QPointF(0, 0));
}

// One diamond both adds and removes: a dark one writes a key at the playhead, a lit one deletes
// it.
TEST_F(InspectorValues, TheDiamondAddsFromTheShownValuesAndRemovesWithoutUndo)
{
    select("T", 1);
    const SourcePtr text = named("T");
    RhombusView *diamond = m_inspector->diamondOf(m_inspector->row("Scale"));
    // The diamond is looked up from its row, and the clicks below need a real widget.
    ASSERT_TRUE(diamond);
    QTest::mouseClick(diamond, Qt::LeftButton);
    ASSERT_EQ(text->parameter()->scaleArray().size(), 1);
    // Nothing was typed, so the key takes the size of the layer's frame, 400 × 300.
    EXPECT_EQ(text->parameter()->scaleArray()[0].toMap().value("point").toPointF(), QPointF(400, 300));
    EXPECT_TRUE(diamond->highlight());
    EXPECT_EQ(takeRecords().value(0).toMap().value("parameter").toMap().value("point").toPointF(), QPointF(400, 300));

    // Counted after the add, so the comparison below covers the removal alone.
    const int undoSteps = undoCount();
    QTest::mouseClick(diamond, Qt::LeftButton);
    EXPECT_TRUE(text->parameter()->scaleArray().isEmpty());
    EXPECT_FALSE(diamond->highlight());
    EXPECT_EQ(undoCount(), undoSteps) << "a removal records no undo step";
    const QVariantMap removal = takeRecords().value(0).toMap();
    EXPECT_EQ(removal.value("name"), "Scale");
    // A removal leaves the parameter entry out altogether, which sets it apart from an unkeyed
    // change, where the entry is present but empty.
    EXPECT_FALSE(removal.contains("parameter"));

    // A disabled diamond takes no clicks.
    diamond->setEnabled(false);
    QTest::mouseClick(diamond, Qt::LeftButton);
    // The list was already empty, so a click that got through would add a key here.
    EXPECT_TRUE(text->parameter()->scaleArray().isEmpty());
}

TEST_F(InspectorValues, OpacityBetweenKeysAndItsSliderWrites)
{
    const SourcePtr text = named("T");
    // At 0.5 the playhead is halfway between the keys, so the value is halfway between 0.2 and
    // 0.8, that is 0.5, shown as 50%.
    text->parameter()->setOpacityAry({valueKey(0.2, 0.2), valueKey(0.8, 0.8)});
    select("T", 0.5);
    EXPECT_EQ(m_inspector->opacitySlider()->value(), 50);
    EXPECT_EQ(m_inspector->opacityValueLabel()->text(), "50%");

    // Counting closes the open group, so the two slider values that follow each start a group of
    // their own.
    const int before = undoCount();
    // Each value of a drag is a key write of its own (each arrives as its
    // own event; counting closes the group).
    m_inspector->opacitySlider()->setValue(70);
    EXPECT_EQ(undoCount(), before + 1);
    m_inspector->opacitySlider()->setValue(75);
    EXPECT_EQ(undoCount(), before + 2);
    const QVariantList &keys = text->parameter()->opacityAry();
    // The two writes left one key at 0.5: the second value, 75, replaced the first at the same
    // time.
    EXPECT_EQ(times(keys), "0.2 0.5 0.8");
    EXPECT_FLOAT_EQ(keys[1].toMap().value("value").toFloat(), 0.75f);
    EXPECT_EQ(m_inspector->opacityValueLabel()->text(), "75%");
    emit m_inspector->opacitySlider()->sliderReleased();
    const QList<QVariant> records = takeRecords();
    // One record for 70, one for 75 and one for the release.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toMap().value("state"), 1);
    // The release names no property and holds empty strings; state 0 is what tells a listener that
    // the drag is over.
    EXPECT_EQ(records[2].toMap(), (QVariantMap{{"name", ""}, {"parameter", ""}, {"state", 0}}));

    // Without keys the slider sets the source's own opacity.
    text->parameter()->setOpacityAry({});
    // Clearing the list doesn't tell the inspector; setting the same time again makes it see that
    // no keys are left.
    m_inspector->setCurrentTime(m_inspector->currentTime());
    m_inspector->opacitySlider()->setValue(40);
    // The slider counts percent and the source a fraction, so 40 becomes 0.4.
    EXPECT_FLOAT_EQ(text->opacity(), 0.4f);
    // An unkeyed change has no state entry, unlike the keyed slider writes above.
    EXPECT_EQ(takeRecords().value(0).toMap(), (QVariantMap{{"name", "Opacity"}, {"parameter", QVariantMap()}}));
}

TEST_F(InspectorValues, CanvasDragsShowTruncatedValuesAndWriteKeysWhereKeyed)
{
    select("T", 1);
    const SourcePtr text = named("T");
    // Posts the notification that the inspector listens to for canvas drags, so no canvas is
    // needed.
    auto drag = [](const char *type, const QVariant &value) {
        platform::NotificationCenter::defaultCenter().postNotification(
            KeyFramesPanel::kKeyFrameChangeNotification, QVariantMap{{"type", type}, {"value", value}});
    };
    // Dragged values are truncated where typed ones are rounded: 10.9 shows as 10 and -3.7 as -3.
    drag("Position", QPointF(10.9, -3.7));
    EXPECT_EQ(m_inspector->positionxField()->text(), "10");
    EXPECT_EQ(m_inspector->positionYField()->text(), "-3");
    // The layer has no position keys, so the drag changes the fields and writes none.
    EXPECT_TRUE(text->parameter()->positionArray().isEmpty());

    text->parameter()->setRotateArray({valueKey(0, 0)});
    drag("Rotation", 45.8);
    EXPECT_EQ(m_inspector->rotationField()->text(), "45");
    // One existing key at 0 is enough to make the property keyed, so the drag adds a key at the
    // playhead, 1.
    EXPECT_EQ(times(text->parameter()->rotateArray()), "0 1");
    EXPECT_TRUE(m_inspector->diamondOf(m_inspector->row("Rotation"))->highlight());
    drag("Scale", QSizeF(99.9, 50.2));
    EXPECT_EQ(m_inspector->scaleXField()->text(), "99");
    // The list was last cleared by select, so this covers all three drags.
    EXPECT_TRUE(takeRecords().isEmpty()) << "drags post no parameter record";
}

TEST_F(InspectorValues, KeyButtonsSkipKeysWithinAThousandthAndMoveThePlayhead)
{
    const SourcePtr text = named("T");
    text->parameter()->setPositionArray({pointKey(1, {}), pointKey(3, {}), pointKey(5, {})});
    QWidget *row = m_inspector->row("Position");
    // The buttons are told apart by object name, so these strings must match the names set on the
    // row.
    auto *previous = row->findChild<QPushButton *>("28812");
    auto *next = row->findChild<QPushButton *>("28813");
    struct Case {
        double time;
        bool previous, next;
    };
    // With keys at 1, 3 and 5, a key within a thousandth of the playhead is the current one and
    // neither previous nor next. At 1.0005 the key at 1 is therefore skipped and previous is off;
    // at 3 both neighbours remain.
    const Case cases[] = {{0.5, false, true}, {1.0005, false, true}, {3, true, true}, {5, true, false}, {6, true, false}};
    for (const Case &c : cases) {
        select("T", c.time);
        EXPECT_EQ(previous->isEnabled(), c.previous) << c.time;
        EXPECT_EQ(next->isEnabled(), c.next) << c.time;
    }
    select("T", 3);
    QTest::mouseClick(next, Qt::LeftButton);
    // The project's playhead counts on the timeline and the inspector's from the source's keyframe
    // start, so the same jump is checked in both.
    EXPECT_DOUBLE_EQ(m_project->currentTime(), text->keyFrameStartTime() + 5);
    EXPECT_DOUBLE_EQ(m_inspector->currentTime(), 5);
    QTest::mouseClick(previous, Qt::LeftButton);
    // Standing on 5, previous skips that key and goes to 3.
    EXPECT_DOUBLE_EQ(m_inspector->currentTime(), 3);
}

TEST_F(InspectorValues, ATrackClipKeepsItsProportionsWhenResized)
{
    select("V", 1);
    const SourcePtr clip = named("V");
    EXPECT_EQ(m_inspector->scaleYField()->text(), "1080");
    // Half the width gives half the height: 960 × 1080 / 1920 = 540, in the field and in the
    // clip's frame alike.
    type(m_inspector->scaleXField(), QStringLiteral("960"));
    EXPECT_EQ(m_inspector->scaleYField()->text(), "540");
    EXPECT_EQ(clip->baseFrame().size(), QSizeF(960, 540));
}

TEST_F(InspectorValues, VolumeKeepsOneDecimalAndPostsOnlyTheRelease)
{
    // Volume belongs to the sound source's own class, so the cast comes first and the test stops
    // if it fails.
    const auto sound = std::dynamic_pointer_cast<OVAudioSource>(named("A"));
    ASSERT_TRUE(sound);
    sound->setVolume(0.8);
    select("A", 1);
    EXPECT_EQ(m_inspector->audioLevelValue()->text(), "0.8");
    m_inspector->audioLevelSlider()->setValue(137);
    // The slider counts hundredths: 137 is 1.37, kept with one decimal as 1.4 in both label and
    // source.
    EXPECT_EQ(m_inspector->audioLevelValue()->text(), "1.4");
    EXPECT_DOUBLE_EQ(sound->volume(), 1.4);
    // An unkeyed volume change posts nothing while the slider moves; a listener hears of it at the
    // release, with state 0.
    EXPECT_TRUE(takeRecords().isEmpty());
    emit m_inspector->audioLevelSlider()->sliderReleased();
    EXPECT_EQ(takeRecords().value(0).toMap().value("state"), 0);

    // With level keys the slider writes one.
    sound->parameter()->setAudioLevelArray({valueKey(0, 1)});
    // Makes the inspector notice the new level key and puts its playhead at 1, where the next
    // write lands.
    m_inspector->setCurrentTime(1);
    m_inspector->audioLevelSlider()->setValue(50);
    // The key at 0 stays and the slider adds one at 1.
    EXPECT_EQ(times(sound->parameter()->audioLevelArray()), "0 1");
    EXPECT_EQ(takeRecords().value(0).toMap().value("name"), "AudioLevel");
}

// Keys edited in the timeline reach the inspector by notification, which has to refresh the
// fields, mark the project for saving and tell the listeners.
TEST_F(InspectorValues, TimelineKeyChangesRefreshAndSave)
{
    select("T", 2);
    const SourcePtr text = named("T");
    // Set after the selection, so the fields still show the old values until the notification
    // arrives.
    text->parameter()->setPositionArray({pointKey(2, {5, 6})});
    // Cleared first, so a set flag afterwards can only come from the notification.
    m_project->setNeedSave(false);
    // The object posted is the source whose keys changed.
    platform::NotificationCenter::defaultCenter().postNotification(KeyFramesRowView::kAdjustKeyFramesNotification,
                                                                   QVariant::fromValue(text));
    EXPECT_EQ(m_inspector->positionxField()->text(), "5");
    EXPECT_TRUE(m_inspector->diamondOf(m_inspector->row("Position"))->highlight());
    EXPECT_TRUE(m_project->isNeedSave());
    const QList<QVariant> records = takeRecords();
    ASSERT_EQ(records.size(), 1);
    // This record carries no map, so code that reads a name from records must cope with an invalid
    // object.
    EXPECT_FALSE(records[0].isValid()) << "posted without an object";
}
