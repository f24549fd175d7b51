#pragma once
// A list whose items run sideways, each item as wide as its data source
// says and as high as the list. Reloading keeps every cell, and a cell
// whose content view is of the kind (identifier) the data source names
// keeps that view (given the new view's size) instead of taking the new
// one. Main thread.

#include <QtWidgets/QWidget>

#include <vector>

class HorizontalTableCell;
class HorizontalTableViewDataSource;
class QScrollArea;

class HorizontalTableView : public QWidget {
public:
    static const QString kCellIdentifier; // "horizontalcell"

    explicit HorizontalTableView(QWidget *parent = nullptr);

    HorizontalTableViewDataSource *dataSource() const { return m_dataSource; }
    // Stores the data source and reloads.
    void setDataSource(HorizontalTableViewDataSource *dataSource);
    void reloadData();
    bool scrollEnable() const { return m_scrollEnable; }
    // Whether the wheel and the scroll bar move the list.
    void setScrollEnable(bool enable);
    // The cells in the visible part, in item order.
    std::vector<HorizontalTableCell *> visibleCells() const;
    std::vector<HorizontalTableCell *> allCells() const { return m_cells; }
    QScrollArea *scrollView() const { return m_scrollView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCells();

    HorizontalTableViewDataSource *m_dataSource = nullptr;
    bool m_scrollEnable = true;
    QScrollArea *m_scrollView;
    QWidget *m_row;
    std::vector<HorizontalTableCell *> m_cells;
    std::vector<int> m_widths;
};
