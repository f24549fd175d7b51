#pragma once
// Shows an output view in a window: the view draws at the widget's pixel
// size, and the widget paints the view's last frame (shownImage, upright
// and premultiplied) at its opacity; at opacity 0 it paints nothing. Views
// stacked as sibling widgets compose by ordinary source-over painting.

#include <QtWidgets/QWidget>

#include <memory>

class VAPixovaView;

class VAPixovaViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit VAPixovaViewWidget(std::shared_ptr<VAPixovaView> view, QWidget *parent = nullptr);
    ~VAPixovaViewWidget() override;

    const std::shared_ptr<VAPixovaView> &view() const { return m_view; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<VAPixovaView> m_view;
    double m_opacity = 1.0;
};
