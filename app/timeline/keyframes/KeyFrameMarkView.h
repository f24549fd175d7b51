#pragma once
// One keyframe of a row: a 14-point circle at the key's time, white, or
// amber while selected, with the key's time on the project's clock and its
// value as tooltip. A press selects the mark 0.2 s later (toggling it, and
// nothing else, when Ctrl or Shift was held at the press); a drag cancels
// that and moves the key: a selected mark moves every selected mark of the
// panel, an unselected one moves alone. The mark refers to its key by
// position in its row's sorted list. Main thread only.

#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>

class KeyFramesRowView;
class OVSource;
class QTimer;

class KeyFrameMarkView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSelectDelayMs = 200;

    explicit KeyFrameMarkView(KeyFramesRowView *row);

    std::shared_ptr<OVSource> source() const { return m_source; }
    void setSource(const std::shared_ptr<OVSource> &source) { m_source = source; }
    KeyFramesRowView *delegate() const { return m_row; }

    // The position of the mark's key in its row's list.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Shows the key's record: the tooltip with its time and value.
    void setInfo(const QVariantMap &record);
    // "[Time;x,y]=[00:00:11.5;12.0,34.0]" or "[Time;v]=[00:00:11.5;0.5]":
    // the key's time counted on the project's clock from `keyFrameStart`.
    static QString toolTipText(const QVariantMap &record, double keyFrameStart);

    bool isHighlight() const { return m_isHighlight; }
    void setIsHighlight(bool value);
    bool isMoveing() const { return m_isMoveing; }
    void setIsMoveing(bool value) { m_isMoveing = value; }

    // The mark's left edge in its row, unrounded (the widget sits at the
    // nearest whole point).
    double markX() const { return m_x; }
    void setMarkX(double x);
    // The frame in the row's coordinates (y down).
    QRectF markFrame() const;
    // A step of a group move: the unrounded position carries the pointer's
    // steps, the mark shows at `shownX`, so slow drags add up.
    double dragX() const { return m_dragX; }
    void moveDragX(double offset, double shownX);
    void resetDragX() { m_dragX = m_x; }

    // The delayed selection of a press.
    void selectedMark();
    bool hasPendingSelection() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double pointerInRow(const QMouseEvent *event) const;

    KeyFramesRowView *m_row;
    std::shared_ptr<OVSource> m_source;
    int m_index = -1;
    bool m_isHighlight = false;
    bool m_isMoveing = false;
    bool m_toggles = false;      // Ctrl or Shift at the press
    double m_previousOffset = 0; // the pointer's x in the row at the last step
    double m_x = 0;
    double m_dragX = 0;
    QTimer *m_selectTimer;
};
