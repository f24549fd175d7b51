// The nine uniform setters of PixovaFilter: each stores the OpenGL call
// that writes its value and lets the filter run it in its bound context.

#include "platform/gpu/PixovaFilter.h"

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

namespace platform::gpu {

void PixovaFilter::setMatrix3f(const std::array<float, 9> &matrix, const QByteArray &uniform, int stage)
{
    // The block holds its own copy of the matrix, so the caller's array need not outlive the call.
    // GL_FALSE means column-major order: a 2D translation sits in elements 6 and 7.
    setUniform(uniform, stage, [matrix](QOpenGLFunctions_3_2_Core *gl, int location) {
        gl->glUniformMatrix3fv(location, 1, GL_FALSE, matrix.data());
    });
}

void PixovaFilter::setMatrix4f(const std::array<float, 16> &matrix, const QByteArray &uniform, int stage)
{
    // Column-major as well, so a translation sits in elements 12, 13 and 14.
    setUniform(uniform, stage, [matrix](QOpenGLFunctions_3_2_Core *gl, int location) {
        gl->glUniformMatrix4fv(location, 1, GL_FALSE, matrix.data());
    });
}

void PixovaFilter::setFloat(float value, const QByteArray &uniform, int stage)
{
    setUniform(uniform, stage, [value](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform1f(location, value); });
}

void PixovaFilter::setPoint(QPointF point, const QByteArray &uniform, int stage)
{
    // Narrowed to float once, for a vec2 uniform holding x, then y.
    const std::array<float, 2> xy{float(point.x()), float(point.y())};
    setUniform(uniform, stage, [xy](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform2fv(location, 1, xy.data()); });
}

void PixovaFilter::setSize(QSizeF size, const QByteArray &uniform, int stage)
{
    // Also a vec2: a size of 640 by 480 arrives as (640, 480).
    const std::array<float, 2> wh{float(size.width()), float(size.height())};
    setUniform(uniform, stage, [wh](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform2fv(location, 1, wh.data()); });
}

void PixovaFilter::setVec3(const std::array<float, 3> &vector, const QByteArray &uniform, int stage)
{
    setUniform(uniform, stage,
               [vector](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform3fv(location, 1, vector.data()); });
}

void PixovaFilter::setVec4(const std::array<float, 4> &vector, const QByteArray &uniform, int stage)
{
    setUniform(uniform, stage,
               [vector](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform4fv(location, 1, vector.data()); });
}

void PixovaFilter::setFloatArray(std::vector<float> values, const QByteArray &uniform, int stage)
{
    // The count is the number of floats, for a uniform declared as a float array. A shorter list
    // leaves the remaining elements as they were, and an empty one writes nothing.
    setUniform(uniform, stage, [values = std::move(values)](QOpenGLFunctions_3_2_Core *gl, int location) {
        gl->glUniform1fv(location, GLsizei(values.size()), values.data());
    });
}

void PixovaFilter::setInteger(int value, const QByteArray &uniform, int stage)
{
    // For int, bool and sampler uniforms; OpenGL rejects this call on a float uniform, which needs
    // setFloat. A value for inputImageTexture has no effect, since drawPass writes that sampler
    // after the replay.
    setUniform(uniform, stage, [value](QOpenGLFunctions_3_2_Core *gl, int location) { gl->glUniform1i(location, value); });
}

} // namespace platform::gpu
