#pragma once
// OpenGL entry points of the canvas: every GL call of Strokara goes through
// the 3.2 core-profile functions of the context current on the calling thread.

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

namespace strokara {

// The 3.2 core functions of the current context, resolved once per context;
// nullptr when no context is current or it offers no 3.2 core profile.
QOpenGLFunctions_3_2_Core *currentGL();

// Smallest power of two that is not below value (1 for 0 and below).
int nextPowerOfTwo(int value);

} // namespace strokara
