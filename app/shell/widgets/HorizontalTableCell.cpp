/*
 * Swaps a cell's content view, deleting the old one; setting the same view again changes nothing.
 */
#include "app/shell/widgets/HorizontalTableCell.h"

HorizontalTableCell::HorizontalTableCell(QWidget *parent) : QWidget(parent) {}

void HorizontalTableCell::setView(QWidget *view)
{
    if (view == m_view) return;
    delete m_view.data();
    m_view = view;
    if (view) {
        view->setParent(this);
        view->move(0, 0);
        view->show();
    }
}
