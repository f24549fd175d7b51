/*
 * Gives each pass of the filter its sampling direction: stage 0 gets a vertical step and a
 * horizontal step of zero, and every other stage gets the reverse.
 */
#include "platform/gpu/PixovaTwoPassTextureSamplingFilter.h"

#include "platform/gpu/PixovaGLProgram.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

namespace platform::gpu {

void PixovaTwoPassTextureSamplingFilter::setUniformsForPass(int stage, PixovaGLProgram &program,
                                                            QOpenGLFunctions_3_2_Core *gl)
{
    const QSize size = sizeOfFBO();
    const bool vertical = stage == 0;
    // The spacing is a double, so dividing by the integer width keeps the fraction: 1.0 over 200
    // pixels gives 0.005.
    const float width = vertical ? 0.0f : float(m_horizontalTexelSpacing / size.width());
    const float height = vertical ? float(m_verticalTexelSpacing / size.height()) : 0.0f;
    gl->glUniform1f(program.uniformIndex(QByteArrayLiteral("texelWidthOffset")), width);
    gl->glUniform1f(program.uniformIndex(QByteArrayLiteral("texelHeightOffset")), height);
}

} // namespace platform::gpu
