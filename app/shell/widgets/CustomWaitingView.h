#pragma once
// The busy overlay: a translucent white veil with a spinner in its middle,
// laid over a view while a request runs. Mouse presses, releases and
// double clicks on it reach neither the widgets under it nor its host;
// moves, wheel and keys are not intercepted. Hosts remove it by deleting it.

#include <QtWidgets/QWidget>

class BusySpinner;

class CustomWaitingView : public QWidget {
public:
    explicit CustomWaitingView(const QRect &frame, QWidget *parent = nullptr);
    void startAnimation();
    BusySpinner *indicator() const { return m_indicator; }

    // The first overlay among the host's children, or null.
    static CustomWaitingView *overlayOf(QWidget *host);
    // Removes a shown overlay, lays a fresh one over the whole host (following
    // its size) and starts it.
    static CustomWaitingView *showOver(QWidget *host);
    // Removes the host's overlay, if any.
    static void removeFrom(QWidget *host);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BusySpinner *m_indicator;
};
