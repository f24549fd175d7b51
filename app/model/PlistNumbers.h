#pragma once
// Tolerant readers for values of the project file: a number, a boolean or a
// numeric string all count, a string giving its leading number only
// ("24fps" is 24, "abc" is 0). None reads as 0 / false.

#include <QtCore/QVariant>

#include <cstdint>

namespace quiblet::model {

int64_t plistInteger(const QVariant &value);
double plistDouble(const QVariant &value);
// The value narrowed to a 32-bit float, as stored times are read back.
float plistFloat(const QVariant &value);
bool plistBool(const QVariant &value);

} // namespace quiblet::model
