#pragma once
// The toast: a dark rounded bubble with a short white message, centred over
// its host, that fades in, stays about two seconds and removes itself
// (fade-in 0-0.5 s, fade-out from 2.3 s, removal at 2.6 s). The host owns
// it (a child widget), and every delayed step runs in the toast's own
// context, so closing the host ends the toast and its steps at once.
// Main thread.

#include "app/shell/widgets/ToastLayout.h"

#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsOpacityEffect;

class CustomAlertView : public QWidget {
public:
    static constexpr int kFontPixels = 16;
    static constexpr int kFadeMilliseconds = 500;
    static constexpr int kStepMilliseconds = 300; // the delay before each finished block
    static constexpr int kHoldMilliseconds = 2000;

    // Shows the toast over `host` and returns it (null without a host).
    static CustomAlertView *alertViewWithMessage(const QString &message, QWidget *host);
    // One opacity animation of 0.5 s from `from` to `to`; `finished` runs
    // once, `delaySeconds` later, while the toast lives.
    void alphaAnimation(float from, float to, float delaySeconds, std::function<void()> finished);

    const shell::ToastLayout &messageLayout() const { return m_layout; }
    qreal currentOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomAlertView(const shell::ToastLayout &layout, QWidget *host);

    shell::ToastLayout m_layout;
    QGraphicsOpacityEffect *m_opacity;
};
