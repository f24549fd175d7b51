/*
 * Builds one menu row from five child widgets and keeps its look in step with a stored
 * configuration. setConfig stores the configuration, fills and places the parts, then hands over
 * to setIsSelected, which decides colours, pixmaps and the parts shown only while selected. A
 * click runs through mouseReleaseEvent to clickAction, which updates the row first and then tells
 * the menu; the menu calls back into its rows to clear or select them. The background is painted
 * by the row itself, under its children.
 */
#include "app/shell/widgets/ToolMenuCell.h"

#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/ToolMenuView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace {

const QColor kDefaultHighlightBackground(34, 255, 166); // #22FFA6
const QColor kLineColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
constexpr int kIconSize = 14;
constexpr int kSideMargin = 8;

// An invalid colour, such as a default-constructed QColor, means that the configuration sets none.
QColor orDefault(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

QPixmap pixmapOf(const QImage &image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

ToolMenuCell::ToolMenuCell(QWidget *parent)
    : QWidget(parent), m_leftIcon(new QLabel(this)), m_titleLabel(new QLabel(this)),
      m_rightLabel(new QLabel(this)), m_rightIcon(new QLabel(this)), m_lineView(new QWidget(this))
{
    setAttribute(Qt::WA_Hover);
    m_titleLabel->setFont(shell::pixelFont(13));
    m_rightLabel->setFont(shell::pixelFont(12));
    m_rightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_leftIcon->setAlignment(Qt::AlignCenter);
    m_rightIcon->setAlignment(Qt::AlignCenter);
    // The children let mouse events through, so a press on the text or an icon still reaches the
    // row.
    for (QLabel *label : {m_leftIcon, m_titleLabel, m_rightLabel, m_rightIcon})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A plain QWidget paints no background of its own; with auto fill it paints the palette's
    // Window colour, which makes the line.
    m_lineView->setAutoFillBackground(true);
    QPalette linePalette = m_lineView->palette();
    linePalette.setColor(QPalette::Window, kLineColor);
    m_lineView->setPalette(linePalette);
    setTextColor(m_titleLabel, Qt::white);
    setTextColor(m_rightLabel, Qt::white);
    m_lineView->hide();
    layoutParts();
}

void ToolMenuCell::setTextColor(QLabel *label, const QColor &color)
{
    // A style sheet, so the colour holds whatever palette the menu's
    // window hands down.
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                             .arg(color.name(QColor::HexArgb)));
}

// The configuration is stored first because layoutParts and setIsSelected read it. setIsSelected
// comes last, as it overrides the visibility, pixmaps and colours set before it.
void ToolMenuCell::setConfig(const MenuCellConfig &config)
{
    m_config = config;
    m_leftIcon->setVisible(!config.leftImage.isNull() && !config.isShowOnlyElectLeft);
    m_rightIcon->setVisible(!config.rightImage.isNull() && !config.isShowOnlyElectRight);
    m_rightLabel->setVisible(!config.rightText.isNull() && !config.isShowOnlyElectRight);
    m_lineView->setVisible(config.isShowUnderline);

    m_leftIcon->setPixmap(pixmapOf(config.leftImage));
    // The title serves as the translation key. The label gets the translated text, while m_config
    // keeps the raw title that the menu passes to its delegate.
    if (!config.title.isNull()) m_titleLabel->setText(QCoreApplication::translate("ToolMenuCell", config.title.toUtf8().constData()));
    if (config.textFont) m_titleLabel->setFont(*config.textFont);
    m_rightIcon->setPixmap(pixmapOf(config.rightImage));
    if (!config.rightText.isEmpty()) m_rightLabel->setText(config.rightText);
    layoutParts();
    setIsSelected(config.isSelected);
}

// Text colour and icons follow isHighlight, but the highlighted background needs both isHighlight
// and the selection. A selected row without isHighlight therefore shows its selected-only parts on
// the normal background.
void ToolMenuCell::setIsSelected(bool selected)
{
    m_config.isSelected = selected;
    m_isSelected = selected;
    if (m_config.isShowOnlyElectLeft) m_leftIcon->setVisible(selected && !m_config.leftImage.isNull());
    if (m_config.isShowOnlyElectRight) {
        if (!m_config.rightText.isNull()) m_rightLabel->setVisible(selected);
        if (!m_config.rightImage.isNull()) m_rightIcon->setVisible(selected);
    }
    if (m_config.isHighlight) {
        const QColor text = orDefault(m_config.titleHighlightColor, Qt::black);
        setTextColor(m_titleLabel, text);
        setTextColor(m_rightLabel, text);
        if (!m_config.leftHighlightImage.isNull()) m_leftIcon->setPixmap(pixmapOf(m_config.leftHighlightImage));
        if (!m_config.rightHighlightImage.isNull())
            m_rightIcon->setPixmap(pixmapOf(m_config.rightHighlightImage));
    } else {
        const QColor text = orDefault(m_config.titleColor, Qt::white);
        setTextColor(m_titleLabel, text);
        setTextColor(m_rightLabel, text);
        m_leftIcon->setPixmap(pixmapOf(m_config.leftImage));
        m_rightIcon->setPixmap(pixmapOf(m_config.rightImage));
    }
    changeBackgroundColorIsHighlight(selected && m_config.isHighlight);
}

// The menu also calls this for its rows as the mouse moves, so it changes the look without
// touching m_isSelected or the configuration.
void ToolMenuCell::changeBackgroundColorIsHighlight(bool highlight)
{
    if (highlight) {
        m_background = orDefault(m_config.backgroundHighlightColor, kDefaultHighlightBackground);
    } else {
        m_background = orDefault(m_config.backgroundColor, Qt::transparent);
        setTextColor(m_titleLabel, orDefault(m_config.titleColor, Qt::white));
    }
    update();
}

void ToolMenuCell::clearHighlight()
{
    m_config.isHighlight = false;
    // The selection is kept: a selected row loses its highlight but still shows its selected-only
    // parts.
    setIsSelected(m_isSelected);
}

void ToolMenuCell::clickAction()
{
    // With isSupportMultiple a click toggles the row; otherwise it selects, even when the row is
    // selected already.
    const bool selected = m_config.isSupportMultiple ? !m_isSelected : true;
    m_config.isHighlight = selected;
    setIsSelected(selected);
    // Told last, because the menu reads this row's configuration and may close itself or change
    // the selection of its rows.
    if (m_delegate) m_delegate->selectCellIndex(m_index, selected, this);
}

void ToolMenuCell::paintEvent(QPaintEvent *)
{
    // With a transparent background nothing is painted, and the menu's own rounded background
    // shows through.
    if (m_background.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void ToolMenuCell::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

void ToolMenuCell::mousePressEvent(QMouseEvent *event)
{
    // Taking the press makes the release (the click) come back to this row.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void ToolMenuCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before letting go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    clickAction();
}

// Works from the right edge inwards, so the title gets what the other parts leave. In a 200 px row
// with both icons and a right text 30 px wide, the right icon starts at 178, the text takes 32 px
// from 142 to 174, and the title runs from 30 to 138. Without a left icon the title starts at 20.
void ToolMenuCell::layoutParts()
{
    const int w = width();
    const int h = height();
    const int rowTop = 0; // an underlined row keeps its parts at the top, the line below
    const int iconTop = rowTop + (kRowHeight - kIconSize) / 2;
    m_leftIcon->setGeometry(kSideMargin, iconTop, kIconSize, kIconSize);
    m_rightIcon->setGeometry(w - kSideMargin - kIconSize, iconTop, kIconSize, kIconSize);
    const int rightTextRight = m_config.rightImage.isNull() ? w - kSideMargin : w - kSideMargin - kIconSize - 4;
    const int rightTextWidth = m_config.rightText.isEmpty()
        ? 0
        : m_rightLabel->fontMetrics().horizontalAdvance(m_config.rightText) + 2;
    m_rightLabel->setGeometry(rightTextRight - rightTextWidth, rowTop, rightTextWidth, kRowHeight);
    const int titleLeft = kTitleLeft + (m_config.leftImage.isNull() ? kNoIconShift : 0);
    const int titleRight = rightTextWidth > 0 ? rightTextRight - rightTextWidth - 4 : rightTextRight;
    // A row too narrow for its right-hand parts gives the title zero width, not a negative one.
    m_titleLabel->setGeometry(titleLeft, rowTop, qMax(0, titleRight - titleLeft), kRowHeight);
    // The line takes the bottom pixel: y = 27 in a 28 px row, clear of the parts, which end at 23.
    m_lineView->setGeometry(0, h - 1, w, 1);
}
