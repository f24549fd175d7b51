#pragma once
// The console reports of the GL layer: pending OpenGL errors of the current
// context, one line "GLError <name> set in File:<file> Line:<line>" per
// error, and pixel buffers that could not be allocated. Failures are only
// reported: callers go on with their own result values.

#include <QtCore/QString>

namespace strokara {

// The name of a GL error code ("GL_INVALID_ENUM", ...).
const char *glErrorName(unsigned code);

// Reads and reports every pending error; returns how many there were.
int logPendingGLErrors(const char *file, int line);

// Prints "创建数据失败(<file>:<line>)!" to standard output.
void logAllocationFailure(const char *file, int line);

} // namespace strokara

#define STROKARA_LOG_GL_ERRORS() ::strokara::logPendingGLErrors(__FILE__, __LINE__)
#define STROKARA_LOG_ALLOCATION_FAILURE() ::strokara::logAllocationFailure(__FILE__, __LINE__)
