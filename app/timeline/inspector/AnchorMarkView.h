#pragma once
// The anchor picker: a 3 × 3 grid of targets over the picture "anchor_p0"
// and a light-grey dot at the current anchor. The anchor is in mark units,
// 0 … 28 on each axis from the bottom-left target, y up; target i stands
// for column i mod 3 and row i div 3 from the bottom left. Main thread.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <array>

class AnchorMarkViewDelegate {
public:
    virtual ~AnchorMarkViewDelegate() = default;
    virtual void selectedIndex(int index) = 0;
};

class AnchorMarkView : public QWidget {
public:
    static constexpr int kSide = 48;
    static constexpr double kMarkUnits = 28;

    explicit AnchorMarkView(QWidget *parent = nullptr);

    QPointF anchor() const { return m_anchor; }
    void setAnchor(QPointF anchor);
    AnchorMarkViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AnchorMarkViewDelegate *delegate) { m_delegate = delegate; }

    // Target i's hit square in y-up view coordinates (9 × 9 at 5 + 14 ×
    // column, 5 + 14 × row); a click counts 2 points around it.
    static QRectF targetSquare(int index);
    // The first target whose grown square holds a y-up point, or -1.
    static int targetAt(QPointF yUpPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointF m_anchor;
    AnchorMarkViewDelegate *m_delegate = nullptr;
};
