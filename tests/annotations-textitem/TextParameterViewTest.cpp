/*
 * Exercises the text settings panel against a real project: controls are moved, clicked or typed
 * into, and results are read back from the source's parameter record, the panel's widgets, the
 * undo count and the saved parameter file. Project, source and panel are new for each test, while
 * the undo manager, GeneralModel and the colour dialog are shared between tests. Steps recorded up
 * to an endEvent() form one undo group, so a test calls it between edits that it wants to count or
 * undo separately. Python reads the saved file, which checks its format independently of the
 * program's own reader.
 */
#include "app/annotations/textitem/AnimatedTextItem.h"
#include "app/annotations/textitem/TextParameterView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/NSColorField.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "platform/foundation/TextFontLookup.h"
#include "platform/foundation/UndoManager.h"
#include "tests/annotations-textitem/TextSourceFixture.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

using annotations::TextParameterView;

namespace {

class TextPanel : public testing::Test {
protected:
    void SetUp() override
    {
        m_project = OVQuibletManager::defaultManager().createNewProject();
        ASSERT_TRUE(m_project);
        m_source = makeTextSource(QStringLiteral("Hello"), 1, QRectF(10, 10, 300, 80));
        m_project->addSource(m_source);
        // Writes the parameter file once up front, so savedRecord() finds a file whatever the test
        // does.
        ASSERT_TRUE(m_source->saveParameterWithProjectPath(m_project->projectPath()));
        // Drops any steps recorded while setting up, so undoSteps() starts at 0 as the tests'
        // counts assume.
        undo().clearVideoDataActions();
        m_panel = std::make_unique<TextParameterView>();
        m_panel->setSource(m_source);
    }
    void TearDown() override
    {
        m_panel.reset();
        // The undo manager outlives the fixture; this removes steps that concern the source of the
        // finished test.
        undo().clearVideoDataActions();
    }

    static OVUndoManager &undo() { return OVUndoManager::defaultManager(); }
    // Ends the user event: the steps recorded so far form one group.
    static void endEvent() { undo().manager()->endUndoGrouping(); }
    int undoSteps() const { return undo().manager()->undoCount(); }
    OVSourceParameter &record() const { return *m_source->parameter(); }

    // Chooses a menu row as a user would: open the menu, select, close. The ASSERT leaves this
    // helper only, so after a failure the calling test carries on and its own checks fail too.
    void pick(const QString &menu, qint64 row)
    {
        m_panel->openMenuWithIdentifier(menu);
        ASSERT_TRUE(m_panel->openMenu());
        m_panel->selectIndex(row, true, m_panel->openMenu());
        m_panel->openMenu()->close();
    }

    // Replaces the field's whole content and commits it with Return. The panel must be shown for
    // the field to take the focus, and the selection makes the first key overwrite the old text.
    void typeInto(InputField *field, const QString &text)
    {
        m_panel->show();
        field->setFocus();
        field->selectAll();
        // keyClicks() with an empty string sends no key at all, so emptying the field needs a
        // Backspace on the selection.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The parameter file as Python's plistlib reads it.
    QJsonObject savedRecord() const
    {
        // JSON cannot carry a plist's binary data or dates, so the script passes on strings and
        // numbers alone. A key that is missing or filtered out reads as 0 or an empty string in
        // the tests.
        const auto result = quiblet::test::runPython(
            QStringLiteral("import json, plistlib, sys\n"
                           "with open(sys.argv[1], 'rb') as f: d = plistlib.load(f)\n"
                           "print(json.dumps({k: v for k, v in d.items() if isinstance(v, (str, int, float))}))\n"),
            {m_source->parameterFilePathWithProjectPath(m_project->projectPath())});
        EXPECT_TRUE(result.ok()) << result.err.constData();
        return QJsonDocument::fromJson(result.out).object();
    }

    std::shared_ptr<VideoDataManager> m_project;
    std::shared_ptr<OVTextSource> m_source;
    std::unique_ptr<TextParameterView> m_panel;
};

TEST_F(TextPanel, ShowingASourceWritesNothing)
{
    // These values are chosen so that a write back from the controls would show: a whole-number
    // slider would turn 3.9 into 3, and alignment 4 has no menu row. They are set before the
    // counters are connected and so are not counted themselves.
    record().setThickness(3.9);
    record().setTextOpacity(0.5);
    record().setTextAligment(4);
    m_source->setDuration(42.5);
    int writes = 0;
    QObject guard;
    // Takes any of the record's change signals. With guard as the context object the connections
    // end when guard is destroyed, which happens before writes goes out of scope because guard is
    // declared after it.
    const auto count = [&](auto signal) {
        QObject::connect(m_source->parameter(), signal, &guard, [&writes] { ++writes; });
    };
    count(&OVSourceParameter::thicknessChanged);
    count(&OVSourceParameter::textOpacityChanged);
    count(&OVSourceParameter::textFontChanged);
    count(&OVSourceParameter::textColorChanged);
    count(&OVSourceParameter::textAligmentChanged);
    QObject::connect(m_source.get(), &OVSource::durationChanged, &guard, [&writes] { ++writes; });
    // SetUp has already shown this source; setting it again makes the panel pick up the values
    // changed above.
    m_panel->setSource(m_source);
    EXPECT_EQ(writes, 0);
    // The label cuts 3.9 down to 3 instead of rounding it to 4, and the record keeps the full
    // value.
    EXPECT_EQ(m_panel->thicknessLabel()->text(), QStringLiteral("3px"));
    EXPECT_EQ(record().thickness(), 3.9);
    EXPECT_EQ(m_panel->opacityLabel()->text(), QStringLiteral("50%"));
    EXPECT_EQ(m_panel->durationLabel()->text(), QStringLiteral("42.5s"));
    // The range grew to hold the source's length.
    EXPECT_EQ(m_panel->durationSlider()->value(), 425);
    EXPECT_EQ(m_panel->fontSizeField()->text(), QStringLiteral("40"));
    // Alignment 4 leaves the field as it was.
    EXPECT_EQ(m_panel->alignmentField()->text(), QStringLiteral("Left"));
    // Colour text is written as red, green, blue, alpha. Opaque red shows the order: "#FF0000FF"
    // here, where Qt's own form with alpha first would be "#FFFF0000".
    EXPECT_EQ(m_panel->colorField(TextParameterView::TextColor)->text(), QStringLiteral("#FFFFFFFF"));
    EXPECT_EQ(m_panel->colorField(TextParameterView::OutlineColor)->text(), QStringLiteral("#FF0000FF"));
    // The fixture's source has no field colour. That is shown as an empty field with its marker
    // visible, not as a colour string.
    EXPECT_TRUE(m_panel->colorField(TextParameterView::FieldColor)->text().isEmpty());
    EXPECT_FALSE(m_panel->colorMarker(TextParameterView::FieldColor)->isHidden());
    EXPECT_TRUE(m_panel->colorMarker(TextParameterView::TextColor)->isHidden());
    EXPECT_TRUE(m_panel->checkBtn()->isSelected());
    // Showing a source also makes its record the current one in GeneralModel.
    EXPECT_EQ(GeneralModel::shared().sourceParameter(), m_source->sharedParameter());
}

TEST_F(TextPanel, SlidersWriteWholeValuesWithoutUndoAndSave)
{
    m_panel->thicknessSlider()->setValue(7);
    // The opacity slider counts in percent and the duration slider in tenths of a second: 35 is
    // stored as 0.35 and 1 as 0.1 s.
    m_panel->opacitySlider()->setValue(35);
    m_panel->durationSlider()->setValue(1);
    // Closes the group first, so a step recorded by mistake would be counted by undoSteps() below.
    endEvent();
    EXPECT_EQ(record().thickness(), 7);
    EXPECT_DOUBLE_EQ(record().textOpacity(), 0.35);
    EXPECT_DOUBLE_EQ(m_source->duration(), 0.1);
    EXPECT_EQ(m_panel->thicknessLabel()->text(), QStringLiteral("7px"));
    EXPECT_EQ(m_panel->durationLabel()->text(), QStringLiteral("0.1s"));
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(m_panel->thicknessSlider()->maximum(), 20);
    // A minimum of one tenth keeps the slider from giving a source no length at all.
    EXPECT_EQ(m_panel->durationSlider()->minimum(), 1);
    const QJsonObject saved = savedRecord();
    EXPECT_EQ(saved.value(QStringLiteral("thickness")).toDouble(), 7);
    // The tolerance allows for rounding on the way through the file.
    EXPECT_NEAR(saved.value(QStringLiteral("textOpacity")).toDouble(), 0.35, 1e-6);
}

TEST_F(TextPanel, AlignmentRowsStoreTheRecordsCodes)
{
    // Pairs of menu row and stored code. Rows 1 and 2 are crossed, so storing the row number
    // itself would pass for rows 0 and 3 and fail for these two.
    const std::pair<qint64, quint64> rows[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto &[row, code] : rows) {
        pick(QStringLiteral("setAlignment"), row);
        EXPECT_EQ(record().textAligment(), code) << row;
        EXPECT_EQ(savedRecord().value(QStringLiteral("textAligment")).toInt(), int(code));
    }
    EXPECT_EQ(m_panel->alignmentField()->text(), QStringLiteral("Justified"));
}

TEST_F(TextPanel, BoldAndItalicFollowTheButtonsAndUnderlineOnlyUnderlines)
{
    // Each call toggles its button's style and keeps the other: italic then bold gives "Bold
    // Italic", and bold again leaves "Italic". The point size stays at the fixture's 40
    // throughout.
    m_panel->fontStyleAction(m_panel->itaticBtn());
    m_panel->fontStyleAction(m_panel->boldBtn());
    EXPECT_EQ(m_panel->fontStyleDict().name, QStringLiteral("Bold Italic"));
    EXPECT_EQ(m_panel->fontStyleDict().trait, 3);
    EXPECT_TRUE(record().textFont().bold());
    EXPECT_TRUE(record().textFont().italic());
    m_panel->fontStyleAction(m_panel->boldBtn());
    EXPECT_EQ(m_panel->fontStyleDict().name, QStringLiteral("Italic"));
    EXPECT_FALSE(record().textFont().bold());
    EXPECT_EQ(record().textFont().pointSizeF(), 40);

    // A copy taken before underlining: underline lives in textAttributed as 1 or 0 and must leave
    // the font itself unchanged.
    const QFont before = record().textFont();
    m_panel->fontStyleAction(m_panel->underlineBtn());
    EXPECT_EQ(record().textAttributed(), 1);
    m_panel->fontStyleAction(m_panel->underlineBtn());
    EXPECT_EQ(record().textAttributed(), 0);
    EXPECT_EQ(record().textFont(), before);
}

TEST_F(TextPanel, StyleBoldItalicAndUnderlineShowWhatTheTextUses)
{
    struct Row {
        const char *face;
        const char *style;
        bool bold;
        bool italic;
        qint64 attributed;
    };
    // Underline is on for one bold face and for the regular one, so its button cannot pass by
    // merely following bold or italic.
    const Row rows[] = {
        {"NimbusSans-Bold", "Bold", true, false, 0},
        {"NimbusSans-BoldItalic", "Bold Italic", true, true, 1},
        {"NimbusSans-Italic", "Italic", false, true, 0},
        {"NimbusSans-Regular", "Regular", false, false, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.face);
        // The lookup returns an empty optional when it finds no such face, so the test stops there
        // and does not dereference it.
        const std::optional<QFont> font = platform::TextFontLookup::fontWithName(QString::fromLatin1(row.face), 30);
        ASSERT_TRUE(font.has_value());
        // Written to the record directly, past the panel, so the buttons can be right only if
        // setSource() derives them from the font and textAttributed.
        record().setTextFont(*font);
        record().setTextAttributed(row.attributed);
        m_panel->setSource(m_source);
        EXPECT_EQ(m_panel->fontStyleField()->text(), QString::fromLatin1(row.style));
        EXPECT_EQ(m_panel->fontStyleDict().name, QString::fromLatin1(row.style));
        EXPECT_EQ(m_panel->boldBtn()->isSelected(), row.bold);
        EXPECT_EQ(m_panel->itaticBtn()->isSelected(), row.italic);
        EXPECT_EQ(m_panel->underlineBtn()->isSelected(), row.attributed == 1);
    }
    // Bold on an italic text keeps the italic it had.
    record().setTextFont(*platform::TextFontLookup::fontWithName(QStringLiteral("NimbusSans-Italic"), 30));
    m_panel->setSource(m_source);
    m_panel->fontStyleAction(m_panel->boldBtn());
    EXPECT_EQ(m_panel->fontStyleDict().name, QStringLiteral("Bold Italic"));
    EXPECT_TRUE(record().textFont().bold());
    EXPECT_TRUE(record().textFont().italic());
}

TEST_F(TextPanel, EachMenuOpensUnderItsFieldInsideTheWindow)
{
    // The panel fills its window, so the window ends where the panel does.
    m_panel->resize(m_panel->sizeHint().width(), 900);
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    struct Row {
        QString menu;
        QWidget *field;
    };
    for (const Row &row : {Row{QStringLiteral("setFont"), m_panel->fontNameField()},
                           Row{QStringLiteral("setFontSize"), m_panel->fontSizeField()},
                           Row{QStringLiteral("setFontStyle"), m_panel->fontStyleField()},
                           Row{QStringLiteral("setAlignment"), m_panel->alignmentField()}}) {
        SCOPED_TRACE(row.menu.toStdString());
        m_panel->openMenuWithIdentifier(row.menu);
        ToolMenuView *menu = m_panel->openMenu();
        ASSERT_NE(menu, nullptr);
        // mapTo() needs the panel to be an ancestor of the menu; it brings menu and field into the
        // same coordinates.
        const QRect shown(menu->mapTo(m_panel.get(), QPoint(0, 0)), menu->size());
        // The point at y = height() is the first row below the field, so the menu is expected to
        // start after a gap of 5 px.
        const int fieldBottom = row.field->mapTo(m_panel.get(), QPoint(0, row.field->height())).y();
        EXPECT_EQ(shown.top(), fieldBottom + 5);
        EXPECT_TRUE(m_panel->rect().contains(shown)) << shown.top() << " " << shown.bottom();
        menu->close();
    }
}

TEST_F(TextPanel, ASizeChangeKeepsTheFaceAndUndoesWithThePanelOpenOrClosed)
{
    // Bold is set first so that the size changes below can lose it: a size edit has to adjust the
    // current font, not build a plain one.
    m_panel->fontStyleAction(m_panel->boldBtn());
    endEvent();
    // Menu sizes run 8 to 800 in steps of 4: row 10 is 48.
    ASSERT_EQ(TextParameterView::fontSizeArray().size(), 199u);
    pick(QStringLiteral("setFontSize"), 10);
    endEvent();
    EXPECT_EQ(record().textFont().pointSizeF(), 48);
    EXPECT_TRUE(record().textFont().bold());
    EXPECT_EQ(savedRecord().value(QStringLiteral("textFontSize")).toDouble(), 48);

    typeInto(m_panel->fontSizeField(), QStringLiteral("120"));
    endEvent();
    EXPECT_EQ(record().textFont().pointSizeF(), 120);
    EXPECT_TRUE(record().textFont().bold());

    // The steps so far are bold, 48 and 120, each closed by endEvent(). One undo therefore takes
    // back 120 alone and leaves bold in place; the open panel's field follows without another
    // setSource().
    undo().undo();
    EXPECT_EQ(record().textFont().pointSizeF(), 48);
    EXPECT_TRUE(record().textFont().bold());
    EXPECT_EQ(m_panel->fontSizeField()->text(), QStringLiteral("48"));
    undo().redo();
    EXPECT_EQ(m_panel->fontSizeField()->text(), QStringLiteral("120"));

    // Closed: the record still follows, saved for plistlib.
    m_panel.reset();
    // The redo had put the size back to 120, so this returns it to 48 again. The step must work on
    // the record and save it without help from the panel, which no longer exists.
    undo().undo();
    EXPECT_EQ(record().textFont().pointSizeF(), 48);
    EXPECT_EQ(savedRecord().value(QStringLiteral("textFontSize")).toDouble(), 48);
}

TEST_F(TextPanel, TypedSizesStayWithinOneTo800)
{
    // The field refuses the keystroke that would pass 800 or fall below 1.
    typeInto(m_panel->fontSizeField(), QStringLiteral("900"));
    EXPECT_EQ(m_panel->fontSizeField()->text(), QStringLiteral("90"));
    EXPECT_EQ(record().textFont().pointSizeF(), 90);
    // The refused "0" does not replace the selected text either, so Return commits the 90 that was
    // there.
    typeInto(m_panel->fontSizeField(), QStringLiteral("0"));
    EXPECT_EQ(record().textFont().pointSizeF(), 90);
    // An emptied field changes nothing and shows the size again.
    typeInto(m_panel->fontSizeField(), QString());
    EXPECT_EQ(record().textFont().pointSizeF(), 90);
    EXPECT_EQ(m_panel->fontSizeField()->text(), QStringLiteral("90"));
    // Typing reaches below the menu's smallest size of 8.
    typeInto(m_panel->fontSizeField(), QStringLiteral("3"));
    EXPECT_EQ(record().textFont().pointSizeF(), 3);
}

TEST_F(TextPanel, EmptiedColourFieldsClearRemoveOrHideTheirMarkers)
{
    struct Row {
        TextParameterView::ColorTarget target;
        QColor stored;
        bool markerShown;
    };
    // An emptied field has no single meaning: text and outline become transparent, while the field
    // colour becomes an invalid QColor, which does not compare equal to a transparent one. Only
    // the outline hides its marker. The outline stays last because the undo after the loop takes
    // back the last edit made.
    const Row rows[] = {{TextParameterView::TextColor, QColor(Qt::transparent), true},
                        {TextParameterView::FieldColor, QColor(), true},
                        {TextParameterView::OutlineColor, QColor(Qt::transparent), false}};
    for (const Row &row : rows) {
        // Storing a colour first, in a step of its own, gives the emptying something to remove and
        // the undo something to bring back.
        typeInto(m_panel->colorField(row.target), QStringLiteral("#11223344"));
        endEvent();
        typeInto(m_panel->colorField(row.target), QString());
        endEvent();
        const QColor stored = row.target == TextParameterView::TextColor    ? record().textColor()
                              : row.target == TextParameterView::FieldColor ? record().fieldColor()
                                                                            : record().outlineColor();
        EXPECT_EQ(stored, row.stored) << row.target;
        EXPECT_EQ(!m_panel->colorMarker(row.target)->isHidden(), row.markerShown) << row.target;
    }
    // Each edit is one step; undo brings "#11223344" back, in the field too.
    undo().undo();
    EXPECT_EQ(record().outlineColor(), QColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(m_panel->colorField(TextParameterView::OutlineColor)->text(), QStringLiteral("#11223344"));
    EXPECT_EQ(savedRecord().value(QStringLiteral("outlineColor")).toString(), QStringLiteral("#11223344"));
}

TEST_F(TextPanel, OneUndoStepPerColourButtonClick)
{
    QColorDialog &panel = SharedColorPanel::shared();
    // Before any button click the panel's changes go to the text colour,
    // without a step.
    GeneralModel::shared().setColorPickerScenario(1);
    panel.setCurrentColor(QColor(10, 20, 30));
    endEvent();
    EXPECT_EQ(record().textColor(), QColor(10, 20, 30));
    EXPECT_EQ(undoSteps(), 0);

    // The brush panel shares the dialog without alpha; the text panel
    // turns alpha back on.
    panel.setOption(QColorDialog::ShowAlphaChannel, false);
    // Clicking a colour button makes that colour the target of the shared dialog and opens a new
    // undo step for what follows.
    m_panel->selectColor(TextParameterView::FieldColor);
    EXPECT_TRUE(panel.testOption(QColorDialog::ShowAlphaChannel));
    // Five changes stand in for dragging in the dialog. The last is blue 250 with alpha 128, in
    // hex FA and 80; one undo must return to the state before the first change, not to blue 200.
    for (int step = 1; step <= 5; ++step)
        panel.setCurrentColor(QColor(0, 0, 50 * step, 128));
    endEvent();
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(record().fieldColor(), QColor(0, 0, 250, 128));
    EXPECT_EQ(m_panel->colorField(TextParameterView::FieldColor)->text(), QStringLiteral("#0000FA80"));
    EXPECT_EQ(savedRecord().value(QStringLiteral("fieldColor")).toString(), QStringLiteral("#0000FA80"));
    undo().undo();
    // Both an invalid colour and a fully transparent one count as no field colour here.
    EXPECT_FALSE(record().fieldColor().isValid() && record().fieldColor().alpha() > 0);
    EXPECT_TRUE(m_panel->colorField(TextParameterView::FieldColor)->text().isEmpty());

    // Another scenario's changes are not the panel's.
    GeneralModel::shared().setColorPickerScenario(2);
    panel.setCurrentColor(QColor(1, 2, 3));
    EXPECT_NE(record().fieldColor(), QColor(1, 2, 3));
    // Closing the dialog resets the scenario to 0, so its later changes are not taken for the
    // panel's.
    panel.close();
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 0);
}

TEST_F(TextPanel, PickingAStyleRecordsAStepAndMovesTheMark)
{
    // Collects the marked styles as a list, so comparing it with one value also proves that no
    // second item stays marked.
    const auto marked = [this] {
        std::vector<int> styles;
        for (const auto *item : m_panel->styleItems())
            if (item->isSeleted())
                styles.push_back(item->animationType());
        return styles;
    };
    EXPECT_EQ(marked(), std::vector<int>{1});
    // Items are in order of their type, so index 5 is animation type 5. The undo below must move
    // the mark back to the fixture's style 1 as well as restore the source.
    QTest::mouseClick(m_panel->styleItems()[5], Qt::LeftButton, {}, QPoint(20, 20));
    endEvent();
    EXPECT_EQ(m_source->animationTextType(), 5);
    EXPECT_EQ(marked(), std::vector<int>{5});
    EXPECT_EQ(undoSteps(), 1);
    undo().undo();
    EXPECT_EQ(m_source->animationTextType(), 1);
    EXPECT_EQ(marked(), std::vector<int>{1});
}

TEST_F(TextPanel, TheAnimationSwitchAndAScreenshot)
{
    // Every toggle shows its own picture in both states.
    for (StatusButton *button : {m_panel->boldBtn(), m_panel->itaticBtn(), m_panel->underlineBtn(),
                                 m_panel->checkBtn()}) {
        EXPECT_FALSE(button->normalImage().isNull());
        EXPECT_FALSE(button->selectedImage().isNull());
        EXPECT_NE(button->normalImage(), button->selectedImage());
    }
    // The fixture's source starts with animation on, so the first toggle turns it off and the
    // second restores it for the screenshot.
    m_panel->aimatedChecked();
    EXPECT_FALSE(record().isSupportAnimationText());
    m_panel->aimatedChecked();
    EXPECT_TRUE(record().isSupportAnimationText());
    m_panel->resize(420, 700);
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    // The picture is written but not compared; the test fails only if it cannot be saved.
    ASSERT_TRUE(m_panel->grab().save(screenshotFolder() + QStringLiteral("/text-panel.png")));
}

} // namespace
