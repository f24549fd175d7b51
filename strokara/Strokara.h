#pragma once
// Strokara, the drawing-canvas library: version of the loaded library.

namespace strokara {

// "major.minor.patch" of the library actually loaded.
const char *libraryVersion();

} // namespace strokara
