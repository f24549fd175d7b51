/*
 * Fills and multiplies 4 x 4 float matrices in place, without allocating. Each loader first sets
 * all 16 elements, by zeroing or through the identity, and then writes just those that differ, so
 * callers may pass uninitialised storage.
 */
#include "strokara/gl/Mat4f.h"

#include <cmath>
#include <cstring>

namespace {

void loadZero(float *m) { std::memset(m, 0, 16 * sizeof(float)); }

} // namespace

extern "C" {

void mat4f_LoadIdentity(float *m)
{
    loadZero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void mat4f_LoadScale(const float *s, float *m)
{
    loadZero(m);
    m[0] = s[0];
    m[5] = s[1];
    m[10] = s[2];
    m[15] = 1.0f;
}

void mat4f_LoadXRotation(float radians, float *m)
{
    // Columns are the images of the axes: a quarter turn gives c = 0 and s = 1, which takes +y to
    // +z.
    const float c = std::cos(radians), s = std::sin(radians);
    loadZero(m);
    m[0] = 1.0f;
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    m[15] = 1.0f;
}

void mat4f_LoadYRotation(float radians, float *m)
{
    const float c = std::cos(radians), s = std::sin(radians);
    loadZero(m);
    m[0] = c;
    m[2] = -s;
    m[5] = 1.0f;
    m[8] = s;
    m[10] = c;
    m[15] = 1.0f;
}

void mat4f_LoadZRotation(float radians, float *m)
{
    const float c = std::cos(radians), s = std::sin(radians);
    loadZero(m);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void mat4f_LoadTranslation(const float *v, float *m)
{
    mat4f_LoadIdentity(m);
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
}

void mat4f_LoadPerspective(float fovRadians, float aspect, float zNear, float zFar, float *m)
{
    const float f = 1.0f / std::tan(fovRadians / 2.0f);
    loadZero(m);
    m[0] = f / aspect;
    m[5] = f;
    // Together with m[11] = -1, which makes w equal to -z, this maps z = -zNear to depth -1 and z
    // = -zFar to 1. zNear and zFar must differ, and aspect must not be 0.
    m[10] = (zNear + zFar) / (zNear - zFar);
    m[11] = -1.0f;
    m[14] = 2.0f * zFar * zNear / (zNear - zFar);
}

void mat4f_LoadOrtho(float left, float right, float bottom, float top, float zNear, float zFar, float *m)
{
    loadZero(m);
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zFar - zNear);
    // The offset centres the box: x = left gives (2 left - left - right) / (right - left) = -1,
    // and x = right gives 1. Opposite planes must not coincide.
    m[12] = -(left + right) / (right - left);
    m[13] = -(bottom + top) / (top - bottom);
    m[14] = -(zNear + zFar) / (zFar - zNear);
    m[15] = 1.0f;
}

void mat4f_MultiplyMat4f(const float *a, const float *b, float *result)
{
    // Collected in a local array because result may be a or b; writing directly would change
    // inputs still to be read.
    float product[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
            product[4 * c + r] = sum;
        }
    }
    std::memcpy(result, product, sizeof(product));
}

} // extern "C"
