/*
 * Places sticker widgets in a grid inside a scroll area. It does not follow its own resizing, so
 * the owner calls layOut again after each width change.
 */
#include "app/library/stickers/StampGrid.h"

#include <QtWidgets/QGridLayout>

#include <algorithm>

StampGrid::StampGrid(int spacing, QWidget *parent) : QScrollArea(parent), m_spacing(spacing)
{
    setObjectName(QStringLiteral("collectionView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *layout = new QGridLayout(m_content);
    layout->setContentsMargins(spacing, spacing, spacing, spacing);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_content);
}

void StampGrid::layOut(const std::vector<QWidget *> &items, int itemWidth)
{
    auto *layout = static_cast<QGridLayout *>(m_content->layout());
    // At width 400 with spacing 10 and items of 80, 390 / 90 gives 4 columns. The minimum of 1
    // keeps the divisions below valid in a narrow grid.
    const int columns = std::max(1, (width() - m_spacing) / (itemWidth + m_spacing));
    // Old cells are cleared first, as the column count may have changed.
    for (QWidget *item : items) layout->removeWidget(item);
    for (size_t i = 0; i < items.size(); ++i) layout->addWidget(items[i], int(i) / columns, int(i) % columns);
}
