#pragma once
// Strokara, the drawing-canvas library: version of the loaded library.

#include "strokara/StrokaraExport.h"

namespace strokara {

// "major.minor.patch" of the library actually loaded.
STROKARA_EXPORT const char *libraryVersion();

} // namespace strokara
