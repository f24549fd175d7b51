/*
 * Lays out and paints the tour's callout. Setting the step fills the labels, measures the wrapped
 * description, stacks the labels by that height and moves the whole widget beside the highlighted
 * area. The panel and its pointer are painted by the callout itself, from the content widget's
 * geometry and the step number. The highlighted area must be set before the step, because storing
 * the area alone does not lay anything out again.
 */
#include "app/shell/tour/GuidePopView.h"

#include "app/shell/tour/TourSteps.h"
#include "app/shell/widgets/PixelFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

#include <climits>
#include <cmath>

const QColor GuidePopView::kPanelColor(238, 238, 238);

namespace {

// The panel leaves a 10-point margin on the pointer's sides.
constexpr int kPointerDepth = 10;
constexpr int kPanelRadius = 5;
constexpr int kTextLeft = 20;
// Comes to 320 - 20 - 40 = 260, the width at which the description is both measured and shown.
constexpr int kTextWidth = GuidePopView::kWidth - 2 * kPointerDepth - 2 * kTextLeft;
constexpr int kTitleTop = 18;
constexpr int kTitleHeight = 22;
constexpr int kDescriptionTop = 50;
constexpr int kHintGap = 14;
constexpr int kSmallHeight = 18;
// The callout's tops of steps 0 and 1, from the top of the window's content.
constexpr int kStepZeroTop = 101;
constexpr int kStepOneTop = 130;
constexpr int kStepZeroOverlap = 40;
constexpr int kStepOneOverlap = 20;
constexpr int kStepTwoInset = 105;

QLabel *makeLabel(QWidget *parent, const QString &name, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

GuidePopView::GuidePopView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GuidePopView"));
    // Only the rounded panel and the pointer are painted, so the margins and corners around them
    // keep showing what lies beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // Presses on the panel or its labels fall to the callout, which does not handle them, so they
    // pass on to its parent.
    m_contentView->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont titleFont = shell::pixelFont(16);
    titleFont.setBold(true);
    m_titleLabel = makeLabel(m_contentView, QStringLiteral("titleLabel"), titleFont, QColor(34, 34, 34));
    m_desLabel = makeLabel(m_contentView, QStringLiteral("desLabel"), shell::pixelFont(13), QColor(68, 68, 68));
    m_desLabel->setWordWrap(true);
    m_desLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_alertLabel = makeLabel(m_contentView, QStringLiteral("alertLabel"), shell::pixelFont(12), QColor(0, 170, 120));
    m_numLabel = makeLabel(m_contentView, QStringLiteral("numLabel"), shell::pixelFont(12), QColor(120, 120, 120));
    m_numLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(kWidth, kFixedHeight);
}

// A step outside 0 to 2 is still recorded, but the texts stay as they were, the callout keeps its
// position and no pointer is drawn.
void GuidePopView::setGuideType(int step)
{
    m_guideType = step;
    if (step >= 0 && step <= 2) {
        const shell::TourStepTexts texts = shell::tourStepTexts(step);
        m_titleLabel->setText(texts.title);
        m_desLabel->setText(texts.description);
        m_alertLabel->setText(texts.hint);
        m_numLabel->setText(texts.counter);
        setAccessibleName(texts.title);
        setAccessibleDescription(texts.description);
    }
    layoutCallout();
}

void GuidePopView::layoutCallout()
{
    // Measured with the label's own font and width so that the wrapping matches. The height is
    // rounded up to keep the last line whole: 33.2 becomes 34, giving a callout 34 + 131 = 165
    // high.
    const QFontMetricsF metrics(m_desLabel->font());
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, kTextWidth, INT_MAX), Qt::TextWordWrap, m_desLabel->text());
    const int descriptionHeight = int(std::ceil(needed.height()));
    const int height = descriptionHeight + kFixedHeight;

    m_contentView->setGeometry(kPointerDepth, 0, kWidth - 2 * kPointerDepth, height - kPointerDepth);
    m_titleLabel->setGeometry(kTextLeft, kTitleTop, kTextWidth, kTitleHeight);
    m_desLabel->setGeometry(kTextLeft, kDescriptionTop, kTextWidth, descriptionHeight);
    // For a description of height d the hint starts at d + 64 and the counter ends at d + 105. The
    // panel ends at d + 121, which leaves 16 below the counter, and the last 10 of the 131 belong
    // to the pointer's margin.
    const int hintTop = kDescriptionTop + descriptionHeight + kHintGap;
    m_alertLabel->setGeometry(kTextLeft, hintTop, kTextWidth, kSmallHeight);
    m_numLabel->setGeometry(kTextLeft, hintTop + kSmallHeight + 5, kTextWidth, kSmallHeight);

    // Steps 0 and 1 hang from the top of the window's content, whatever
    // lies above this callout's parent.
    const int parentTop = parentWidget() ? parentWidget()->mapTo(window(), QPoint()).y() : 0;
    const QRect area = m_subViewRect;
    QPoint origin;
    // Step 0 overlaps the area's right edge by 40 and step 1 its left edge by 20. For an area at x
    // 100 and 50 wide, step 0 starts at x = 110 and step 1 at x = -200. In step 2 the callout's
    // bottom meets the area's top.
    switch (m_guideType) {
    case 0: origin = QPoint(area.x() + area.width() - kStepZeroOverlap, kStepZeroTop - parentTop); break;
    case 1: origin = QPoint(area.x() - kWidth + kStepOneOverlap, kStepOneTop - parentTop); break;
    case 2: origin = QPoint(area.x() + kStepTwoInset, area.y() - height); break;
    default: origin = pos(); break;
    }
    setGeometry(QRect(origin, QSize(kWidth, height)));
    // The pointer's side depends on the step, and setting an unchanged geometry would not repaint
    // it.
    update();
}

QPolygonF GuidePopView::pointer(int step, QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    switch (step) {
    case 0: return QPolygonF({QPointF(0, 40), QPointF(10, 30), QPointF(10, 50)});
    case 1: return QPolygonF({QPointF(w - 10, 30), QPointF(w, 40), QPointF(w - 10, 50)});
    case 2: return QPolygonF({QPointF(40, h), QPointF(30, h - 10), QPointF(50, h - 10)});
    // An empty polygon draws nothing, which covers the initial step of -1.
    default: return {};
    }
}

void GuidePopView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPanelColor);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(m_contentView->geometry()), kPanelRadius, kPanelRadius);
    painter.drawPath(panel);
    painter.drawPolygon(pointer(m_guideType, size()));
}
