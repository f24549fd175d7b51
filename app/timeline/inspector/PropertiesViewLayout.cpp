// The inspector's views, built in code: the titled background, the project
// summary, and in a scroll area the sections of each kind of source with
// their rows, fields, toggles and sliders.

#include "app/timeline/inspector/PropertiesView.h"

#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/TextFieldFormatter.h"
#include "app/timeline/inspector/WaveFormView.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Builds the inspector's widgets and fits them to the space at hand. buildViews creates the
// summary and a scrolled document with a main and an audio panel, while small helpers make the
// labels, toggles, sliders and value rows and connect the controls to the handlers of
// PropertiesView. Property rows are named after their identifier, which the key code later uses to
// find their keys. layoutDocument and placeRows work on finished widgets, so the building has to
// come first.
constexpr int kRowHeight = 55;
constexpr int kAnchorRowHeight = 70;
constexpr int kLineHeight = 30;
constexpr int kFieldWidth = 52;
constexpr int kFieldHeight = 22;
constexpr int kFirstFieldX = 120;
constexpr int kSecondFieldX = 178;
// The second field ends at 178 + 52 = 230. The key buttons start 8 further on and end at 292,
// inside the row width of 300.
constexpr int kKeyButtonsX = 238;
constexpr int kValueLimit = 2000;
constexpr int kFilterLineWidth = 300;
constexpr int kMuteLineWidth = 123;
// The last title in this panel starts at 214 and is 22 high, so it ends at 236, just inside.
constexpr int kMorePanelHeight = 240;

const QColor kPanelText(220, 220, 220);

// A child widget does not paint its palette's window colour unless autoFillBackground is on.
void colour(QWidget *view, const QColor &background)
{
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, background);
    view->setPalette(palette);
}

QWidget *section(const QString &name, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(name);
    return view;
}

} // namespace

QLabel *PropertiesView::titleLabel(const QString &text, QWidget *parent, QRect frame)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(frame);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kPanelText);
    label->setPalette(palette);
    return label;
}

StatusButton *PropertiesView::toggle(const QString &name, QWidget *parent, QPoint at)
{
    auto *button = new StatusButton(parent);
    button->setObjectName(name);
    button->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_off")));
    button->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_checkbox_on")));
    button->setIsSelected(false);
    button->setGeometry(at.x(), at.y(), 20, 20);
    connect(button, &StatusButton::clicked, this, [this, button] { selectButtonAction(button); });
    return button;
}

// A slider holds whole numbers, so scale says how many steps make one unit: -1800 to 1800 with
// scale 10 stands for -180.0 to 180.0. The value label is created here too and handed back through
// label, which must not be null.
SliderBarCell *PropertiesView::slider(const QString &name, int minimum, int maximum, double scale, QLabel **label,
                                      QWidget *parent, int y)
{
    auto *bar = new SliderBarCell(parent);
    bar->setObjectName(name);
    bar->setAccessibleName(name);
    bar->setRange(minimum, maximum);
    bar->setGeometry(100, y, 90, 18);
    *label = titleLabel(QString(), parent, QRect(194, y - 2, 42, kFieldHeight));
    (*label)->setObjectName(name + QStringLiteral("Value"));
    // The range and both maps are set before the signals are connected, so they are in place when
    // changeValueAction is first called.
    m_valueLabels.insert(bar, *label);
    m_sliderScales.insert(bar, scale);
    connect(bar, &QSlider::valueChanged, this, [this, bar] { changeValueAction(bar); });
    // sliderReleased comes only when the user lets go, while valueChanged also fires when code
    // changes the value.
    connect(bar, &QSlider::sliderReleased, this, &PropertiesView::sliderReleased);
    return bar;
}

// The controls must be direct children of the row, because moveToKey and clickEvent read the
// property name from their parent. With x at 238 the arrows take 238 to 254 and 276 to 292, and
// the diamond 258 to 272.
void PropertiesView::addKeyButtons(QWidget *row, int x)
{
    auto keyButton = [this, row](const QString &tag, const QString &text, const QString &name, int at, bool next) {
        auto *button = new QPushButton(text, row);
        button->setObjectName(tag);
        button->setAccessibleName(name);
        button->setFlat(true);
        // A click on an arrow leaves the focus where it is, so it does not end the editing of a
        // field.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(at, 18, 16, kFieldHeight);
        connect(button, &QPushButton::clicked, this, [this, button, next] {
            if (next) nextKeyFrame(button);
            else previousKeyFrame(button);
        });
    };
    keyButton(kPreviousKeyTag, QStringLiteral("\u25C2"), tr("Previous Keyframe"), x, false);
    auto *diamond = new RhombusView(row);
    diamond->setGeometry(x + 20, 22, 14, 14);
    diamond->setDelegate(this);
    keyButton(kNextKeyTag, QStringLiteral("\u25B8"), tr("Next Keyframe"), x + 38, true);
}

// A null second makes a row with a single field. The row gets its size here, but its place only in
// placeRows.
QWidget *PropertiesView::valueRow(const QString &identifier, const QString &title, InputField **first,
                                  InputField **second, bool negative, QWidget *parent)
{
    QWidget *row = section(identifier, parent);
    row->resize(kFilterLineWidth, identifier == kAnchor ? kAnchorRowHeight : kRowHeight);
    titleLabel(title, row, QRect(15, 0, 100, 20));
    auto field = [&](const QString &tag, int x, const QString &name) {
        auto *input = new InputField(row);
        input->setObjectName(tag);
        input->setAccessibleName(name);
        input->setGeometry(x, 18, kFieldWidth, kFieldHeight);
        auto formatter = std::make_unique<TextFieldFormatter>();
        formatter->setIsOnlyNumber(true);
        formatter->setIsSupportNegative(negative);
        // Scale passes negative as false, so its fields stop at 0, while anchor, position and
        // rotation go down to -2000.
        formatter->setMinValue(negative ? -kValueLimit : 0);
        formatter->setMaxValue(kValueLimit);
        input->setFormatter(std::move(formatter));
        input->setFieldDelegate(this);
        return input;
    };
    *first = field(kFirstFieldTag, kFirstFieldX, second ? title + QStringLiteral(" X") : title);
    if (second) *second = field(kSecondFieldTag, kSecondFieldX, title + QStringLiteral(" Y"));
    addKeyButtons(row, kKeyButtonsX);
    return row;
}

void PropertiesView::buildViews()
{
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_bgView = new PanelBGView(m_contentView);
    QWidget *content = m_bgView->contentView();

    buildSummary(content);
    m_scrollView = new QScrollArea(content);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size it is given and does not follow the scroll area, so
    // layoutDocument has to set it.
    m_scrollView->setWidgetResizable(false);
    // No parent is needed, since setWidget takes ownership.
    m_documentView = new QWidget;
    m_documentView->setObjectName(QStringLiteral("documentView"));
    colour(m_documentView, QColor(31, 31, 31));
    m_scrollView->setWidget(m_documentView);

    m_mainPanel = section(QStringLiteral("mainPanel"), m_documentView);
    buildKeyFramePanel(m_mainPanel);
    buildFilterPanels(m_mainPanel);
    buildAudioPanel(m_documentView);
}

void PropertiesView::buildSummary(QWidget *parent)
{
    m_pjDescBgView = section(QStringLiteral("pjDescBgView"), parent);
    m_pjDescBgView->setGeometry(15, PanelBGView::kTitleHeight + 16, 270, 130);
    // The selector names the panel alone, so the labels inside do not get the border and rounded
    // corners.
    m_pjDescBgView->setStyleSheet(
        QStringLiteral("#pjDescBgView { background: #363636; border: 1px solid #4A4A4A; border-radius: 12px; }"));
    m_pjDescBgView->setAttribute(Qt::WA_StyledBackground);
    // The tag is both the object name and the line's position: 302 lands at 12 + 2 * 28 = 68.
    for (int tag = 300; tag <= 303; ++tag) {
        QLabel *line = titleLabel(QString(), m_pjDescBgView, QRect(15, 12 + (tag - 300) * 28, 210, 22));
        line->setObjectName(QString::number(tag));
    }
    m_pjBgColorView = section(QStringLiteral("pjBgColorView"), m_pjDescBgView);
    m_pjBgColorView->setGeometry(232, 12 + 3 * 28 + 1, 20, 20);
    m_pjBgColorView->setAttribute(Qt::WA_StyledBackground);
}

// Only the transform line is placed here. The rows are moved by placeRows, because scale and
// opacity depend on the panel's final height.
void PropertiesView::buildKeyFramePanel(QWidget *parent)
{
    m_keyFramePanel = section(QStringLiteral("keyFramePanel"), parent);
    m_transformLine = section(QStringLiteral("transformLine"), m_keyFramePanel);
    m_transformLine->setGeometry(0, 0, kFilterLineWidth, kLineHeight);
    m_openTransformBtn = toggle(QStringLiteral("openTransformBtn"), m_transformLine, {15, 5});
    m_openTransformBtn->setAccessibleName(tr("Transform"));
    titleLabel(tr("Transform"), m_transformLine, QRect(42, 4, 200, 22));

    QWidget *anchor = valueRow(kAnchor, tr("Anchor Point"), &m_anchorXField, &m_anchorYField, true, m_keyFramePanel);
    // valueRow has already added the key buttons, so the diamond can be found. It is kept because
    // selectedIndex lights it directly.
    m_anchorRhView = diamondOf(anchor);
    m_anchorView = new AnchorMarkView(anchor);
    m_anchorView->move(50, 20);
    m_anchorView->setDelegate(this);
    valueRow(kPosition, tr("Position"), &m_positionxField, &m_positionYField, true, m_keyFramePanel);
    valueRow(kRotation, tr("Rotation"), &m_rotationField, nullptr, true, m_keyFramePanel);
    valueRow(kScale, tr("Scale"), &m_scaleXField, &m_scaleYField, false, m_keyFramePanel);

    // Opacity has a slider instead of fields, so its row is put together by hand, but it needs the
    // property's name all the same for setCurrentTime to refresh it.
    QWidget *opacity = section(kOpacity, m_keyFramePanel);
    opacity->resize(kFilterLineWidth, kRowHeight);
    titleLabel(tr("Opacity"), opacity, QRect(15, 0, 100, 20));
    m_opacitySlider = slider(QStringLiteral("opacitySlider"), 0, 100, 1, &m_opacityValueLabel, opacity, 20);
    m_opacitySlider->setAccessibleName(tr("Opacity"));
    addKeyButtons(opacity, kKeyButtonsX);
}

void PropertiesView::buildFilterPanels(QWidget *parent)
{
    m_videoMetuPanel = section(QStringLiteral("videoMetuPanel"), parent);
    m_videoMetuPanel->resize(kMuteLineWidth, kLineHeight);
    m_videoMetuBtn = toggle(QStringLiteral("videoMetuBtn"), m_videoMetuPanel, {15, 5});
    m_videoMetuBtn->setAccessibleName(tr("Mute"));
    titleLabel(tr("Mute"), m_videoMetuPanel, QRect(42, 4, 80, 22));

    m_filterPanel = section(QStringLiteral("filterPanel"), parent);
    m_filterPanel->resize(kFilterLineWidth - kFilterBesideMute, kLineHeight);
    m_openFilterBtn = toggle(QStringLiteral("openFilterBtn"), m_filterPanel, {15, 5});
    m_openFilterBtn->setAccessibleName(tr("Filter"));
    titleLabel(tr("Filter"), m_filterPanel, QRect(42, 4, 120, 22));

    m_morePanel = section(QStringLiteral("morePanel"), parent);
    m_morePanel->resize(kFilterLineWidth, kMorePanelHeight);
    m_hueBtn = toggle(QStringLiteral("hueBtn"), m_morePanel, {15, 5});
    const QString hsl = QStringLiteral("%1/%2/%3").arg(tr("Hue"), tr("Saturation"), tr("Lightness"));
    m_hueBtn->setAccessibleName(hsl);
    titleLabel(hsl, m_morePanel, QRect(42, 4, 240, 22));
    // These value labels need no member of their own, as slider() keeps each one in m_valueLabels;
    // the next row overwrites this pointer.
    QLabel *unused = nullptr;
    // The bar sits 2 below its title and slider() lifts the value label by 2 again, so title and
    // value line up: for hue both are at 30 and the bar at 32.
    auto colourRow = [&](const QString &title, const QString &name, int minimum, int maximum, double scale, int y) {
        titleLabel(title, m_morePanel, QRect(15, y, 84, 22));
        SliderBarCell *bar = slider(name, minimum, maximum, scale, &unused, m_morePanel, y + 2);
        bar->setAccessibleName(title);
        return bar;
    };
    // Hue, saturation and lightness keep tenths; brightness and contrast
    // are whole numbers.
    m_hueSlider = colourRow(tr("Hue"), QStringLiteral("hueSlider"), -1800, 1800, 10, 30);
    m_saturationSlider = colourRow(tr("Saturation"), QStringLiteral("saturationSlider"), -1000, 1000, 10, 60);
    m_lightnessSlider = colourRow(tr("Lightness"), QStringLiteral("lightnessSlider"), -1000, 1000, 10, 90);
    m_brightnessBtn = toggle(QStringLiteral("brightnessBtn"), m_morePanel, {15, 125});
    m_brightnessBtn->setAccessibleName(tr("Enhance"));
    titleLabel(tr("Enhance"), m_morePanel, QRect(42, 124, 200, 22));
    m_brightnessSlider = colourRow(tr("Brightness"), QStringLiteral("brightnessSlider"), -100, 100, 1, 150);
    m_contrastSlider = colourRow(tr("Contrast"), QStringLiteral("contrastSlider"), -100, 100, 1, 180);
    m_cropBtn = toggle(QStringLiteral("cropBtn"), m_morePanel, {15, 215});
    m_cropBtn->setAccessibleName(tr("Crop"));
    titleLabel(tr("Crop"), m_morePanel, QRect(42, 214, 200, 22));
}

// Places are fixed from the top: the level row covers 85 to 140 and the wave form 145 to 255, so a
// panel lower than 255 cuts the wave form off.
void PropertiesView::buildAudioPanel(QWidget *parent)
{
    m_audioPanel = section(QStringLiteral("audioPanel"), parent);
    m_metuBtn = toggle(QStringLiteral("metuBtn"), m_audioPanel, {15, 25});
    m_metuBtn->setAccessibleName(tr("Mute"));
    m_muteTitleLab = titleLabel(tr("Mute"), m_audioPanel, QRect(42, 24, 200, 22));
    m_effectBtn = toggle(QStringLiteral("effectBtn"), m_audioPanel, {15, 55});
    m_effectBtn->setAccessibleName(tr("Sound Effects"));
    titleLabel(tr("Sound Effects"), m_audioPanel, QRect(42, 54, 200, 22));

    // The name links the diamond and arrows in this view to the level keys, though it lies outside
    // the key frame panel and placeRows does not move it.
    m_audioLevelView = section(kAudioLevel, m_audioPanel);
    m_audioLevelView->setGeometry(0, 85, kFilterLineWidth, kRowHeight);
    titleLabel(tr("Volume"), m_audioLevelView, QRect(15, 0, 100, 20));
    // The volume runs from silence to twice the recorded level, in
    // hundredths.
    m_audioLevelSlider = slider(QStringLiteral("audioLevelSlider"), 0, 200, 100, &m_audioLevelValue,
                                m_audioLevelView, 20);
    m_audioLevelSlider->setAccessibleName(tr("Volume"));
    addKeyButtons(m_audioLevelView, kKeyButtonsX);

    m_waveFormView = new WaveFormView(m_audioPanel);
    m_waveFormView->setGeometry(0, 145, kFilterLineWidth, 110);
}

// yUp is the distance between the bottom edges of view and parent. A view 55 high with yUp 0 in a
// parent 335 high gets its top at 335 - 55 = 280. Both heights must be final before the call; x is
// kept.
void PropertiesView::placeFromBottom(QWidget *view, double yUp, QWidget *parent) const
{
    const QRectF frame = platform::flippedRect(QRectF(QPointF(view->x(), yUp), QSizeF(view->size())), parent->height());
    view->move(view->x(), int(std::lround(frame.y())));
}

void PropertiesView::placeRows(int keyFramesHeight)
{
    // The resize comes first because placeFromBottom measures from the panel's height.
    m_keyFramePanel->resize(kFilterLineWidth, keyFramesHeight);
    // Anchor, position and rotation hang from the top; scale and opacity
    // stand on the bottom.
    int top = kLineHeight;
    // With heights of 70, 55 and 55 the tops are 30, 100 and 155, and rotation ends at 210.
    // Nothing checks for overlap, so keyFramesHeight must leave room below that for scale and
    // opacity.
    for (const QString &identifier : {kAnchor, kPosition, kRotation}) {
        QWidget *line = row(identifier);
        line->move(0, top);
        top += line->height();
    }
    placeFromBottom(row(kScale), kScaleRowY, m_keyFramePanel);
    placeFromBottom(row(kOpacity), 0, m_keyFramePanel);
}

void PropertiesView::layoutDocument()
{
    const int scrollHeight = m_scrollView->height();
    // From kTallDocument up the document follows the scroll area, less kScrollerAllowance; below
    // that its height is fixed and may need scrolling.
    const int height = scrollHeight >= kTallDocument ? scrollHeight - kScrollerAllowance : kShortDocument;
    // The width comes from the scroll area's own size: its viewport keeps a
    // stale size until the area has been shown once, and the inspector is
    // usually laid out while hidden behind the toolbox.
    const QSize room = m_scrollView->maximumViewportSize();
    // Width for the scroll bar is taken off only when the document is higher than the room, as no
    // vertical bar is needed otherwise.
    const int scroller = height > room.height() ? m_scrollView->verticalScrollBar()->sizeHint().width() : 0;
    // A scroll area narrower than its scroll bar would give a negative width, so the width stops
    // at 0.
    m_documentView->resize(std::max(0, room.width() - scroller), height);
    // Both panels fill the whole document and overlap. They get their size before
    // showSourceSections runs, which is skipped while no source is set.
    m_mainPanel->setGeometry(m_documentView->rect());
    m_audioPanel->setGeometry(m_documentView->rect());
    if (m_currentSource) showSourceSections();
}
