/*
 * Builds a bold white title above a smaller, wrapping grey line, both centred. All of it is set up
 * in the constructor, and the owner then only shows or hides the widget as a whole.
 */
#include "app/library/media/SourceLibraryNoView.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

SourceLibraryNoView::SourceLibraryNoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceLibraryNoView"));
    setAccessibleName(tr("Get Started Now!"));
    m_titleLabel = new QLabel(tr("Get Started Now!"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont title = shell::pixelFont(16);
    title.setBold(true);
    m_titleLabel->setFont(title);
    m_desLabel = new QLabel(tr("Import elements from local files to start editing."), this);
    m_desLabel->setObjectName(QStringLiteral("desLabel"));
    m_desLabel->setFont(shell::pixelFont(12));
    m_desLabel->setWordWrap(true);
    for (QLabel *label : {m_titleLabel, m_desLabel}) {
        label->setAlignment(Qt::AlignCenter);
        // Works on a copy of the label's palette and changes just the text colour, so the other
        // roles stay as they were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == m_titleLabel ? QColor(Qt::white) : QColor(170, 170, 170));
        label->setPalette(palette);
    }
    auto *column = new QVBoxLayout(this);
    // The stretches above and below share the spare height equally, which keeps the two labels in
    // the vertical middle at any size.
    column->addStretch();
    column->addWidget(m_titleLabel);
    column->addWidget(m_desLabel);
    column->addStretch();
}
