#pragma once
// Fractions that indicators draw: clamped to [0, 1], NaN read as 0, so a
// bad value never paints outside its track or ring.

#include <cmath>

namespace shell {

inline double unitFraction(double value)
{
    if (std::isnan(value)) return 0.0;
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

} // namespace shell
