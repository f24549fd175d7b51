#pragma once
// The header column's document: the row headers, and the drag that
// reorders them. The dragged header follows the pointer (dimmed others at
// 0.7), the other headers make room as its centre crosses their mid lines,
// and near the column's visible top or bottom a 0.3 s timer scrolls it by a
// quarter row per tick. At the release the headers are renumbered and the
// timeline commits the move. Rows stack from the bottom (y up); the
// widget itself is Qt's y-down. Main thread only.

#include "app/timeline/view/TagIndexViewDelegate.h"

#include <QtWidgets/QWidget>

#include <vector>

class IndexScrollDocumentViewDelegate;
class QTimer;
class TimelineScrollArea;

class IndexScrollDocumentView : public QWidget, public TagIndexViewDelegate {
    Q_OBJECT

public:
    static constexpr int kAutoScrollIntervalMs = 300;

    explicit IndexScrollDocumentView(QWidget *parent = nullptr);

    void setScrollView(TimelineScrollArea *scrollView) { m_scrollView = scrollView; }
    void setDelegate(IndexScrollDocumentViewDelegate *delegate) { m_delegate = delegate; }
    // The headers, in no particular order.
    std::vector<TagIndexView *> headers() const;

    void tagIndexWillMove(TagIndexView *header, QPointF point) override;
    void tagIndexMoving(TagIndexView *header, QPointF point) override;
    void tagIndexMoveEnd(TagIndexView *header) override;
    void tagIndexSelected(TagIndexView *header) override;

    TagIndexView *currentIndexView() const { return m_current; }
    QTimer *autoScrollTimer() const { return m_timer; }
    // One tick of the auto-scroll timer.
    void autoScroll();
    // y up in the document: the dragged header's centre at y.
    void changeIndexWithPoint(double y);

private:
    double yUp(double y) const { return height() - y; }
    double midLine(const TagIndexView *header) const;
    void stopTimer();
    void endMove();

    TimelineScrollArea *m_scrollView = nullptr;
    IndexScrollDocumentViewDelegate *m_delegate = nullptr;
    TagIndexView *m_current = nullptr;
    std::vector<TagIndexView *> m_orderSubviews;
    double m_itemHeight = 0;
    int m_currentIndex = 0;
    double m_currentY = 0;
    double m_contentOffsetY = 0; // the column's scroll position (y down)
    bool m_scrollsUp = false;
    QTimer *m_timer = nullptr;
};
