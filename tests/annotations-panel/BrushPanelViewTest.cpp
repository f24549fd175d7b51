// The brush panel as the user meets it: its opening state, the swatches on
// the rendered panel, the sliders, the colour well and the shared colour
// panel, and the brush keys.

#include "tests/annotations-panel/BrushPanelFixture.h"

#include "app/annotations/panel/BrushColorTickerView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace annotations;
using namespace annotations::test;

namespace {

// Counts every write of the brush values into the editor's model.
class ModelWrites {
public:
    // Counting goes by the model's five change signals. Their context object is m_guard, so the
    // connections end with this object and the lambda cannot run on a dead `this`. Create it after
    // a test's own setup writes, or those are counted too.
    ModelWrites()
    {
        const GeneralModel *model = &GeneralModel::shared();
        for (auto signal : {&GeneralModel::currentBrushTypeChanged, &GeneralModel::currentBrushSizeChanged,
                            &GeneralModel::currentBrushOpacityChanged, &GeneralModel::currentBrushColorChanged,
                            &GeneralModel::colorPickerScenarioChanged})
            QObject::connect(model, signal, &m_guard, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_guard;
    int m_count = 0;
};

// The selected brush buttons.
std::vector<int> selectedBrushes(const BrushPanelView &panel)
{
    // Collects all selected buttons instead of stopping at the first, so comparing with a list of
    // one also fails when two are selected.
    std::vector<int> selected;
    for (int type = 0; type < BrushPanelView::kBrushCount; ++type)
        if (panel.brushButton(type)->isSelected())
            selected.push_back(type);
    return selected;
}

// The middle of the colour well on the rendered panel.
QColor wellColor(const QImage &panel, const BrushPanelView &view)
{
    // The well's geometry is used directly as a pixel position, which holds while the well is
    // placed in the panel's own coordinates and the picture has one pixel per unit.
    return panel.pixelColor(view.colorView()->geometry().center());
}

class BrushPanel : public BrushPanelFixture {};

TEST_F(BrushPanel, OpensOnTheModelsBrushWithoutWritingIt)
{
    // The counter exists before the panel, so a write made while the panel is being built is
    // caught as well.
    ModelWrites writes;
    openPanel();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(m_panel->height(), 400);
    EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{0});
    EXPECT_EQ(m_panel->sizeSlider()->value(), 32);
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("32px"));
    EXPECT_EQ(m_panel->opacitySlider()->value(), 100);
    EXPECT_EQ(m_panel->opacityLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(litSwatches(), std::vector<int>{0});
    EXPECT_TRUE(colorNear(wellColor(rendered(), *m_panel), QColor(0, 0, 0), 0));

    // Each button shows its own pictures, the selected one its second.
    for (int type = 0; type < BrushPanelView::kBrushCount; ++type) {
        const StatusButton *button = m_panel->brushButton(type);
        ASSERT_FALSE(button->normalImage().isNull()) << type;
        ASSERT_FALSE(button->selectedImage().isNull()) << type;
        EXPECT_NE(button->normalImage(), button->selectedImage()) << type;
        EXPECT_EQ(button->shownImage(), button->isSelected() ? button->selectedImage() : button->normalImage());
        // Comparing only with the lower types covers each pair of buttons once.
        for (int other = 0; other < type; ++other)
            EXPECT_NE(button->normalImage(), m_panel->brushButton(other)->normalImage()) << type << " " << other;
    }
}

TEST_F(BrushPanel, OpensOnOtherModelValues)
{
    GeneralModel &model = GeneralModel::shared();
    model.setCurrentBrushType(3);
    // The slider holds whole pixels and shows 47, while the model must keep 47.8. Setting the
    // slider on opening must therefore not travel back into the model.
    model.setCurrentBrushSize(47.8);
    model.setCurrentBrushOpacity(0.45);
    openPanel();
    EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{3});
    EXPECT_EQ(m_panel->sizeSlider()->value(), 47);
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("47px"));
    EXPECT_EQ(m_panel->opacitySlider()->value(), 45) << "0.45 x 100 is not cut to 44";
    EXPECT_EQ(m_panel->opacityLabel()->text(), QStringLiteral("45%"));
    EXPECT_DOUBLE_EQ(model.currentBrushSize(), 47.8) << "opening writes nothing";
}

TEST_F(BrushPanel, OpeningLightsTheSwatchOfTheCurrentColour)
{
    struct Row {
        QColor current;
        std::vector<int> lit;
    };
    // A swatch lights when the colour is within about 0.1 of it, with channels counted from 0 to
    // 1: 25/255 = 0.098 still lights black and 26/255 = 0.102 does not. An alpha of 128 is about
    // 0.5 off and lights nothing. The HSV row works out to about (255, 60, 48), one step of green
    // from swatch 11, so the comparison must not depend on how the colour is stored.
    const std::vector<Row> rows{
        {QColor(0, 0, 0), {0}},
        {QColor(255, 59, 48), {11}},
        {QColor(250, 130, 5), {4}},
        {QColor(25, 0, 0), {0}},       // 0.098 away
        {QColor(26, 0, 0), {}},        // 0.102 away
        {QColor(0, 0, 0, 128), {}},    // alpha counts too
        {QColor(128, 0, 64), {}},
        {QColor::fromHsvF(0.0095, 0.81, 1.0), {11}}, // another colour model, same colour
    };
    for (const Row &row : rows) {
        // The panel takes its colour from the model when it opens, so the colour is set first and
        // each row opens a new panel.
        GeneralModel::shared().setCurrentBrushColor(row.current);
        openPanel();
        EXPECT_EQ(litSwatches(), row.lit) << qPrintable(row.current.name(QColor::HexArgb));
        // Only opaque colours are looked up in the well; the tolerance of 1 takes up rounding from
        // HSV to whole channel values.
        if (row.current.alpha() == 255) {
            EXPECT_TRUE(colorNear(wellColor(rendered(), *m_panel), row.current.toRgb(), 1))
                << qPrintable(row.current.name(QColor::HexArgb));
        }
    }
}

TEST_F(BrushPanel, SwatchesLieWhereTheyBelongInTheirColours)
{
    openPanel();
    const QImage panel = rendered();
    // This point is left of the first swatch column, which begins at 25, and below the lower row,
    // which ends at 330, so it shows the bare panel.
    const QColor background = panel.pixelColor(5, 395);
    ASSERT_EQ(panel.height(), 400);
    for (int index = 0; index < BrushPanelView::kSwatchCount; ++index) {
        // Six to a row from the left, the first row above the second; the
        // bottom-left corner lies 110 and 70 up from the panel's bottom.
        const int left = 25 + 44 * (index % 6);
        // For index 7, second row and second column, left is 25 + 44 = 69, bottomUp is 110 - 40 =
        // 70 and top is 400 - 70 - 20 = 310.
        const int bottomUp = 110 - 40 * (index / 6);
        const int top = 400 - bottomUp - 20;
        SCOPED_TRACE(index);
        EXPECT_EQ(m_panel->swatch(index)->geometry(), QRect(left, top, 20, 20));
        EXPECT_TRUE(colorNear(panel.pixelColor(left + 10, top + 10), BrushPanelView::swatchColors()[index], 0));
        // The grey edge of the disc, then the ring outside it.
        EXPECT_TRUE(colorNear(panel.pixelColor(left + 3, top + 10), QColor(Qt::lightGray), 40));
        // The panel opened on black, so only swatch 0 has the green ring. At the others the same
        // pixel must be exactly the background, while the lit one gets some room for blending at
        // the edge.
        const QColor ring = panel.pixelColor(left + 1, top + 10);
        EXPECT_TRUE(colorNear(ring, index == 0 ? QColor(0, 255, 166) : background, index == 0 ? 40 : 0));
        // Nothing of the swatch outside its 20 x 20.
        EXPECT_TRUE(colorNear(panel.pixelColor(left - 1, top + 10), background, 0));
        EXPECT_TRUE(colorNear(panel.pixelColor(left + 20, top + 10), background, 0));
    }
    // The pixels above were compared with swatchColors() itself, so a changed table would still
    // agree with them. This list fixes the colours and their order, on which the swatch numbers in
    // the other tests rest.
    const std::array<QColor, 12> expected{
        QColor(0, 0, 0),     QColor(179, 179, 179), QColor(255, 255, 255), QColor(171, 120, 96),
        QColor(255, 129, 0), QColor(255, 186, 1),   QColor(76, 217, 100),  QColor(90, 200, 250),
        QColor(0, 122, 255), QColor(88, 86, 214),   QColor(189, 16, 214),  QColor(255, 59, 48)};
    for (int index = 0; index < BrushPanelView::kSwatchCount; ++index)
        EXPECT_EQ(m_panel->swatch(index)->color(), expected[index]) << index;
}

TEST_F(BrushPanel, ASwatchClickLightsItAloneAndPaintsTheBrush)
{
    openPanel();
    QTest::mouseClick(m_panel->swatch(7), Qt::LeftButton, {}, QPoint(10, 10));
    // Swatch 0 was lit on opening, so a list with 7 alone also proves that the old one went out.
    EXPECT_EQ(litSwatches(), std::vector<int>{7});
    EXPECT_EQ(GeneralModel::shared().currentBrushColor(), QColor(90, 200, 250));
    QImage panel = rendered();
    EXPECT_TRUE(colorNear(wellColor(panel, *m_panel), QColor(90, 200, 250), 0));
    // One pixel in from the left at half height is where the ring of a lit swatch shows, the same
    // spot as in the test of the swatch positions.
    const QRect frame = BrushPanelView::swatchFrame(7);
    EXPECT_TRUE(colorNear(panel.pixelColor(frame.left() + 1, frame.top() + 10), QColor(0, 255, 166), 40));

    // A right press is no choice.
    QTest::mouseClick(m_panel->swatch(2), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(litSwatches(), std::vector<int>{7});
    EXPECT_EQ(GeneralModel::shared().currentBrushColor(), QColor(90, 200, 250));
}

TEST_F(BrushPanel, SlidersWriteTheModelAndTheirLabels)
{
    openPanel();
    struct Row {
        QSlider *slider;
        int value;
        int shown;
        QLabel *label;
        QString text;
    };
    // The rows run in order on one panel. Values out of range are held at the ends: 130 becomes
    // 100, 1 becomes 2 and 900 becomes 256. Where the held value is the one already set, as with 1
    // after 2 or 900 after 256, QSlider sends no change, so the label must already be right.
    const std::vector<Row> rows{
        {m_panel->opacitySlider(), 45, 45, m_panel->opacityLabel(), QStringLiteral("45%")},
        {m_panel->opacitySlider(), 0, 0, m_panel->opacityLabel(), QStringLiteral("0%")},
        {m_panel->opacitySlider(), 130, 100, m_panel->opacityLabel(), QStringLiteral("100%")},
        {m_panel->sizeSlider(), 2, 2, m_panel->sizeLabel(), QStringLiteral("2px")},
        {m_panel->sizeSlider(), 1, 2, m_panel->sizeLabel(), QStringLiteral("2px")},
        {m_panel->sizeSlider(), 256, 256, m_panel->sizeLabel(), QStringLiteral("256px")},
        {m_panel->sizeSlider(), 900, 256, m_panel->sizeLabel(), QStringLiteral("256px")},
        {m_panel->sizeSlider(), 77, 77, m_panel->sizeLabel(), QStringLiteral("77px")},
    };
    for (const Row &row : rows) {
        row.slider->setValue(row.value);
        EXPECT_EQ(row.slider->value(), row.shown) << row.value;
        EXPECT_EQ(row.label->text(), row.text) << row.value;
    }
    // 77 is the last size in the table, so it is the one the model must hold now.
    EXPECT_DOUBLE_EQ(GeneralModel::shared().currentBrushSize(), 77);

    // The slider counts whole percents and the model a fraction, so 45 is stored as 0.45 and one
    // key step to 46 as 0.46.
    m_panel->opacitySlider()->setValue(45);
    EXPECT_DOUBLE_EQ(GeneralModel::shared().currentBrushOpacity(), 0.45);
    // Keys on the focused slider go the same way.
    m_panel->opacitySlider()->setFocus();
    QTest::keyClick(m_panel->opacitySlider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(GeneralModel::shared().currentBrushOpacity(), 0.46);
    EXPECT_EQ(m_panel->opacityLabel()->text(), QStringLiteral("46%"));
}

TEST_F(BrushPanel, TheModelChangingElsewhereLeavesThePanelAlone)
{
    openPanel();
    GeneralModel &model = GeneralModel::shared();
    // The four values all differ from those the panel opened with, so a panel that followed the
    // model would show it in the checks below.
    model.setCurrentBrushType(4);
    model.setCurrentBrushSize(100);
    model.setCurrentBrushOpacity(0.2);
    model.setCurrentBrushColor(QColor(255, 59, 48));
    EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{0});
    EXPECT_EQ(m_panel->sizeLabel()->text(), QStringLiteral("32px"));
    EXPECT_EQ(m_panel->opacityLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(litSwatches(), std::vector<int>{0});
}

TEST_F(BrushPanel, BrushButtonsSelectExactlyOne)
{
    openPanel();
    // The panel opens on type 0, and in this order no click lands on the button already selected,
    // while the five types all get their turn.
    for (int type : {2, 4, 0, 1, 3}) {
        QTest::mouseClick(m_panel->brushButton(type), Qt::LeftButton);
        EXPECT_EQ(GeneralModel::shared().currentBrushType(), type);
        EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{type});
        EXPECT_EQ(m_panel->brushButton(type)->shownImage(), m_panel->brushButton(type)->selectedImage());
    }
}

// The brush buttons are the panel's StatusButtons found by their tags,
// 600-604 for the brush types 0-4, each with its own pictures; a click on
// a button chooses the type of its tag.
TEST_F(BrushPanel, BrushButtonsAreFoundByTheirTags)
{
    openPanel();
    struct Row {
        qint64 tag;
        int type;
        const char *imagePart;
    };
    // The order is mixed so that a button's place in the child list cannot stand in for its tag.
    // The last column is the middle of the picture names and is used as spelt: "easer" gives
    // br_easer01 and br_easer02.
    const Row rows[] = {
        {602, 2, "ink"}, {604, 4, "easer"}, {600, 0, "pencil"}, {603, 3, "marker"}, {601, 1, "pen"},
    };
    const QList<StatusButton *> buttons = m_panel->findChildren<StatusButton *>();
    // findChildren also searches nested widgets, so the count shows that the panel holds no
    // StatusButton besides the brush buttons.
    EXPECT_EQ(buttons.size(), qsizetype(std::size(rows)));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tag);
        std::vector<StatusButton *> tagged;
        // Gathers all buttons with the tag, so a tag used twice fails the count instead of hiding
        // behind the first match.
        std::copy_if(buttons.begin(), buttons.end(), std::back_inserter(tagged),
                     [&](const StatusButton *button) { return button->tag() == row.tag; });
        ASSERT_EQ(tagged.size(), 1u);
        StatusButton *button = tagged.front();
        EXPECT_EQ(m_panel->brushButton(row.type), button);
        const QString name = QStringLiteral("br_") + QLatin1String(row.imagePart);
        // The picture ending in 01 is the normal one and 02 the selected one; for "ink" they are
        // br_ink01 and br_ink02.
        EXPECT_EQ(button->normalImage(), shell::InterfaceImage::named(name + QStringLiteral("01")));
        EXPECT_EQ(button->selectedImage(), shell::InterfaceImage::named(name + QStringLiteral("02")));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(GeneralModel::shared().currentBrushType(), row.type);
        EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{row.type});
    }
    // A type just past either end of the range gives null, so callers with an unchecked type have
    // to test the result.
    EXPECT_EQ(m_panel->brushButton(BrushPanelView::kBrushCount), nullptr);
    EXPECT_EQ(m_panel->brushButton(-1), nullptr);
}

TEST_F(BrushPanel, TheWellOpensTheColourPanelBesideItOnTheScreen)
{
    // The frame is kept in a variable because the expected place of the dialog is worked out from
    // it below.
    const QRect frame(300, 200, 320, 400);
    openPanel(frame);
    QColorDialog &dialog = SharedColorPanel::shared();
    // The dialog is shared and may come with any options, so alpha is switched on first to show
    // that the click switches it off.
    dialog.setOption(QColorDialog::ShowAlphaChannel, true);
    QTest::mouseClick(m_panel->colorView(), Qt::LeftButton);
    // Scenario 2 marks the colour panel as the brush's; it is what lets picked colours through to
    // the brush.
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 2);
    EXPECT_FALSE(dialog.testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_TRUE(dialog.isVisible());
    // 90 in from the right edge of the panel's window, its middle level
    // with the well's, in screen coordinates.
    const QRect well = m_panel->colorView()->geometry();
    // Dividing by 2.0 keeps half pixels, and the tolerance of 1 below allows for the dialog being
    // placed on whole ones.
    const double wellMiddle = frame.top() + well.top() + well.height() / 2.0;
    // The dialog's right edge belongs at 300 + 320 - 90 = 530, so its left is 530 less its own
    // width, whatever that is.
    EXPECT_EQ(dialog.pos().x(), frame.left() + frame.width() - dialog.width() - 90);
    EXPECT_NEAR(dialog.pos().y() + dialog.height() / 2.0, wellMiddle, 1.0);

    // Its colours go to the brush while it is the brush's, alpha dropped.
    dialog.setCurrentColor(QColor(255, 59, 48));
    EXPECT_EQ(GeneralModel::shared().currentBrushColor(), QColor(255, 59, 48));
    EXPECT_EQ(litSwatches(), std::vector<int>{11});

    dialog.close();
    // Closing the dialog resets the scenario. The blue set afterwards is the colour of swatch 8,
    // so if it still got through, both the brush and the lit swatch would change.
    EXPECT_EQ(GeneralModel::shared().colorPickerScenario(), 0);
    dialog.setCurrentColor(QColor(0, 122, 255));
    EXPECT_EQ(GeneralModel::shared().currentBrushColor(), QColor(255, 59, 48)) << "closed: no longer the brush's";
    EXPECT_EQ(litSwatches(), std::vector<int>{11});
}

TEST_F(BrushPanel, ColoursFromTheColourPanel)
{
    openPanel();
    struct Row {
        qint32 scenario;
        QColor picked;
        std::optional<QColor> brush; // none: ignored
        std::vector<int> lit;
    };
    // The rows share one panel, so an ignored colour must leave the swatch of the row before: the
    // last three keep 2 from the near white, whose channels are each 15/255 = 0.059 off swatch 2.
    // The CMYK row comes to about (255, 59, 48), the colour of swatch 11. A colour near no swatch
    // puts all of them out. Scenarios other than 2 and an invalid colour are ignored.
    const std::vector<Row> rows{
        {2, QColor(255, 59, 48), QColor(255, 59, 48), {11}},
        {2, QColor(255, 59, 48, 60), QColor(255, 59, 48), {11}},
        {2, QColor::fromCmykF(0, 0.77, 0.81, 0), QColor::fromRgbF(1, 0.23f, 0.19f), {11}},
        {2, QColor(128, 0, 64), QColor(128, 0, 64), {}},
        {2, QColor(240, 240, 240), QColor(240, 240, 240), {2}},
        {1, QColor(0, 0, 0), std::nullopt, {2}},
        {0, QColor(0, 0, 0), std::nullopt, {2}},
        {2, QColor(), std::nullopt, {2}},
    };
    for (const Row &row : rows) {
        // The scenario must be set before changeColor, which takes a colour or ignores it
        // accordingly. The call goes straight to the panel, without the dialog.
        GeneralModel::shared().setColorPickerScenario(row.scenario);
        const QColor before = GeneralModel::shared().currentBrushColor();
        m_panel->changeColor(row.picked);
        const QColor after = GeneralModel::shared().currentBrushColor();
        SCOPED_TRACE(qPrintable(row.picked.name(QColor::HexArgb)));
        if (row.brush) {
            // Whatever form the colour was picked in, the model must receive plain RGB with full
            // alpha, so a CMYK colour or a translucent one is converted on the way.
            EXPECT_EQ(after.spec(), QColor::Rgb);
            EXPECT_TRUE(colorNear(after, *row.brush, 1));
            EXPECT_EQ(after.alpha(), 255);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(litSwatches(), row.lit);
        EXPECT_TRUE(colorNear(wellColor(rendered(), *m_panel), after, 1));
    }
}

// ---- Brush keys

struct KeyRow {
    const char *name;
    qint32 current; // 0 none, 1 sketch, 2 text, 3 picture over the video
    int key;
    int keyCode;
    Qt::KeyboardModifiers modifiers;
    platform::ShortcutEvent::Kind kind;
    bool isTextEditing;
    bool isEditText;
    int brush; // the brush afterwards; the panel starts on 1 (pen)
};

// Adds a project to the panel fixture, since the keys depend on which source is current. The
// table's `current` column is turned into such a source by sourceOf.
class BrushKeys : public BrushPanelFixture, public testing::WithParamInterface<KeyRow> {
protected:
    void SetUp() override
    {
        BrushPanelFixture::SetUp();
        m_project = OVQuibletManager::defaultManager().createNewProject();
        ASSERT_TRUE(m_project);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so the project may be
        // null here.
        if (m_project)
            m_project->setCurrentSource(nullptr);
        BrushPanelFixture::TearDown();
    }

    // Kinds 1 and 3 are both image sources and differ only in their image type, which is how the
    // test tells a sketch from a picture. Kind 0 returns null and adds nothing to the project, and
    // setting that as current means no source is current.
    std::shared_ptr<OVSource> sourceOf(qint32 current)
    {
        std::shared_ptr<OVSource> source;
        if (current == 1 || current == 3) {
            auto picture = OVImageSource::init();
            picture->setImageType(current == 1 ? OVImageSource::ImageSketch : OVImageSource::ImageOverlay);
            source = picture;
        } else if (current == 2) {
            source = OVTextSource::init();
        }
        if (source) {
            source->setBaseFrame(QRectF(10, 10, 200, 100));
            m_project->addSource(source);
        }
        return source;
    }

    std::shared_ptr<VideoDataManager> m_project;
};

TEST_P(BrushKeys, OnRelease)
{
    const KeyRow &row = GetParam();
    // The panel reads the brush when it opens, so this comes before openPanel. Starting on 1 makes
    // a key for brush 0 visible as a change.
    GeneralModel::shared().setCurrentBrushType(1);
    openPanel();
    m_project->setCurrentSource(sourceOf(row.current));
    GeneralModel::shared().setIsEditText(row.isEditText);
    // Made after the setup writes above, so that it counts only what the key causes.
    ModelWrites writes;
    platform::ShortcutEvent event;
    event.key = row.key;
    event.keyCode = row.keyCode;
    event.modifiers = row.modifiers;
    event.kind = row.kind;
    event.isTextEditing = row.isTextEditing;
    // The results are read straight after the post, so the panel must handle the notice before
    // postNotification returns.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("pressShortcuts"),
                                                                   QVariant::fromValue(event));
    EXPECT_EQ(GeneralModel::shared().currentBrushType(), row.brush);
    EXPECT_EQ(selectedBrushes(*m_panel), std::vector<int>{row.brush});
    // In the table an expected brush of 1 means that the key is ignored. The count then shows that
    // it did not touch size, opacity, colour or scenario either.
    if (row.brush == 1) {
        EXPECT_EQ(writes.count(), 0);
    }
}

constexpr auto kRelease = platform::ShortcutEvent::KeyRelease;
constexpr auto kModifier = platform::ShortcutEvent::ModifierChange;

// Keys 1, 3, 4 and E choose brushes 0, 2, 3 and 4. Rows with key code -1 go by the key alone; in
// the two rows where the key is neither a digit nor a letter, the code decides, 20 for brush 2 and
// 18 for brush 0. Ctrl and Shift do not stop a key, the keypad modifier does, both by key and by
// code. The remaining rows change one condition of "three" at a time. Names become part of the
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BrushKeys,
    testing::Values(KeyRow{"one", 1, Qt::Key_1, -1, {}, kRelease, false, false, 0},
                    KeyRow{"three", 1, Qt::Key_3, -1, {}, kRelease, false, false, 2},
                    KeyRow{"four", 1, Qt::Key_4, -1, {}, kRelease, false, false, 3},
                    KeyRow{"e", 1, Qt::Key_E, -1, {}, kRelease, false, false, 4},
                    KeyRow{"threeByKeyCode", 1, Qt::Key_Dead_Grave, 20, {}, kRelease, false, false, 2},
                    KeyRow{"eWithCtrl", 1, Qt::Key_E, -1, Qt::ControlModifier, kRelease, false, false, 4},
                    KeyRow{"shiftedOneByKeyCode", 1, Qt::Key_Exclam, 18, Qt::ShiftModifier, kRelease, false, false, 0},
                    KeyRow{"keypadThree", 1, Qt::Key_3, -1, Qt::KeypadModifier, kRelease, false, false, 1},
                    KeyRow{"keypadThreeByKeyCode", 1, Qt::Key_3, 85, Qt::KeypadModifier, kRelease, false, false, 1},
                    KeyRow{"five", 1, Qt::Key_5, -1, {}, kRelease, false, false, 1},
                    KeyRow{"modifierChange", 1, Qt::Key_3, -1, {}, kModifier, false, false, 1},
                    KeyRow{"typedInAField", 1, Qt::Key_3, -1, {}, kRelease, true, false, 1},
                    KeyRow{"whileEditingText", 1, Qt::Key_3, -1, {}, kRelease, false, true, 1},
                    KeyRow{"textCurrent", 2, Qt::Key_3, -1, {}, kRelease, false, false, 1},
                    KeyRow{"pictureCurrent", 3, Qt::Key_3, -1, {}, kRelease, false, false, 1},
                    KeyRow{"nothingCurrent", 0, Qt::Key_3, -1, {}, kRelease, false, false, 1}),
    [](const testing::TestParamInfo<KeyRow> &row) { return std::string(row.param.name); });

TEST_F(BrushPanel, AClosedPanelHearsNoKeysAndNoColours)
{
    openPanel();
    // The panel is destroyed before anything is sent, so what follows can only reach a connection
    // that outlived it.
    m_panel.reset();
    auto project = OVQuibletManager::defaultManager().createNewProject();
    ASSERT_TRUE(project);
    auto sketch = OVImageSource::init();
    sketch->setImageType(OVImageSource::ImageSketch);
    project->addSource(sketch);
    // With a sketch current an open panel would take key 3 as brush 2, so a panel still listening
    // would show up in the brush type below.
    project->setCurrentSource(sketch);
    platform::ShortcutEvent event;
    event.key = Qt::Key_3;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("pressShortcuts"),
                                                                   QVariant::fromValue(event));
    // Scenario 2 is set by hand, as there is no well to click; without it the colour would be
    // ignored anyway and the check would prove nothing.
    GeneralModel::shared().setColorPickerScenario(2);
    SharedColorPanel::shared().setCurrentColor(QColor(1, 2, 3));
    // Type 0 and black are the values resetBrush set before the test, so both must be untouched.
    EXPECT_EQ(GeneralModel::shared().currentBrushType(), 0);
    EXPECT_EQ(GeneralModel::shared().currentBrushColor(), QColor(0, 0, 0));
    project->setCurrentSource(nullptr);
}

TEST_F(BrushPanel, Screenshot)
{
    // The brush is set before opening, because the panel does not follow later changes of the
    // model.
    GeneralModel::shared().setCurrentBrushType(2);
    GeneralModel::shared().setCurrentBrushColor(QColor(255, 59, 48));
    openPanel();
    // Only the saving is checked, not the look of the picture. The file name is fixed, so a new
    // run replaces the previous picture.
    ASSERT_TRUE(rendered().save(screenshotFolder() + QStringLiteral("/brush-panel.png")));
}

} // namespace
