/*
 * Builds a panel backdrop from three child widgets: colours and font are set once in the
 * constructor, and resizeEvent places the children by hand, without a layout. The title text lives
 * in the label alone, so title() and setTitle() need no copy of it.
 */
#include "app/shell/widgets/PanelBGView.h"

#include "app/shell/widgets/PixelFont.h"
#include "platform/foundation/ColorText.h"

#include <QtWidgets/QLabel>

namespace {

void fill(QWidget *view, const QColor &color)
{
    // A plain child widget paints no background unless auto-fill is on, so the palette colour
    // alone would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
}

} // namespace

PanelBGView::PanelBGView(QWidget *parent)
    : QWidget(parent), m_contentView(new QWidget(this)), m_titleLabel(new QLabel(this)), m_lineView(new QWidget(this))
{
    fill(m_contentView, platform::colorWithHexString(QStringLiteral("#1F1F1F")));
    fill(m_lineView, QColor(Qt::lightGray));
    m_titleLabel->setFont(shell::pixelFont(13));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(palette);
    // The content view covers the whole panel; higher in the stack it would hide the title and the
    // line.
    m_contentView->lower();
}

QString PanelBGView::title() const
{
    return m_titleLabel->text();
}

void PanelBGView::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

void PanelBGView::resizeEvent(QResizeEvent *)
{
    m_contentView->setGeometry(rect());
    m_titleLabel->setGeometry(0, 0, width(), kTitleHeight);
    m_lineView->setGeometry(0, kTitleHeight, width(), 1);
}
