#pragma once
// Fonts of the shared widgets, sized in pixels: one point of the interface
// is one logical pixel, whatever the screen's dpi.

#include <QtGui/QFont>

namespace shell {

// The interface font ("Helvetica") at `pixels` pixels.
QFont pixelFont(int pixels);

} // namespace shell
