/*
 * Drains pending OpenGL errors to standard error and reports failed pixel allocations on standard
 * output. Neither report alters the GL objects or buffers involved.
 */
#include "strokara/gl/GLErrorLog.h"

#include "strokara/gl/GLFunctions.h"

#include <cstdio>

namespace strokara {

const char *glErrorName(unsigned code)
{
    switch (code) {
    case 0x500: return "GL_INVALID_ENUM";
    case 0x501: return "GL_INVALID_VALUE";
    case 0x502: return "GL_INVALID_OPERATION";
    case 0x505: return "GL_OUT_OF_MEMORY";
    case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "(ERROR: Unknown Error Enum)";
    }
}

int logPendingGLErrors(const char *file, int line)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // Without usable GL functions nothing can be queried, and the result is the same as for no
    // errors.
    if (!gl) return 0;
    // glGetError hands out and clears one recorded error per call, so several need several reads;
    // this count also ends the loop at 64.
    int count = 0;
    // A lost context keeps answering with the same error: stop after a bound.
    for (GLenum code = gl->glGetError(); code != GL_NO_ERROR && count < 64; code = gl->glGetError()) {
        std::fprintf(stderr, "GLError %s set in File:%s Line:%d\n", glErrorName(code), file, line);
        ++count;
    }
    std::fflush(stderr);
    return count;
}

void logAllocationFailure(const char *file, int line)
{
    std::printf("创建数据失败(%s:%d)!\n", file, line);
    std::fflush(stdout);
}

} // namespace strokara
