/*
 * Builds and paints a clickable prompt bar whose text can carry one red run. The label and arrow
 * let the mouse through, so presses and releases reach the bar itself, and its release handler
 * runs the click block. setText composes the label's rich text from plain strings.
 */
#include "app/member/window/VerifiedPromptView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace {

// The arrow at the bar's right end.
class ArrowView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double h = height(), w = width();
        // In a 24 by 24 view the shaft runs from (4, 12) to (20, 12), and the head strokes start
        // at (14, 6) and (14, 18).
        painter.drawLine(QPointF(4, h / 2), QPointF(w - 4, h / 2));
        painter.drawLine(QPointF(w - 10, h / 2 - 6), QPointF(w - 4, h / 2));
        painter.drawLine(QPointF(w - 10, h / 2 + 6), QPointF(w - 4, h / 2));
    }
};

} // namespace

VerifiedPromptView::VerifiedPromptView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("verifiedPromptView"));
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("promptLabel"));
    m_label->setGeometry(16, 0, kSize.width() - 60, kSize.height());
    m_label->setTextFormat(Qt::RichText);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow = new ArrowView(this);
    m_arrow->setObjectName(QStringLiteral("arrowRightView"));
    m_arrow->setGeometry(kSize.width() - 40, 13, 24, 24);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrow starts hidden and nothing here shows it; the owner does so through
    // arrowRightView().
    m_arrow->hide();
}

void VerifiedPromptView::setText(const QString &text, const QColor &colour, const QString &red)
{
    // The label reads rich text, so markup characters in the text must be escaped to show
    // literally. The red part is escaped the same way, or a run holding "&" would not be found in
    // the escaped text.
    QString html = text.toHtmlEscaped();
    if (!red.isEmpty()) {
        const QString escaped = red.toHtmlEscaped();
        const qsizetype at = html.indexOf(escaped);
        if (at >= 0) html.replace(at, escaped.size(), QStringLiteral("<span style=\"color:#ff0000\">%1</span>").arg(escaped));
    }
    m_label->setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), html));
    setAccessibleName(text);
}

void VerifiedPromptView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-wide border on pixel middles and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(shape);
}

void VerifiedPromptView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
}

void VerifiedPromptView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release outside the bar cancels the click, and an unset block is skipped because calling
    // an empty std::function throws.
    if (rect().contains(event->position().toPoint()) && m_click) m_click();
}
