#pragma once
// How the account panel writes cloud storage: a byte count as a value and
// a unit (MB, GB, TB; "%0.1f"), the "used of" text, and the ring's ratio.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace memberwindow {

// {value, unit}: bytes / 1024, then / 1024 per unit until below 1024
// (TB however large).
QStringList storageSize(float bytes);
// "<value> <unit> used of <full> GB"; `fullText` receives the full number.
QString storageText(double used, double full, QString *valueText = nullptr, QString *fullText = nullptr);
// used / full held to 0..1; 0 when full is not positive.
float storageRatio(double used, double full);

} // namespace memberwindow
