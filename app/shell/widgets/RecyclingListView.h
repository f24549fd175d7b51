#pragma once
// A vertical list of equal-height rows that keeps row widgets only for the
// rows in view and half a screen above and below, reusing them as the list
// scrolls: a list of thousands of rows holds a few dozen widgets. The owner
// makes a row widget (`setRowMaker`) and binds one to a row index
// (`setRowBinder`); binding happens when a widget comes into the kept range
// and on reloadData. Main thread.

#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <map>
#include <vector>

class RecyclingListView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using RowMaker = std::function<QWidget *(QWidget *parent)>;
    using RowBinder = std::function<void(QWidget *row, int index)>;

    explicit RecyclingListView(QWidget *parent = nullptr);

    void setRowMaker(RowMaker maker) { m_maker = std::move(maker); }
    void setRowBinder(RowBinder binder) { m_binder = std::move(binder); }

    int rowCount() const { return m_rowCount; }
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    // Takes the new count and binds every kept row again.
    void reloadData(int rowCount);

    // The widget showing row `index`, or null when the row is not kept.
    QWidget *rowWidget(int index) const;
    // The row a kept widget shows, or -1.
    int indexOfRow(const QWidget *row) const;
    // The kept widgets by row.
    const std::map<int, QWidget *> &keptRows() const { return m_kept; }
    // Every row widget made so far (kept or waiting for reuse).
    int madeRowCount() const { return int(m_kept.size() + m_spare.size()); }
    // Rows whose band meets the viewport.
    std::pair<int, int> visibleRange() const;
    void scrollToRow(int index);

signals:
    // After rows were laid out, bound or moved (scrolling, resizing,
    // reloading).
    void rowsLaidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutRows(bool rebindAll);
    void updateScrollBar();

    RowMaker m_maker;
    RowBinder m_binder;
    int m_rowCount = 0;
    int m_rowHeight = 80;
    std::map<int, QWidget *> m_kept;
    std::vector<QWidget *> m_spare;
};
