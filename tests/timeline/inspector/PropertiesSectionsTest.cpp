// The inspector's sections by kind of source, its toggles and colour
// sliders, the project summary and the scroll document.

#include "tests/timeline/inspector/InspectorFixture.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/StatusButton.h"
#include "tests/model/UndoExpectations.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using quiblet::test::madeOneUndoGroup;

using InspectorSections = InspectorFixture;

// Without a current source the inspector shows the project summary in place of the scroll area;
// selecting a source swaps the two and changes the title, and clearing the selection swaps them
// back.
TEST_F(InspectorSections, TheSummaryWithoutASourceAndTheTitles)
{
    auto project = std::make_shared<VideoDataManager>(m_folder.filePath(QStringLiteral("summary")));
    // The fraction is there to show that the summary truncates: 1920.7 reads 1920px, where
    // rounding would give 1921px.
    project->setVideoSize(QSizeF(1920.7, 1080));
    project->setFrameRate(24);
    project->setBackgroundColor(QColor(0x12, 0x34, 0x56));
    m_inspector->setCurrentVideo(project);
    EXPECT_TRUE(m_inspector->pjDescBgView()->isVisible());
    EXPECT_FALSE(m_inspector->scrollView()->isVisible());
    EXPECT_EQ(m_inspector->summaryLine(300)->text(), "Width: 1920px;Height: 1080px");
    EXPECT_EQ(m_inspector->summaryLine(301)->text(), "FPS: 24Frame/second");
    EXPECT_TRUE(m_inspector->summaryLine(302)->text().startsWith("Duration: "));
    EXPECT_EQ(m_inspector->summaryLine(303)->text(), "Background Color: #123456");
    EXPECT_EQ(m_inspector->title(), "Property");

    // The colour is followed while the project is attached, unlike the size changed further down,
    // which keeps its old text.
    project->setBackgroundColor(QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(m_inspector->summaryLine(303)->text(), "Background Color: #ABCDEF");
    // The style sheet carries the colour with its alpha in front and in lower case, so opaque
    // #ABCDEF appears as #ffabcdef.
    EXPECT_TRUE(m_inspector->pjBgColorView()->styleSheet().contains("#ffabcdef"));
    project->setVideoSize(QSizeF(640, 480));
    project->setFrameRate(30);
    EXPECT_EQ(m_inspector->summaryLine(300)->text(), "Width: 1920px;Height: 1080px") << "shown as attached";

    // Back to the fixture's project, because select works on that one and the inspector must be
    // attached to it to follow.
    m_inspector->setCurrentVideo(m_project);
    select("T", 0);
    EXPECT_EQ(m_inspector->title(), "Keyframe");
    EXPECT_FALSE(m_inspector->pjDescBgView()->isVisible());
    EXPECT_TRUE(m_inspector->scrollView()->isVisible());
    m_project->setCurrentSource(nullptr);
    EXPECT_EQ(m_inspector->title(), "Property");
    EXPECT_TRUE(m_inspector->pjDescBgView()->isVisible());
}

TEST_F(InspectorSections, SectionsAndTheirPlacesByKind)
{
    // What one kind of source shows. filterX is compared for rows with a filter panel alone, so
    // the -1 for the text layer is a filler.
    struct Row {
        const char *source;
        bool mute, filter, more, rotation;
        int filterX, keyFramesHeight;
    };
    // The rotation row makes the text layer's keyframe panel 56 taller, 320 against 264. The video
    // clip's filter panel starts at 123 instead of 0, as its mute panel stands on the same line.
    const Row rows[] = {
        {"P", false, true, true, false, 0, 264},
        {"V", true, true, true, false, 123, 264},
        {"T", false, false, false, true, -1, 320},
    };
    // Taken before anything is selected; the loop checks that switching between kinds leaves the
    // document's height alone.
    const int document = m_inspector->documentView()->height();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        select(row.source, 0);
        EXPECT_TRUE(m_inspector->mainPanel()->isVisible());
        EXPECT_FALSE(m_inspector->audioPanel()->isVisible());
        EXPECT_EQ(m_inspector->videoMetuPanel()->isVisible(), row.mute);
        EXPECT_EQ(m_inspector->filterPanel()->isVisible(), row.filter);
        EXPECT_EQ(m_inspector->morePanel()->isVisible(), row.more);
        EXPECT_EQ(m_inspector->row("Rotation")->isVisible(), row.rotation);
        EXPECT_EQ(m_inspector->keyFramePanel()->height(), row.keyFramesHeight);
        // The scale row stands 55 up and opacity on the bottom of the rows.
        QWidget *panel = m_inspector->keyFramePanel();
        // QRect::bottom is top + height - 1, so the extra 1 is needed to get the true gap below
        // the row. The same correction appears in the other edge checks here.
        EXPECT_EQ(panel->height() - m_inspector->row("Scale")->geometry().bottom() - 1, 55);
        EXPECT_EQ(m_inspector->row("Opacity")->geometry().bottom() + 1, panel->height());
        // With a filter the panels stack without gaps: filter at 20, keyframes directly below it,
        // then more. Without one the keyframe panel moves up to 20 itself.
        if (row.filter) {
            EXPECT_EQ(m_inspector->filterPanel()->x(), row.filterX);
            EXPECT_EQ(m_inspector->filterPanel()->y(), 20);
            EXPECT_EQ(panel->y(), m_inspector->filterPanel()->geometry().bottom() + 1);
            EXPECT_EQ(m_inspector->morePanel()->y(), panel->geometry().bottom() + 1);
        } else {
            EXPECT_EQ(panel->y(), 20);
        }
        if (row.mute) {
            EXPECT_EQ(m_inspector->videoMetuPanel()->y(), m_inspector->filterPanel()->y());
        }
        EXPECT_EQ(m_inspector->documentView()->height(), document);
    }
    // A sound layer replaces the whole main panel with the audio panel, so its sections are not
    // part of the table above.
    select("A", 0);
    EXPECT_TRUE(m_inspector->audioPanel()->isVisible());
    EXPECT_FALSE(m_inspector->mainPanel()->isVisible());
}

// The steps build on each other: every click starts from the state the previous one left, and
// takeRecords empties the list between checks. Moving a block changes what the later ones see.
TEST_F(InspectorSections, TogglesSetTheirFlagsWithTheirEffects)
{
    select("V", 0);
    OVSourceParameter *record = named("V")->parameter();
    record->setIsSupportHue(true);
    record->setIsSupportBrightness(true);
    record->setIsSupportFilter(true);
    // The flags were set straight on the record, past the inspector. Dropping the selection and
    // taking it again makes the toggles read them.
    m_project->setCurrentSource(nullptr);
    select("V", 0);
    ASSERT_TRUE(m_inspector->hueBtn()->isSelected());

    // Filter off: both colour toggles go off and all five sliders grey out;
    // their flags stay.
    QTest::mouseClick(m_inspector->openFilterBtn(), Qt::LeftButton);
    EXPECT_FALSE(record->isSupportFilter());
    EXPECT_FALSE(m_inspector->hueBtn()->isSelected());
    EXPECT_FALSE(m_inspector->brightnessBtn()->isSelected());
    // The flags in the record outlive the switch, so what a toggle shows and what the record holds
    // differ from here on.
    EXPECT_TRUE(record->isSupportHue());
    EXPECT_TRUE(record->isSupportBrightness());
    for (SliderBarCell *bar : {m_inspector->hueSlider(), m_inspector->saturationSlider(), m_inspector->lightnessSlider(),
                               m_inspector->brightnessSlider(), m_inspector->contrastSlider()}) {
        EXPECT_FALSE(bar->isEnabled()) << bar->objectName().toStdString();
        EXPECT_TRUE(bar->disabled());
    }
    // value(0) yields an invalid variant when nothing was posted, so a missing record fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(takeRecords().value(0).toMap(), (QVariantMap{{"name", "isSupportFilter"}, {"parameter", false}}));

    // Hue on switches the filter on.
    QTest::mouseClick(m_inspector->hueBtn(), Qt::LeftButton);
    EXPECT_TRUE(record->isSupportFilter());
    EXPECT_TRUE(m_inspector->openFilterBtn()->isSelected());
    EXPECT_TRUE(m_inspector->hueSlider()->isEnabled());
    // Switching the filter on through hue brings back hue's slider but leaves brightness grey,
    // even though the brightness flag is still set in the record.
    EXPECT_FALSE(m_inspector->brightnessSlider()->isEnabled());

    // Transform off: fields read-only, diamonds refuse clicks.
    QTest::mouseClick(m_inspector->openTransformBtn(), Qt::LeftButton);
    EXPECT_FALSE(record->isSupportTransform());
    EXPECT_TRUE(m_inspector->positionxField()->isReadOnly());
    EXPECT_FALSE(m_inspector->diamondOf(m_inspector->row("Position"))->enabled());
    // The hue click above also may have posted, so the last record is the one that belongs to the
    // transform toggle. The key is spelled this way in the record and must match exactly.
    EXPECT_EQ(takeRecords().last().toMap().value("name"), "isSupportTranform");

    // A video clip's mute records no undo step; crop only changes itself.
    const int steps = undoCount();
    QTest::mouseClick(m_inspector->videoMetuBtn(), Qt::LeftButton);
    EXPECT_TRUE(record->isMute());
    // undoCount closes the open group, so a step recorded by the click would show up here as one
    // more.
    EXPECT_EQ(undoCount(), steps);
    QTest::mouseClick(m_inspector->cropBtn(), Qt::LeftButton);
    EXPECT_TRUE(m_inspector->cropBtn()->isSelected());
    // Covers both clicks above: neither the mute nor the crop toggle posts a modify record.
    EXPECT_TRUE(takeRecords().isEmpty());
}

// Unlike the mute of a video clip, this one is undoable. The mute button itself has to stay
// visible, or the layer could not be made audible again from here.
TEST_F(InspectorSections, MutingASoundLayerHidesItsControlsAndUndoesInOneStep)
{
    select("A", 0);
    OVSourceParameter *record = named("A")->parameter();
    // The click runs inside the helper, which checks that it leaves exactly one undo group.
    EXPECT_TRUE(madeOneUndoGroup(OVUndoManager::defaultManager(),
                                 [&] { QTest::mouseClick(m_inspector->metuBtn(), Qt::LeftButton); }));
    EXPECT_TRUE(record->isMute());
    EXPECT_FALSE(m_inspector->audioLevelView()->isVisible());
    EXPECT_FALSE(m_inspector->effectBtn()->isVisible());
    EXPECT_TRUE(m_inspector->metuBtn()->isVisible());
    OVUndoManager::defaultManager().undo();
    EXPECT_FALSE(record->isMute());
    // Undo changes the record; the button and the level view follow without a new selection.
    EXPECT_FALSE(m_inspector->metuBtn()->isSelected());
    EXPECT_TRUE(m_inspector->audioLevelView()->isVisible());
}

TEST_F(InspectorSections, ColourSlidersStoreTheirValuesAndLabelThem)
{
    select("V", 0);
    OVSourceParameter *record = named("V")->parameter();
    // Two records are expected in the end, one for each slider, so setSliderValue posts nothing by
    // itself. The signal is emitted by hand to play the user's change, while contrast below goes
    // through setValue.
    m_inspector->setSliderValue(m_inspector->hueSlider(), 12.3);
    emit m_inspector->hueSlider()->valueChanged(m_inspector->hueSlider()->value());
    EXPECT_DOUBLE_EQ(record->hue(), 12.3) << "hue keeps its fraction";
    // The label truncates what the record keeps in full: 12.3 is stored, +12 is shown.
    EXPECT_EQ(m_inspector->valueLabelOf(m_inspector->hueSlider())->text(), "+12");
    m_inspector->contrastSlider()->setValue(-3);
    EXPECT_DOUBLE_EQ(record->contrast(), -3);
    EXPECT_EQ(m_inspector->valueLabelOf(m_inspector->contrastSlider())->text(), "-3");
    const QList<QVariant> records = takeRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toMap().value("name"), "hue");
    // Compared as float because 12.3 has no exact binary form and would differ between float and
    // double.
    EXPECT_FLOAT_EQ(records[0].toMap().value("parameter").toFloat(), 12.3f);
    // State 1 marks a value from a slider that is still being moved; the opacity test shows the
    // release posting 0.
    EXPECT_EQ(records[1].toMap().value("state"), 1);
}

TEST_F(InspectorSections, TheDocumentFollowsTheScrollAreasHeight)
{
    // Pairs of scroll area height and document height. At 600 the document is taller, 654, so
    // there is something to scroll; at 800 it needs 783 and fits.
    const std::pair<int, int> rows[] = {{600, 654}, {800, 783}};
    for (const auto &[window, document] : rows) {
        // The panel title and its line take their strip above the scroll
        // area.
        m_window->resize(300, window + PanelBGView::kTitleHeight + 1);
        // No layout resizes the inspector with its window, so the new rectangle is handed over by
        // hand.
        m_inspector->setGeometry(m_window->rect());
        EXPECT_EQ(m_inspector->scrollView()->height(), window);
        EXPECT_EQ(m_inspector->documentView()->height(), document);
    }
}

// The second inspector gets its size and project while hidden, which is the order under test;
// showing it first would bypass the case.
TEST_F(InspectorSections, AnInspectorLaidOutWhileHiddenShowsItsWholeWidthWhenShown)
{
    // The workspace makes the inspector behind the toolbox and shows it
    // later: the document takes the scroll area's width, not a hidden
    // viewport's, and the transform fields lie inside it.
    auto *hidden = new PropertiesView(m_window.get());
    hidden->hide();
    hidden->setGeometry(m_window->rect());
    hidden->setCurrentVideo(m_project);
    // Both inspectors cover the same rectangle of one window, so the first makes way for the
    // second.
    m_inspector->hide();
    hidden->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden));
    select("P", 1);
    // Lets posted layout and resize events run before widths are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden->documentView()->width(), hidden->scrollView()->viewport()->width());
    InputField *positionX = nullptr;
    // This inspector is reached from outside through its child widgets, and the accessible name
    // tells the X field from the other input fields.
    for (InputField *field : hidden->findChildren<InputField *>())
        if (field->accessibleName() == QStringLiteral("Position X")) positionX = field;
    ASSERT_TRUE(positionX);
    EXPECT_TRUE(positionX->isVisible());
    // isVisible stays true for a field that its parent cuts off. The visible region shrinks then,
    // so equal sizes prove that the field lies fully inside the viewport.
    EXPECT_EQ(positionX->visibleRegion().boundingRect().size(), positionX->size());
}
