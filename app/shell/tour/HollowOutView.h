#pragma once
// The dimmed layer of the tour: black at half opacity everywhere but its
// hole, through which the workspace shows unchanged. It paints only
// outside the hole (a child shares its window's pixels, so clearing the
// hole would wipe the workspace under it).

#include <QtWidgets/QWidget>

class HollowOutView : public QWidget {
    Q_OBJECT

public:
    explicit HollowOutView(QWidget *parent = nullptr);

    QRect hollowOutRect() const { return m_hollowOutRect; }
    // Stores the hole (in this view's coordinates) and repaints.
    void hollowOutViewSubViewRect(const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_hollowOutRect;
};
