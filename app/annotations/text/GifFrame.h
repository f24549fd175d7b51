#pragma once
// Which part of an animated picture shows at a time after its start.

namespace annotations {

// The fraction (0 to 1) of the GIF to show `elapsed` seconds after the
// picture's start when one loop lasts `gifDuration` seconds. The time wraps
// by whole loops; exactly one loop (or a whole number of them) shows the
// last frame (fraction 1), not the first. A loop that is not positive or
// not a number, and a time before the start or not a number, show the first
// frame (fraction 0).
double gifFraction(double elapsed, double gifDuration);

} // namespace annotations
