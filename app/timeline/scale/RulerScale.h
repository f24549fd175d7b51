#pragma once
// The ruler's major step and tick labels as plain functions.
//
// The step follows the points per second the time scale alone gives
// (scaleWidth ÷ objectScale, in single precision): 0.1 s above 320, then
// 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200 s as the threshold halves, and
// 500 s below 0.15625. Labels: every 0.5 s at steps 0.1 and 0.5 (the half
// seconds read "0.5s"), every second at step 0.2, every tick from step 1 on,
// as 0s, 5s, 1m, 1m30s, 1h0m, 1h1m1s. Any thread.

#include <QtCore/QString>

namespace timeline {

double rulerStep(double scaleWidth, double objectScale);
// The seconds text of `seconds` whole seconds.
QString rulerSecondsText(qint64 seconds);
// The label of tick `index` at `step` seconds a tick; empty for none.
QString rulerTickLabel(double step, qint64 index);

} // namespace timeline
