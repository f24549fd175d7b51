/*
 * Chooses the spacing of ruler ticks from the zoom and writes the text for each tick.
 * rulerTickLabel must get the step that was used to place the ticks, because it decides which
 * indexes carry text.
 */
#include "app/timeline/scale/RulerScale.h"

#include <array>
#include <cmath>

namespace timeline {

namespace {

bool near(double step, double value) { return std::abs(step - value) < 0.001; }

} // namespace

double rulerStep(double scaleWidth, double objectScale)
{
    static constexpr std::array<double, 12> kSteps{0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500};
    const float r = float(scaleWidth / objectScale);
    float threshold = 320;
    for (double step : kSteps) {
        // The threshold halves with each larger step: at r 100, 320 and 160 fail and 80 passes,
        // giving 0.5.
        if (r > threshold) return step;
        threshold /= 2;
    }
    return 500;
}

QString rulerSecondsText(qint64 seconds)
{
    if (seconds < 60) return QStringLiteral("%1s").arg(seconds);
    QString text;
    const qint64 rest = seconds % 60;
    if (seconds < 3600)
        text = QStringLiteral("%1m").arg(seconds / 60);
    else
        text = QStringLiteral("%1h%2m").arg(seconds / 3600).arg(seconds % 3600 / 60);
    // Zero seconds are left out, but zero minutes after an hour are kept: 120 gives 2m, 3605 gives
    // 1h0m5s.
    if (rest > 0) text += QStringLiteral("%1s").arg(rest);
    return text;
}

QString rulerTickLabel(double step, qint64 index)
{
    const QString half = QStringLiteral("0.5s");
    const auto seconds = [&] { return rulerSecondsText(qint64(step * double(index))); };
    if (near(step, 0.1)) {
        if (index % 5 != 0) return {};
        // Half-second ticks share one text, so index 15 reads 0.5s between 1s and 2s.
        return index % 10 == 0 ? seconds() : half;
    }
    if (near(step, 0.2)) return index % 5 == 0 ? seconds() : QString();
    if (near(step, 0.5)) return index % 2 == 0 ? seconds() : half;
    return seconds();
}

} // namespace timeline
