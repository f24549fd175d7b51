#pragma once
// One segment of a SegmentControlView: type 0 (left, rounded on its left),
// 1 (middle), 2 (right, rounded on its right). The chosen segment is filled
// green with a dark title; the others are outlined green with a green
// title. Takes no keyboard focus; a click only reports.

#include <QtWidgets/QAbstractButton>

class SegmentButton : public QAbstractButton {
public:
    static const QColor kAccent; // #00FFA6

    explicit SegmentButton(QWidget *parent = nullptr);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    void setSegmentType(int type);
    bool isHighlight() const { return m_isHighlight; }
    void setIsHighlight(bool highlight);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_type = 0;
    bool m_isHighlight = false;
    int m_tag = 0;
};
