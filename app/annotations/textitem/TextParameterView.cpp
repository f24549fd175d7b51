/*
 * Builds the panel that edits a text source's font, colours, outline, opacity, duration and
 * animation, and keeps controls and record in step. setSource carries the record's values into the
 * controls. Edits to the record go the other way and end in saveTextProperty, which publishes the
 * parameter and writes it to the project. Where a change can be undone, the undo manager is called
 * before the record changes, while the old value is still there. Its notice comes back to
 * undoManager, which only refreshes the controls.
 */
#include "app/annotations/textitem/TextParameterView.h"

#include "app/annotations/textitem/AnimatedTextItem.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/MenuCellConfig.h"
#include "app/shell/widgets/NSColorField.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/TextFieldFormatter.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>

namespace annotations {

namespace {

// These identifiers tell the four menus apart: the row count, the row contents and the handling of
// a choice all branch on them.
const QString kSetFont = QStringLiteral("setFont");
const QString kSetFontSize = QStringLiteral("setFontSize");
const QString kSetFontStyle = QStringLiteral("setFontStyle");
const QString kSetAlignment = QStringLiteral("setAlignment");
// Indexed by ColorTarget. The same names go to the undo manager with a backup and are compared
// with the action in its notices, so both uses depend on this one list.
const std::array<QString, 3> kColorTypes{QStringLiteral("textColor"), QStringLiteral("fieldColor"),
                                         QStringLiteral("outlineColor")};
// A name's position is the animation type the source keeps, so reordering the list would change
// the meaning of types already stored.
const std::array<QString, 9> kStyleNames{
    QStringLiteral("None"),       QStringLiteral("Fly in Left"), QStringLiteral("Fly in Right"),
    QStringLiteral("Jump"),       QStringLiteral("Fade"),        QStringLiteral("Spin Front"),
    QStringLiteral("Spin Back"),  QStringLiteral("Enter Left"),  QStringLiteral("Enter Right")};
// The alignment menu's rows and the codes the record keeps for them.
constexpr std::array<quint64, 4> kAlignmentCodes{0, 2, 1, 3};

// The colour picker scenario of this panel.
constexpr qint32 kScenario = 1;
constexpr int kMaxThickness = 20;
// The duration slider counts tenths of a second, because QSlider holds whole numbers: 1 to 300 is
// 0.1 to 30 seconds.
constexpr int kShortestTenths = 1;
constexpr int kLongestTenths = 300;

QString localized(const char *text)
{
    return QCoreApplication::translate("TextParameterView", text);
}

QString colorText(const QColor &color)
{
    // An invalid colour means "no colour" in this panel and shows as an empty field.
    return color.isValid() ? Model::hexStringWithAlphaColor(color) : QString();
}

void paintButton(QPushButton *button, const QColor &color)
{
    // An absent colour is painted as transparent, which leaves only the button's border visible.
    const QColor shown = color.isValid() ? color : QColor(Qt::transparent);
    button->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4); border: 1px solid lightgray")
                              .arg(shown.red())
                              .arg(shown.green())
                              .arg(shown.blue())
                              .arg(shown.alpha()));
}

QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setMinimumWidth(48);
    return label;
}

} // namespace

const QStringList &TextParameterView::alignments()
{
    // These are in menu order, which differs from the stored codes: "Center" is row 1 but code 2.
    static const QStringList names{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                                   QStringLiteral("Justified")};
    return names;
}

const std::vector<QString> &TextParameterView::fontSizeArray()
{
    static const std::vector<QString> sizes = [] {
        std::vector<QString> list;
        // Runs 8, 12, 16 and so on up to 800, which makes 199 entries. Sizes in between can still
        // be typed into the field.
        for (int size = 8; size <= 800; size += 4)
            list.push_back(QString::number(size));
        return list;
    }();
    return sizes;
}

TextParameterView::TextParameterView(QWidget *parent)
    : QWidget(parent)
    , m_fontNames(QFontDatabase::families())
    , m_fontStyleDict(TextFontStyle::table().front())
{
    // The widgets must exist before the observer and the colour signal are connected, because both
    // handlers write to them.
    build();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, OVUndoManager::kNotification,
        [this](const platform::Notification &notice) { undoManager(notice.object.toMap()); });
    connect(&SharedColorPanel::shared(), &QColorDialog::currentColorChanged, this,
            &TextParameterView::changeColor);
}

TextParameterView::~TextParameterView()
{
    // The observer's callback holds this pointer, so it is removed before the panel goes.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The menu has this panel as its delegate and data source, so it must not outlive it. Deleting
    // a null pointer does nothing.
    delete m_menu;
    // Leaving the panel saves the project.
    if (const auto project = OVQuibletManager::defaultManager().currentVideo(); project && m_source) {
        // Skipped when no project is current or the panel has no source.
        project->setNeedSave(true);
        project->save();
    }
}

void TextParameterView::build()
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    // One row of label, field and drop-down button. The click handler copies the identifier
    // because it runs long after this lambda has returned, while grid and row are used by
    // reference only during the build.
    const auto menuRow = [&](const char *title, QWidget *field, const QString &identifier) {
        grid->addWidget(new QLabel(localized(title), this), row, 0);
        grid->addWidget(field, row, 1);
        auto *button = new QPushButton(QStringLiteral("\u25BE"), this);
        button->setFixedWidth(24);
        connect(button, &QPushButton::clicked, this, [this, identifier] { openMenuWithIdentifier(identifier); });
        grid->addWidget(button, row, 2);
        ++row;
    };
    m_fontNameField = new QLabel(this);
    m_fontStyleField = new QLabel(TextFontStyle::table().front().name, this);
    m_fontSizeField = new InputField(this);
    m_alignmentField = new QLabel(localized("Left"), this);
    menuRow("Font", m_fontNameField, kSetFont);
    menuRow("Style", m_fontStyleField, kSetFontStyle);
    menuRow("Size", m_fontSizeField, kSetFontSize);
    menuRow("Alignment", m_alignmentField, kSetAlignment);
    // The size field takes one to three digits with a value from 1 to 800; textDidEndEditing
    // checks the same range again before it uses the number.
    auto formatter = std::make_unique<TextFieldFormatter>();
    formatter->setIsOnlyNumber(true);
    formatter->setMinLen(1);
    formatter->setMaxLen(3);
    formatter->setMinValue(1);
    formatter->setMaxValue(800);
    m_fontSizeField->setFormatter(std::move(formatter));
    m_fontSizeField->setFieldDelegate(this);

    auto *styles = new QWidget(this);
    auto *styleRow = new QHBoxLayout(styles);
    styleRow->setContentsMargins(0, 0, 0, 0);
    const auto toggle = [&](const QString &name) {
        auto *button = new StatusButton(styles);
        // The name selects both pictures: "bold" gives btn_text_bold01 for off and btn_text_bold02
        // for on.
        button->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_text_") + name + QStringLiteral("01")));
        button->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_text_") + name + QStringLiteral("02")));
        button->setToolTip(name);
        button->setFixedSize(28, 28);
        button->setIsSelected(false);
        // The handler flips the button's selected state itself, then applies it.
        connect(button, &QAbstractButton::clicked, this, [this, button] { fontStyleAction(button); });
        styleRow->addWidget(button);
        return button;
    };
    m_boldBtn = toggle(QStringLiteral("bold"));
    m_itaticBtn = toggle(QStringLiteral("italic"));
    m_underlineBtn = toggle(QStringLiteral("underline"));
    styleRow->addStretch();
    grid->addWidget(styles, row++, 0, 1, 3);

    for (ColorTarget target : {TextColor, FieldColor, OutlineColor}) {
        static constexpr std::array<const char *, 3> titles{"Text", "Background", "Outline"};
        grid->addWidget(new QLabel(localized(titles[target]), this), row, 0);
        auto *colorRow = new QWidget(this);
        // This fills the field, button and marker arrays for the target, which the paintButton
        // calls below and the later colour methods rely on.
        buildColorRow(target, colorRow);
        grid->addWidget(colorRow, row++, 1, 1, 2);
    }
    // Starting swatches until setSource shows the record's own colours; the background keeps the
    // transparent one from buildColorRow.
    paintButton(m_colorButtons[TextColor], Qt::white);
    paintButton(m_colorButtons[OutlineColor], Qt::red);

    const auto sliderRow = [&](const char *title, int minimum, int maximum, QLabel *&label) {
        grid->addWidget(new QLabel(localized(title), this), row, 0);
        auto *slider = new QSlider(Qt::Horizontal, this);
        // The range is set before the signal is connected. A new slider stands at 0, and a minimum
        // of 1 moves it, which would otherwise call adjustValue during the build.
        slider->setRange(minimum, maximum);
        grid->addWidget(slider, row, 1);
        // The label comes in as a reference to the member pointer, so this assignment is what
        // fills m_thicknessLabel and its siblings.
        label = valueLabel(this);
        grid->addWidget(label, row++, 2);
        connect(slider, &QSlider::valueChanged, this, [this, slider] { adjustValue(slider); });
        return slider;
    };
    m_thicknessSlider = sliderRow("Outline Width", 0, kMaxThickness, m_thicknessLabel);
    m_opacitySlider = sliderRow("Opacity", 0, 100, m_opacityLabel);
    m_durationSlider = sliderRow("Duration", kShortestTenths, kLongestTenths, m_durationLabel);

    m_checkBtn = new StatusButton(this);
    m_checkBtn->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_off")));
    m_checkBtn->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_on")));
    m_checkBtn->setFixedSize(20, 20);
    m_checkBtn->setIsSelected(false);
    connect(m_checkBtn, &QAbstractButton::clicked, this, &TextParameterView::aimatedChecked);
    grid->addWidget(m_checkBtn, row, 0);
    grid->addWidget(new QLabel(localized("Animation"), this), row++, 1);

    m_styleGrid = new QWidget(this);
    auto *cells = new QGridLayout(m_styleGrid);
    for (int style = 0; style < int(kStyleNames.size()); ++style) {
        auto *item = new AnimatedTextItem(m_styleGrid);
        // The nine styles fill three columns row by row: style 5 goes to row 1, column 2.
        cells->addWidget(item, style / 3, style % 3);
        m_styleItems.push_back(item);
    }
    grid->addWidget(m_styleGrid, row++, 0, 1, 3);
    // The empty last row takes the spare height, which keeps the controls together at the top.
    grid->setRowStretch(row, 1);
}

void TextParameterView::buildColorRow(ColorTarget target, QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *field = new NSColorField(row);
    field->setIsCanEmpty(true);
    // An emptied field reports no colour at all, which colorFieldDone treats differently from a
    // transparent one.
    field->setInputCompleteBlock([this, target](const QString &original, const std::optional<QColor> &color) {
        colorFieldDone(target, original, color);
    });
    auto *button = new QPushButton(row);
    button->setFixedSize(24, 24);
    paintButton(button, QColor());
    connect(button, &QPushButton::clicked, this, [this, target] { selectColor(target); });
    // Shown while the colour is absent.
    auto *marker = new QWidget(row);
    marker->setFixedSize(8, 24);
    marker->setStyleSheet(QStringLiteral("background-color: lightgray"));
    layout->addWidget(field);
    layout->addWidget(button);
    layout->addWidget(marker);
    m_colorFields[target] = field;
    m_colorButtons[target] = button;
    m_colorMarkers[target] = marker;
}

OVSourceParameter *TextParameterView::record() const
{
    // Null when no source is set; the methods that edit the record check this before they write.
    return m_source ? m_source->parameter() : nullptr;
}

QColor TextParameterView::recordColor(ColorTarget target) const
{
    const OVSourceParameter *r = record();
    // An invalid colour is returned both without a record and for a colour the record does not
    // have, and the callers show the two alike.
    if (!r)
        return {};
    switch (target) {
    case TextColor: return r->textColor();
    case FieldColor: return r->fieldColor();
    case OutlineColor: return r->outlineColor();
    }
    return {};
}

void TextParameterView::setRecordColor(ColorTarget target, const QColor &color)
{
    OVSourceParameter *r = record();
    if (!r)
        return;
    switch (target) {
    case TextColor: r->setTextColor(color); break;
    case FieldColor: r->setFieldColor(color); break;
    case OutlineColor: r->setOutlineColor(color); break;
    }
}

void TextParameterView::showColor(ColorTarget target, const QColor &color)
{
    // Only the text and the swatch change here; the marker and the field's previous string are
    // left to the caller.
    m_colorFields[target]->setText(colorText(color));
    paintButton(m_colorButtons[target], color);
}

void TextParameterView::setSource(std::shared_ptr<OVTextSource> source)
{
    // A null source is stored too. The controls then keep their last values, and the editing
    // methods write nothing because record() is null.
    m_source = std::move(source);
    const OVSourceParameter *r = record();
    if (!r)
        return;
    // The shared parameter is published as soon as a source is shown, and again on each save.
    GeneralModel::shared().setSourceParameter(m_source->sharedParameter());
    // Showing writes nothing back: the controls stay quiet while they take
    // the values.
    const QSignalBlocker thickness(m_thicknessSlider);
    const QSignalBlocker opacity(m_opacitySlider);
    const QSignalBlocker duration(m_durationSlider);
    m_checkBtn->setIsSelected(r->isSupportAnimationText());
    const QFont font = r->textFont();
    m_fontNameField->setText(font.family());
    // The fraction is cut off, so a font of 12.5 points shows as 12; the record keeps its own
    // value.
    m_fontSizeField->setText(QString::number(int(font.pointSizeF())));
    // The style, Bold and Italic show what the text uses.
    m_fontStyleDict = TextFontStyle::ofFont(font);
    m_fontStyleField->setText(m_fontStyleDict.name);
    m_boldBtn->setIsSelected(m_fontStyleDict.trait & TextFontStyle::kBold);
    m_itaticBtn->setIsSelected(m_fontStyleDict.trait & TextFontStyle::kItalic);
    // The value 1 stands for underlined text, as fontStyleAction stores it.
    m_underlineBtn->setIsSelected(r->textAttributed() == 1);
    if (r->textAligment() <= 3) {
        // The inverse of kAlignmentCodes: code 2 leads to row 1, "Center", and code 1 to row 2,
        // "Right". A code above 3 leaves the label as it was.
        static constexpr std::array<int, 4> rowOfCode{0, 2, 1, 3};
        m_alignmentField->setText(localized(alignments()[rowOfCode[r->textAligment()]].toUtf8().constData()));
    }
    for (ColorTarget target : {TextColor, FieldColor, OutlineColor}) {
        const QColor color = recordColor(target);
        showColor(target, color);
        m_colorFields[target]->setPreviousString(colorText(color));
        m_colorMarkers[target]->setVisible(!color.isValid());
    }
    m_thicknessSlider->setValue(int(r->thickness()));
    // The value labels are set by hand, since the blocked sliders do not call adjustValue.
    m_thicknessLabel->setText(QStringLiteral("%1px").arg(m_thicknessSlider->value()));
    m_opacitySlider->setValue(int(r->textOpacity() * 100));
    m_opacityLabel->setText(QStringLiteral("%1%").arg(m_opacitySlider->value()));
    // The range grows to a longer annotation.
    const int tenths = int(std::lround(m_source->duration() * 10));
    // An annotation of 45 seconds raises the maximum to 450, so the slider does not clamp it; a
    // shorter one brings it back to 300. The maximum has to be set before the value.
    m_durationSlider->setMaximum(std::max(kLongestTenths, tenths));
    m_durationSlider->setValue(tenths);
    m_durationLabel->setText(QString::asprintf("%0.1fs", m_source->duration()));
    reload();
}

void TextParameterView::reload()
{
    // Without a source, -1 matches no style, so no cell is marked.
    const int current = m_source ? m_source->animationTextType() : -1;
    for (size_t style = 0; style < m_styleItems.size(); ++style) {
        // The cast to the interface matters, because a QVariant keeps a pointer under the exact
        // type it was given and the reader must ask for that same type.
        m_styleItems[style]->setRepresentedObject(
            {{QStringLiteral("delegate"), QVariant::fromValue(static_cast<AnimatedTextItemDelegate *>(this))},
             {QStringLiteral("textType"), int(style)},
             {QStringLiteral("name"), localized(kStyleNames[style].toUtf8().constData())},
             {QStringLiteral("isSeleted"), int(style) == current}});
    }
}

void TextParameterView::saveTextProperty()
{
    if (!m_source)
        return;
    // Publishing needs only a source; marking the project and writing the parameter also need a
    // current project.
    GeneralModel::shared().setSourceParameter(m_source->sharedParameter());
    if (const auto project = OVQuibletManager::defaultManager().currentVideo()) {
        project->setNeedSave(true);
        m_source->saveParameterWithProjectPath(project->projectPath());
    }
}

void TextParameterView::setRecordFont(const QFont &font)
{
    // Changes the record only. The calling methods follow with saveTextProperty, directly or after
    // setFontSize.
    if (OVSourceParameter *r = record())
        r->setTextFont(font);
}

void TextParameterView::setFontSize(int size)
{
    const OVSourceParameter *r = record();
    // Only the lower bound is checked here. The upper one is kept by the callers, whose sizes come
    // from the menu list or have been tested against 800. They also make the undo step before this
    // call and save after it.
    if (!r || size < 1)
        return;
    m_fontSizeField->setText(QString::number(size));
    // The size alone changes: family, weight and slant stay the font's.
    QFont font = r->textFont();
    font.setPointSizeF(size);
    setRecordFont(font);
}

void TextParameterView::openMenuWithIdentifier(const QString &identifier)
{
    // dx is half the menu's width, for example 100 for the font menu's 200, and is measured from
    // the anchor's left edge.
    struct Place {
        QString identifier;
        double width;
        QWidget *anchor;
        int dx;
    };
    const std::array<Place, 4> places{{{kSetFont, 200, m_fontNameField, 100},
                                       {kSetFontSize, 70, m_fontSizeField, 35},
                                       {kSetFontStyle, 124, m_fontStyleField, 62},
                                       {kSetAlignment, 100, m_alignmentField, 50}}};
    for (const Place &place : places) {
        if (place.identifier != identifier)
            continue;
        // The previous menu goes first, so the panel holds one menu at a time. An identifier
        // missing from the table opens nothing and leaves the old menu alone.
        delete m_menu;
        m_menu = ToolMenuView::createMenuWithWidth(place.width, identifier);
        m_menu->setIsOnlyATime(true);
        // Delegate and data source are set before the menu is shown, so it can ask for its rows
        // and report a choice.
        m_menu->setDelegate(this);
        m_menu->setDatasource(this);
        // Under the field that opened it (above when the window ends first).
        m_menu->showFromPoint(QPoint(place.dx, place.anchor->height()), 1, place.anchor);
    }
}

qint64 TextParameterView::numberOfLinesInMenuView(ToolMenuView *menu)
{
    const QString id = menu->identifier();
    if (id == kSetFont)
        return m_fontNames.size();
    if (id == kSetFontSize)
        return qint64(fontSizeArray().size());
    if (id == kSetFontStyle)
        return qint64(TextFontStyle::table().size());
    if (id == kSetAlignment)
        return alignments().size();
    // A menu with an unknown identifier has no rows.
    return 0;
}

MenuCellConfig TextParameterView::configureOfCellIndex(qint64 index, ToolMenuView *menu)
{
    // The index must be below the count from numberOfLinesInMenuView: sizes and styles are read
    // from their tables without a bounds check, while font names and alignments give an empty
    // title beyond the end.
    MenuCellConfig config;
    config.leftImage = shell::InterfaceImage::named(QStringLiteral("ic_check_dark"));
    config.isShowOnlyElectLeft = true;
    const QString id = menu->identifier();
    if (id == kSetFont) {
        config.title = m_fontNames.value(index);
        // Each font name is drawn in its own family, so the menu doubles as a preview.
        config.textFont = QFont(config.title, 12);
    } else if (id == kSetFontSize) {
        config.title = fontSizeArray()[size_t(index)];
    } else if (id == kSetFontStyle) {
        const TextFontStyle &style = TextFontStyle::table()[size_t(index)];
        config.title = style.name;
        // The preview uses the family of the panel's label, not that of the edited text; only
        // weight and slant differ between rows.
        config.textFont = style.font(m_fontStyleField->font().family(), 9);
    } else if (id == kSetAlignment) {
        config.title = alignments().value(index);
    }
    return config;
}

void TextParameterView::selectIndex(qint64 index, bool, ToolMenuView *menu)
{
    OVSourceParameter *r = record();
    // Each branch below also checks the upper bound for its own menu, and an index that fits none
    // of them returns without saving.
    if (!r || index < 0)
        return;
    const QString id = menu->identifier();
    if (id == kSetAlignment && index < 4) {
        m_alignmentField->setText(localized(alignments()[index].toUtf8().constData()));
        // The row is translated into the stored code: choosing row 1, "Center", stores 2.
        r->setTextAligment(kAlignmentCodes[size_t(index)]);
    } else if (id == kSetFont && index < m_fontNames.size()) {
        m_fontNameField->setText(m_fontNames[index]);
        // The current font is copied and only its family replaced, so size, weight and slant stay.
        QFont font = r->textFont();
        font.setFamily(m_fontNames[index]);
        setRecordFont(font);
    } else if (id == kSetFontSize && size_t(index) < fontSizeArray().size()) {
        // The size is the one choice in these menus that makes an undo step, taken before
        // setFontSize overwrites the old value.
        OVUndoManager::defaultManager().backupTextSizeWithSource(m_source);
        setFontSize(fontSizeArray()[size_t(index)].toInt());
    } else if (id == kSetFontStyle && size_t(index) < TextFontStyle::table().size()) {
        m_fontStyleDict = TextFontStyle::table()[size_t(index)];
        m_fontStyleField->setText(m_fontStyleDict.name);
        // The style builds a new font, so family and size are carried over from the current one.
        setRecordFont(m_fontStyleDict.font(r->textFont().family(), r->textFont().pointSizeF()));
    } else {
        return;
    }
    saveTextProperty();
}

void TextParameterView::textDidEndEditing(InputField *field)
{
    field->clearFocus();
    // Only the size field is handled; without a record there is no font to change.
    if (field != m_fontSizeField || !record())
        return;
    const int size = TextFieldFormatter::leadingIntValue(field->text());
    if (size < 1 || size > 800) {
        // A number outside the range is replaced by the record's size, with no undo step and no
        // save. Typing 0, for example, brings the old size back.
        m_fontSizeField->setText(QString::number(int(record()->textFont().pointSizeF())));
        return;
    }
    OVUndoManager::defaultManager().backupTextSizeWithSource(m_source);
    setFontSize(size);
    saveTextProperty();
}

void TextParameterView::fontStyleAction(StatusButton *button)
{
    // The button flips even when there is no record to write to.
    button->setIsSelected(!button->isSelected());
    OVSourceParameter *r = record();
    if (!r)
        return;
    if (button == m_underlineBtn) {
        r->setTextAttributed(button->isSelected() ? 1 : 0);
    } else {
        // Bold and italic are read together, because each pair of states is one style: both on
        // gives "Bold Italic", both off "Regular". Underline is kept apart in the record and
        // leaves the font alone.
        m_fontStyleDict = TextFontStyle::ofButtons(m_boldBtn->isSelected(), m_itaticBtn->isSelected());
        setRecordFont(m_fontStyleDict.font(r->textFont().family(), r->textFont().pointSizeF()));
    }
    saveTextProperty();
}

void TextParameterView::colorFieldDone(ColorTarget target, const QString &originalText,
                                       const std::optional<QColor> &color)
{
    if (!record())
        return;
    // The field already holds the new text at this point, so the undo step takes the original text
    // passed in, and takes it before the record changes.
    OVUndoManager::defaultManager().backupTextColorWithString(originalText, kColorTypes[target], m_source);
    paintButton(m_colorButtons[target], color.value_or(QColor()));
    // An emptied field colour removes the background; the other two become
    // clear.
    const QColor stored = color ? *color : target == FieldColor ? QColor() : QColor(Qt::transparent);
    setRecordColor(target, stored);
    // Text and background show their marker when emptied; the outline's stays hidden here even
    // then.
    m_colorMarkers[target]->setVisible(target != OutlineColor && !color);
    saveTextProperty();
}

void TextParameterView::selectColor(ColorTarget target)
{
    // The dialog's signal carries only a colour, so the target is remembered here for changeColor.
    m_editScece = target;
    // Arms one undo step, which changeColor takes at the first colour that arrives.
    m_isWillChangeColor = true;
    GeneralModel::shared().setColorPickerScenario(kScenario);
    QColorDialog &panel = SharedColorPanel::shared();
    // Text colours keep their alpha (the brush panel shares the dialog
    // without it).
    panel.setOption(QColorDialog::ShowAlphaChannel, true);
    panel.show();
    panel.raise();
    const QRect window = this->window()->frameGeometry();
    const QPoint button = m_colorButtons[target]->mapToGlobal(m_colorButtons[target]->rect().center());
    // The dialog sits 60 pixels inside the window's right edge, centred on the button's height.
    // With the right edge at 1200, a width of 500, the button at 400 and a height of 300, it goes
    // to (640, 250).
    panel.move(window.right() - panel.width() - 60, button.y() - panel.height() / 2);
}

void TextParameterView::changeColor(const QColor &color)
{
    // The dialog is shared, so colours picked while another scenario is set are ignored.
    if (GeneralModel::shared().colorPickerScenario() != kScenario || !record())
        return;
    // One step per button click, holding the colour before the drag.
    if (m_isWillChangeColor)
        OVUndoManager::defaultManager().backupTextColorWithString(m_colorFields[m_editScece]->text(),
                                                                  kColorTypes[m_editScece], m_source);
    m_isWillChangeColor = false;
    // This comes after the backup, which reads the old colour from the same field that is
    // overwritten here.
    showColor(m_editScece, color);
    setRecordColor(m_editScece, color);
    saveTextProperty();
}

void TextParameterView::adjustValue(QSlider *slider)
{
    // This runs at each step of a drag, so the record is saved along the way; slider changes make
    // no undo step.
    OVSourceParameter *r = record();
    if (!r)
        return;
    const int value = slider->value();
    if (slider == m_thicknessSlider) {
        m_thicknessLabel->setText(QStringLiteral("%1px").arg(value));
        r->setThickness(value);
    } else if (slider == m_opacitySlider) {
        m_opacityLabel->setText(QStringLiteral("%1%").arg(value));
        // The slider's percent becomes a fraction: 35 is stored as 0.35.
        r->setTextOpacity(value / 100.0);
    } else if (slider == m_durationSlider) {
        m_durationLabel->setText(QString::asprintf("%0.1fs", value / 10.0));
        // The duration belongs to the source rather than to its parameter: a slider value of 25
        // sets 2.5 seconds.
        m_source->setDuration(value / 10.0);
    } else {
        return;
    }
    saveTextProperty();
}

void TextParameterView::aimatedChecked()
{
    OVSourceParameter *r = record();
    // The tick changes even without a record, and in that case nothing is written.
    m_checkBtn->setIsSelected(!m_checkBtn->isSelected());
    if (!r)
        return;
    r->setIsSupportAnimationText(m_checkBtn->isSelected());
    // Only switching the animation on is counted, not switching it off.
    if (m_checkBtn->isSelected())
        GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                             QStringLiteral("Effect_Success_MotionText_gav3"));
    saveTextProperty();
}

void TextParameterView::animatedTextItem(AnimatedTextItem *, int32_t style)
{
    if (!m_source)
        return;
    // The undo manager is called while the source still has the old type; reload then moves the
    // mark to the new cell.
    OVUndoManager::defaultManager().backupTextAnimationedTypeWithSource(m_source);
    m_source->setAnimationTextType(style);
    reload();
}

void TextParameterView::undoManager(const QVariantMap &notice)
{
    // Notices reach the panel for other sources too. The pointers are compared, so only a step on
    // the very source shown here counts.
    if (!m_source || notice.value(OVUndoManager::kDataKey).value<std::shared_ptr<OVSource>>() != m_source)
        return;
    // The undo manager has changed the record already: the panel shows it.
    const QString action = notice.value(OVUndoManager::kActionKey).toString();
    const QVariant value = notice.value(OVUndoManager::kOthersKey).toMap().value(QStringLiteral("value"));
    if (action == QLatin1String("textSize")) {
        // The size comes from the notice, while the animation cells below are refreshed from the
        // source itself.
        m_fontSizeField->setText(QString::number(value.toInt()));
        return;
    }
    if (action == QLatin1String("animationTextType")) {
        reload();
        return;
    }
    for (ColorTarget target : {TextColor, FieldColor, OutlineColor}) {
        // The three names differ, so at most one target matches. Its text comes from the notice
        // and its swatch from the record, which already has the restored colour.
        if (action == kColorTypes[target]) {
            m_colorFields[target]->setText(value.toString());
            paintButton(m_colorButtons[target], recordColor(target));
        }
    }
}

} // namespace annotations
