/*
 * Connects the brush controls to the shared GeneralModel. build() creates the controls from the
 * model's values; after that each click, slider move, released key or colour change writes the
 * model and updates the controls it concerns. Brush clicks and keys meet in selectBrush(). Colours
 * come by two ways, a swatch press or the shared colour panel, and both update the well, the model
 * and the swatch highlights. The colour panel's changes count only while the picker scenario is
 * this panel's own.
 */
#include "app/annotations/panel/BrushPanelView.h"

#include "app/annotations/panel/BrushColorTickerView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>
#include <optional>

namespace annotations {

namespace {


// The position in kBrushes is the brush type: it selects the pictures and title here and is added
// to kFirstBrushTag for the button's tag, so the order must match the types in kBrushKeys.
struct Brush {
    const char *imagePart; // "br_<part>01" normal, "br_<part>02" selected
    const char *title;
};
constexpr std::array<Brush, BrushPanelView::kBrushCount> kBrushes{{{"pencil", "Pencil"},
                                                                  {"pen", "Pen"},
                                                                  {"ink", "Ink"},
                                                                  {"marker", "Marker"},
                                                                  {"easer", "Eraser"}}};

// The keys that choose a brush: the Qt key, and the mac-style key code
// where the record knows it (the number row only, not the keypad).
struct BrushKey {
    // `key` is compared only when the event has no key code, that is, when its keyCode is
    // negative.
    int key;
    int keyCode;
    int brushType;
};
constexpr std::array<BrushKey, 5> kBrushKeys{{{Qt::Key_1, 18, 0},
                                              {Qt::Key_2, 19, 1},
                                              {Qt::Key_3, 20, 2},
                                              {Qt::Key_4, 21, 3},
                                              {Qt::Key_E, 14, 4}}};

constexpr int kMinimumSize = 2;
constexpr int kMaximumSize = 256;
// Compared with components from 0 to 1, so on the 0-255 scale a difference of 25 is near and 26 is
// not.
constexpr double kNearComponent = 0.1;

// Layout, y down in the 400-tall panel.
constexpr int kLeft = 25;
constexpr int kSliderWidth = 190;
constexpr int kValueLeft = 225;
constexpr int kSwatchTop = 270;
constexpr int kSwatchStepX = 44;
constexpr int kSwatchStepY = 40;
// Equals the fixed side that BrushColorTickerView sets for itself; the two have to change
// together.
constexpr int kSwatchSide = 20;

QString localized(const char *text)
{
    return QCoreApplication::translate("BrushPanelView", text);
}

// A key code of 0 or more decides alone, so code 18 gives brush 0 whatever the Qt key says.
// Without one the Qt key is used, and the keypad modifier is checked because keypad digits share
// Qt::Key_1 to Qt::Key_4 with the number row. Returns nothing for a key outside the table.
std::optional<int> brushOfKey(const platform::ShortcutEvent &event)
{
    for (const BrushKey &entry : kBrushKeys) {
        const bool matches = event.keyCode >= 0
                                 ? event.keyCode == entry.keyCode
                                 : event.key == entry.key && !(event.modifiers & Qt::KeypadModifier);
        if (matches)
            return entry.brushType;
    }
    return std::nullopt;
}

// False when there is no project, no current source, or a source that is not a picture of the
// sketch kind; the cast gives null for a null source as well as for another type.
bool sketchIsCurrent()
{
    const auto project = OVQuibletManager::defaultManager().currentVideo();
    const auto source = project ? project->currentSource() : nullptr;
    const auto *picture = dynamic_cast<const OVImageSource *>(source.get());
    return picture && picture->sourceType() == OVSource::TypePicture
        && picture->imageType() == OVImageSource::ImageSketch;
}

// Both colours are converted to RGB first, so one given in another colour model, such as HSV,
// compares correctly. All four components, alpha included, must differ by less than
// kNearComponent.
bool isNear(const QColor &a, const QColor &b)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.redF() - y.redF()) < kNearComponent && std::abs(x.greenF() - y.greenF()) < kNearComponent
        && std::abs(x.blueF() - y.blueF()) < kNearComponent && std::abs(x.alphaF() - y.alphaF()) < kNearComponent;
}

QLabel *caption(const char *text, int top, QWidget *parent)
{
    auto *label = new QLabel(localized(text), parent);
    label->setGeometry(kLeft, top, 240, 18);
    return label;
}

QSlider *slider(int minimum, int maximum, int top, QWidget *parent)
{
    auto *control = new QSlider(Qt::Horizontal, parent);
    // The range is set here, before build() sets a value: a slider clamps values to its range, and
    // the default range ends at 99, so a brush size of 200 would be cut.
    control->setRange(minimum, maximum);
    control->setGeometry(kLeft, top, kSliderWidth, 22);
    return control;
}

QLabel *valueLabel(int top, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setGeometry(kValueLeft, top, 60, 22);
    return label;
}

} // namespace

const std::array<QColor, BrushPanelView::kSwatchCount> &BrushPanelView::swatchColors()
{
    static const std::array<QColor, kSwatchCount> colors{
        QColor(0, 0, 0),      QColor(179, 179, 179), QColor(255, 255, 255), QColor(171, 120, 96),
        QColor(255, 129, 0),  QColor(255, 186, 1),   QColor(76, 217, 100),  QColor(90, 200, 250),
        QColor(0, 122, 255),  QColor(88, 86, 214),   QColor(189, 16, 214),  QColor(255, 59, 48)};
    return colors;
}

QRect BrushPanelView::swatchFrame(int index)
{
    // Six swatches to a row: index 7 is column 1 of row 1, at x 25 + 44 = 69 and y 270 + 40 = 310.
    return QRect(kLeft + kSwatchStepX * (index % 6), kSwatchTop + kSwatchStepY * (index / 6), kSwatchSide,
                 kSwatchSide);
}

BrushPanelView::BrushPanelView(QWidget *parent) : QWidget(parent)
{
    // The controls must exist before the two subscriptions below, since their handlers use the
    // buttons, the well and the swatches without null checks.
    build();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &notification) {
            // The record travels as a variant, so a notification carrying some other type is
            // skipped.
            if (notification.object.canConvert<platform::ShortcutEvent>())
                shortcutEvent(notification.object.value<platform::ShortcutEvent>());
        });
    connect(&SharedColorPanel::shared(), &QColorDialog::currentColorChanged, this, &BrushPanelView::changeColor);
}

BrushPanelView::~BrushPanelView()
{
    // The observer's callback captures `this` and must not outlive the panel. The colour panel's
    // connection needs no such step, as Qt drops it with the receiver.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void BrushPanelView::build()
{
    setFixedHeight(kHeight);
    // As narrow as the value column's right edge, so it fits the 300 px
    // Toolbox.
    setMinimumWidth(kValueLeft + 60);
    const GeneralModel &model = GeneralModel::shared();

    caption("Brush", 12, this);
    for (int type = 0; type < kBrushCount; ++type) {
        auto *button = new StatusButton(this);
        const QString name = QStringLiteral("br_") + QLatin1String(kBrushes[type].imagePart);
        button->setNormalImage(shell::InterfaceImage::named(name + QStringLiteral("01")));
        button->setSelectedImage(shell::InterfaceImage::named(name + QStringLiteral("02")));
        button->setToolTip(localized(kBrushes[type].title));
        button->setAccessibleName(localized(kBrushes[type].title));
        button->setGeometry(kLeft + 50 * type, 36, 40, 40);
        // The tag is how brushButton() finds this button later and how the click handler gets its
        // brush type back: 603 - 600 gives type 3.
        button->setTag(kFirstBrushTag + type);
        button->setIsSelected(type == model.currentBrushType());
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { selectBrush(int(button->tag() - kFirstBrushTag)); });
    }

    // Showing the model's values writes nothing back.
    caption("Size", 92, this);
    m_sizeSlider = slider(kMinimumSize, kMaximumSize, 114, this);
    m_sizeSlider->setAccessibleName(localized("Brush Size"));
    // Set before valueChanged is connected, so that opening the panel does not write to the model;
    // the label therefore has to be filled separately below. The opacity slider follows the same
    // order.
    m_sizeSlider->setValue(int(model.currentBrushSize()));
    m_sizeLabel = valueLabel(114, this);
    m_sizeLabel->setText(QString::asprintf("%dpx", int(model.currentBrushSize())));
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int value) {
        GeneralModel::shared().setCurrentBrushSize(value);
        m_sizeLabel->setText(QString::asprintf("%dpx", value));
    });

    caption("Opacity", 150, this);
    m_opacitySlider = slider(0, 100, 172, this);
    m_opacitySlider->setAccessibleName(localized("Brush Opacity"));
    // Rounded rather than cut: as a double, 0.29 * 100 falls just short of 29, and a plain cast
    // would show 28.
    m_opacitySlider->setValue(int(std::lround(model.currentBrushOpacity() * 100)));
    m_opacityLabel = valueLabel(172, this);
    m_opacityLabel->setText(QString::asprintf("%d%%", m_opacitySlider->value()));
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int value) {
        // The slider counts whole per cent while the model holds a fraction: 45 is stored as 0.45.
        GeneralModel::shared().setCurrentBrushOpacity(value / 100.0);
        m_opacityLabel->setText(QString::asprintf("%d%%", value));
    });

    m_colorView = new QPushButton(this);
    m_colorView->setAccessibleName(localized("Brush Color"));
    m_colorView->setFocusPolicy(Qt::NoFocus);
    // Ends at the right edge of the sixth swatch: right() is the last pixel inside, 264, so the
    // width is 264 + 1 - 25 = 240.
    m_colorView->setGeometry(kLeft, 218, swatchFrame(5).right() + 1 - kLeft, 28);
    connect(m_colorView, &QPushButton::clicked, this, &BrushPanelView::changeColorAction);
    showColor(model.currentBrushColor());

    for (int index = 0; index < kSwatchCount; ++index) {
        auto *swatch = new BrushColorTickerView(this);
        swatch->setGeometry(swatchFrame(index));
        swatch->setColor(swatchColors()[index]);
        swatch->setAccessibleName(swatchColors()[index].name(QColor::HexRgb).toUpper());
        swatch->setClickActionHandler([this](BrushColorTickerView *clicked) { swatchClicked(clicked); });
        m_swatches[index] = swatch;
    }
    // The swatch of the brush's colour is lit from the start.
    highlightSwatchesNear(model.currentBrushColor());
}

void BrushPanelView::showColor(const QColor &color)
{
    // An invalid colour is shown as black.
    const QColor shown = color.isValid() ? color.toRgb() : QColor(Qt::black);
    m_colorView->setStyleSheet(
        QStringLiteral("background-color: rgba(%1, %2, %3, %4); border: 1px solid lightgray; border-radius: 4px")
            .arg(shown.red())
            .arg(shown.green())
            .arg(shown.blue())
            .arg(shown.alpha()));
}

void BrushPanelView::highlightSwatchesNear(const QColor &color)
{
    // Sets every swatch, on or off, so an earlier highlight goes out when the colour moves away;
    // an invalid colour turns them all off.
    for (BrushColorTickerView *swatch : m_swatches)
        swatch->setIsHighlight(color.isValid() && isNear(swatch->color(), color));
}

void BrushPanelView::swatchClicked(BrushColorTickerView *clicked)
{
    // Compares the widgets, not their colours, so exactly the pressed swatch stays lit. It has
    // already lit itself before this call; the loop puts the others out.
    for (BrushColorTickerView *swatch : m_swatches)
        swatch->setIsHighlight(swatch == clicked);
    GeneralModel::shared().setCurrentBrushColor(clicked->color());
    showColor(clicked->color());
}

StatusButton *BrushPanelView::brushButton(int brushType) const
{
    // Searches the direct children on each call instead of keeping pointers, so it finds a button
    // only after build() has made it.
    const auto buttons = findChildren<StatusButton *>(Qt::FindDirectChildrenOnly);
    const auto found = std::find_if(buttons.begin(), buttons.end(), [brushType](const StatusButton *button) {
        return button->tag() == kFirstBrushTag + brushType;
    });
    return found != buttons.end() ? *found : nullptr;
}

void BrushPanelView::selectBrush(int brushType)
{
    // Every type from 0 to 4 has a button once build() has run, so the result is used unchecked.
    // `brushType` itself should be in that range: with another value no button would be selected,
    // yet the model would still receive it.
    for (int type = 0; type < kBrushCount; ++type)
        brushButton(type)->setIsSelected(type == brushType);
    GeneralModel::shared().setCurrentBrushType(brushType);
}

void BrushPanelView::changeColorAction()
{
    QColorDialog &panel = SharedColorPanel::shared();
    panel.setOption(QColorDialog::ShowAlphaChannel, false);
    // Claims the shared panel for the brush before it is shown; without this, changeColor() would
    // drop the colours it reports.
    GeneralModel::shared().setColorPickerScenario(kColorPickerScenario);
    panel.show();
    panel.raise();
    // Right of the panel's window, level with the well, on the screen.
    const QRect window = this->window()->frameGeometry();
    const QPointF well = m_colorView->mapToGlobal(QRectF(m_colorView->rect()).center());
    // With a window at x 100, 1200 wide, and a colour panel 500 wide, x is 100 + 1200 - 500 - 90 =
    // 710. Half the height is taken off so that the panel's middle is level with the well's.
    panel.move(window.x() + window.width() - panel.width() - 90, int(std::lround(well.y() - panel.height() / 2.0)));
}

void BrushPanelView::changeColor(const QColor &color)
{
    // The colour panel is shared and its signal arrives here whoever opened it, so colours picked
    // under another scenario are left alone.
    if (GeneralModel::shared().colorPickerScenario() != kColorPickerScenario || !color.isValid())
        return;
    QColor opaque = color.toRgb();
    // Full opacity is forced because the brush's opacity has its own slider. It also matters for
    // the highlight, which compares alpha with the opaque swatches.
    opaque.setAlphaF(1);
    showColor(opaque);
    GeneralModel::shared().setCurrentBrushColor(opaque);
    highlightSwatchesNear(opaque);
}

void BrushPanelView::shortcutEvent(const platform::ShortcutEvent &event)
{
    // Acts on the release only, so one keystroke selects once. Keys that belong to text are left
    // out, whether the event or the model reports the editing, and so are keys pressed while no
    // sketch is current.
    if (event.kind != platform::ShortcutEvent::KeyRelease || event.isTextEditing
        || GeneralModel::shared().isEditText() || !sketchIsCurrent())
        return;
    // Brush type 0 is a valid result, so the test is whether there is a value, not whether it is
    // nonzero.
    if (const std::optional<int> brushType = brushOfKey(event))
        selectBrush(*brushType);
}

} // namespace annotations
