/*
 * Returns the library's version as a string literal, valid while loaded.
 */
#include "strokara/Strokara.h"

namespace strokara {

const char *libraryVersion() { return "0.1.0"; }

} // namespace strokara
