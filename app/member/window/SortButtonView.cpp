/*
 * Draws the sort button and runs its menu from press to pick. A press builds a fresh menu around
 * the shared index and pops it up, and the chosen entry comes back through its triggered signal to
 * sortAction. That updates the index and the model's sort key before it calls the owner's block,
 * so the block already sees the new order.
 */
#include "app/member/window/SortButtonView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/InterfaceImage.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

namespace {

// Shared by every SortButtonView. Setting it through setSelectedSortIndex neither touches the
// model's key nor runs a block.
int g_selectedSortIndex = 0;
constexpr int kMenuGap = 4;

} // namespace

SortButtonView::SortButtonView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Sort"));
    setFixedSize(kSize);
    setAccessibleName(tr("Sort"));
    setToolTip(tr("Sort"));
}

int SortButtonView::selectedSortIndex()
{
    return g_selectedSortIndex;
}

void SortButtonView::setSelectedSortIndex(int index)
{
    g_selectedSortIndex = index;
}

QMenu *SortButtonView::makeMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    // Each press makes a new menu, so a closed one must delete itself or they would pile up under
    // the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QIcon check(QPixmap::fromImage(shell::InterfaceImage::named(QStringLiteral("ic_check_dark"))));
    const QString titles[] = {tr("Project Name"), tr("Modified Date")};
    for (int tag = 0; tag < 2; ++tag) {
        QAction *entry = menu->addAction(titles[tag]);
        entry->setData(tag);
        entry->setObjectName(QStringLiteral("sort%1").arg(tag));
        if (tag == g_selectedSortIndex) entry->setIcon(check);
        entry->setCheckable(true);
        entry->setChecked(tag == g_selectedSortIndex);
        connect(entry, &QAction::triggered, this, [this, tag] { sortAction(tag); });
    }
    return menu;
}

void SortButtonView::sortAction(int tag)
{
    g_selectedSortIndex = tag;
    GeneralModel::shared().setCloudListSortType(tag != 0 ? QStringLiteral("modifiedDate") : QStringLiteral("name"));
    if (m_sortBlock) m_sortBlock();
}

QPoint SortButtonView::menuPosition(int menuWidth) const
{
    // For the 40 by 25 button and a menu 120 wide, x is 20 - 60 = -40 and y is 25 + 4 = 29, before
    // mapping to the screen.
    return mapToGlobal(QPoint(width() / 2 - menuWidth / 2, height() + kMenuGap));
}

void SortButtonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(rect(), shell::InterfaceImage::named(QStringLiteral("btn_oc_sorting01")));
}

void SortButtonView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    QMenu *menu = makeMenu();
    menu->popup(menuPosition(menu->sizeHint().width()));
}
