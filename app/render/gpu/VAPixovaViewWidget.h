#pragma once
// Shows an output view in a window: the view draws at the widget's pixel
// size, and the widget paints the view's last frame (shownImage, upright
// and premultiplied) at its opacity; at opacity 0 it paints nothing. Views
// stacked as sibling widgets compose by ordinary source-over painting.
//
// A picture view is painted only over its frame's pixels (the rest of its
// image is transparent). A picture only moved since it was drawn is not
// drawn again (PixovaViewSet::processImage): each paint reads the frame
// with the settings it was drawn with (VAPixovaView::shownFrame) and, when
// the view's current settings differ from those by such a move alone
// (PixovaFrameShift), paints the frame moved by whole pixels; otherwise
// (a draw is on its way) the frame is painted where it was drawn.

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
