#pragma once
// The feature tour's overlay: dims its host but for one highlighted area,
// shows the step's callout beside it, and takes the mouse: a left press
// anywhere (the highlighted area too) calls the step's handler once; right
// presses and every other mouse event reach nothing below (it is a mask).
// It follows its host's size. The host chains the steps
// from the handler, which may delete the overlay. Main thread only.

#include "app/shell/window/MaskView.h"

#include <functional>

class GuidePopView;
class HollowOutView;

class GuideView : public MaskView {
    Q_OBJECT

public:
    using Handle = std::function<void(QMouseEvent *event, int step)>;

    explicit GuideView(QWidget *parent = nullptr);

    // Shows `step` over `frame` (this view's geometry in its host), with
    // `subViewRect` (in this view's coordinates) left undimmed.
    void guideViewWithType(int step, const QRect &frame, const QRect &subViewRect, Handle handle);

    int guideType() const { return m_guideType; }
    QRect subViewRect() const { return m_subViewRect; }
    HollowOutView *hollowOutView() const { return m_hollowOutView; }
    GuidePopView *guidePopView() const { return m_guidePopView; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    HollowOutView *m_hollowOutView = nullptr;
    GuidePopView *m_guidePopView = nullptr;
    int m_guideType = 0;
    QRect m_subViewRect;
    Handle m_guideViewHandle;
};
