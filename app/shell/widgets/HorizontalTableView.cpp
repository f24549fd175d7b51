/*
 * Builds the list by asking the data source for a count, then for each item's width, view and
 * data, and lays the cells edge to edge on one row widget inside a scroll area. reloadData keeps
 * m_cells and m_widths the same length, which layoutCells relies on when it reads both by index.
 * Layout runs after each reload and again on resize, without asking the data source anything.
 */
#include "app/shell/widgets/HorizontalTableView.h"

#include "app/shell/widgets/HorizontalTableCell.h"
#include "app/shell/widgets/HorizontalTableViewDataSource.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

const QString HorizontalTableView::kCellIdentifier = QStringLiteral("horizontalcell");

namespace {

// A scroll area for the list: sideways only, and no wheel scrolling while
// scrolling is off.
class ListScrollArea : public QScrollArea {
public:
    explicit ListScrollArea(QWidget *parent) : QScrollArea(parent) {}
    bool wheelEnabled = true;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (wheelEnabled) QScrollArea::wheelEvent(event);
        else event->ignore();
    }
};

} // namespace

HorizontalTableView::HorizontalTableView(QWidget *parent)
    : QWidget(parent), m_scrollView(new ListScrollArea(this)), m_row(new QWidget)
{
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With resizing on, the scroll area would size the row itself and override the width
    // layoutCells works out.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setWidget(m_row);
}

void HorizontalTableView::setDataSource(HorizontalTableViewDataSource *dataSource)
{
    // Only the pointer is kept, so the data source must stay alive while it is set here. Null
    // empties the list.
    m_dataSource = dataSource;
    reloadData();
}

void HorizontalTableView::setScrollEnable(bool enable)
{
    m_scrollEnable = enable;
    // The cast holds because the constructor makes m_scrollView a ListScrollArea and nothing
    // replaces it.
    static_cast<ListScrollArea *>(m_scrollView)->wheelEnabled = enable;
    m_scrollView->setHorizontalScrollBarPolicy(enable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void HorizontalTableView::reloadData()
{
    const qint64 count = m_dataSource ? qMax<qint64>(0, m_dataSource->numberOfColumnsInTableView(this)) : 0;
    // Surplus cells go from the end, so the remaining ones keep their index and their content
    // views.
    while (qint64(m_cells.size()) > count) {
        delete m_cells.back();
        m_cells.pop_back();
    }
    m_widths.assign(size_t(count), 0);
    for (qint64 index = 0; index < count; ++index) {
        if (qint64(m_cells.size()) <= index) {
            auto *cell = new HorizontalTableCell(m_row);
            cell->setObjectName(kCellIdentifier);
            m_cells.push_back(cell);
        }
        HorizontalTableCell *cell = m_cells[size_t(index)];
        const double wanted = m_dataSource->widthOfColumnAtIndex(index, this);
        // Rounds to whole pixels: 79.6 gives 80, while -5, NaN or infinity gives 0.
        m_widths[size_t(index)] = std::isfinite(wanted) ? qMax(0, int(std::lround(wanted))) : 0;
        QString identifier;
        QWidget *made = m_dataSource->viewWithIdentifier(&identifier, index, this);
        if (made) {
            // An empty identifier matches nothing, so such a view replaces the old one on every
            // reload.
            if (!identifier.isEmpty() && cell->view() && cell->identifier() == identifier) {
                cell->view()->setGeometry(made->geometry());
                delete made;
            } else {
                cell->setView(made);
                cell->setIdentifier(identifier);
            }
        }
        // Runs for kept views as well as new ones, since a kept view still shows the data of the
        // previous load.
        if (cell->view()) m_dataSource->setDataWithView(cell->view(), index, this);
    }
    layoutCells();
}

void HorizontalTableView::layoutCells()
{
    m_scrollView->setGeometry(rect());
    const int rowHeight = m_scrollView->viewport()->height();
    // Widths of 50, 0 and 30 put the cells at x 0, 50 and 50 and make the row 80 wide.
    int x = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setGeometry(x, 0, m_widths[i], rowHeight);
        m_cells[i]->show();
        x += m_widths[i];
    }
    m_row->resize(x, rowHeight);
}

std::vector<HorizontalTableCell *> HorizontalTableView::visibleCells() const
{
    const int left = m_scrollView->horizontalScrollBar()->value();
    const QRect visible(left, 0, m_scrollView->viewport()->width(), m_row->height());
    std::vector<HorizontalTableCell *> cells;
    for (HorizontalTableCell *cell : m_cells) {
        // A partly visible cell counts. With the bar at 100 and a viewport 200 wide, a cell from
        // 90 to 110 is included and one starting at 300 is not.
        if (cell->width() > 0 && visible.intersects(cell->geometry())) cells.push_back(cell);
    }
    return cells;
}

void HorizontalTableView::resizeEvent(QResizeEvent *)
{
    layoutCells();
}
