/*
 * Scrolls a long list by moving a small pool of row widgets about inside a viewport that itself
 * stays put. Scrolling, resizing, a new row height and a reload all end in layoutRows, which sets
 * the scroll range, retires rows outside the kept range to m_spare and fills the gaps from there
 * before making new ones. A row widget is in either m_kept or m_spare. Maker and binder should be
 * set before the first reloadData, since that call already uses them.
 */
#include "app/shell/widgets/RecyclingListView.h"

#include <QtWidgets/QScrollBar>

#include <algorithm>

RecyclingListView::RecyclingListView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
}

void RecyclingListView::setRowHeight(int height)
{
    // The height is a divisor in the range calculations, so zero must not get in.
    if (height == m_rowHeight || height <= 0) return;
    m_rowHeight = height;
    layoutRows(true);
}

void RecyclingListView::reloadData(int rowCount)
{
    m_rowCount = std::max(0, rowCount);
    layoutRows(true);
}

QWidget *RecyclingListView::rowWidget(int index) const
{
    const auto found = m_kept.find(index);
    return found == m_kept.end() ? nullptr : found->second;
}

int RecyclingListView::indexOfRow(const QWidget *row) const
{
    for (const auto &[index, widget] : m_kept)
        if (widget == row) return index;
    return -1;
}

std::pair<int, int> RecyclingListView::visibleRange() const
{
    // An empty range with last below first, so a loop from first to last does not run.
    if (m_rowCount == 0) return {0, -1};
    const int top = verticalScrollBar()->value();
    const int first = std::clamp(top / m_rowHeight, 0, m_rowCount - 1);
    // The -1 leaves out a row that starts exactly at the bottom edge: with 80-pixel rows, top 0
    // and height 160, 159 / 80 gives row 1, not 2.
    const int last = std::clamp((top + viewport()->height() - 1) / m_rowHeight, first, m_rowCount - 1);
    return {first, last};
}

void RecyclingListView::scrollToRow(int index)
{
    verticalScrollBar()->setValue(index * m_rowHeight);
}

void RecyclingListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutRows(false);
}

void RecyclingListView::scrollContentsBy(int, int)
{
    // The base class is not called: rows are placed relative to the scroll value, so scrolling the
    // viewport's children too would move them twice.
    layoutRows(false);
}

void RecyclingListView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int content = m_rowCount * m_rowHeight;
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

void RecyclingListView::layoutRows(bool rebindAll)
{
    {
        // Setting the range may move the value, which lays out again.
        const QSignalBlocker blocker(verticalScrollBar());
        updateScrollBar();
    }
    // Read after the range update, which may have lowered the value when the list shrank.
    const int top = verticalScrollBar()->value();
    const int margin = viewport()->height() / 2;
    int first = 0;
    int last = -1;
    if (m_rowCount > 0) {
        // With 80-pixel rows, top 800 and height 400, the margin is 200 and rows 7 to 17 are kept.
        first = std::clamp((top - margin) / m_rowHeight, 0, m_rowCount - 1);
        last = std::clamp((top + viewport()->height() + margin) / m_rowHeight, 0, m_rowCount - 1);
    }

    // Rows that left the kept range wait for reuse.
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        // With no rows last is -1, so every kept widget is retired here.
        if (it->first < first || it->first > last) {
            it->second->hide();
            m_spare.push_back(it->second);
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        QWidget *row = rowWidget(index);
        bool bind = rebindAll;
        if (!row) {
            if (!m_spare.empty()) {
                row = m_spare.back();
                m_spare.pop_back();
            } else if (m_maker) {
                row = m_maker(viewport());
            }
            if (!row) break;
            m_kept[index] = row;
            // A reused widget still carries its former row's content, so it is bound even when the
            // others are not.
            bind = true;
        }
        row->setGeometry(0, index * m_rowHeight - top, viewport()->width(), m_rowHeight);
        if (bind && m_binder) m_binder(row, index);
        row->show();
    }
    emit rowsLaidOut();
}
