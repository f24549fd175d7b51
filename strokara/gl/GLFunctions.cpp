#include "strokara/gl/GLFunctions.h"

#include <QtGui/QOpenGLContext>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

namespace strokara {

QOpenGLFunctions_3_2_Core *currentGL()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context) return nullptr;
    // The factory keeps one initialised instance per context and version.
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(context);
}

int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30)) result <<= 1;
    return result;
}

} // namespace strokara
