#pragma once
// The exported 4 x 4 matrix functions of Strokara. Matrices are 16 floats in
// column-major order (row r, column c at index 4c + r), as OpenGL takes them;
// right-handed, the camera looking down -z. Every function writes all 16
// elements of its result, and the result may be one of the inputs.

#include "strokara/StrokaraExport.h"

extern "C" {

STROKARA_EXPORT void mat4f_LoadIdentity(float *m);
// s: the three scale factors.
STROKARA_EXPORT void mat4f_LoadScale(const float *s, float *m);
STROKARA_EXPORT void mat4f_LoadXRotation(float radians, float *m);
STROKARA_EXPORT void mat4f_LoadYRotation(float radians, float *m);
STROKARA_EXPORT void mat4f_LoadZRotation(float radians, float *m);
// v: the translation (three floats).
STROKARA_EXPORT void mat4f_LoadTranslation(const float *v, float *m);
// As gluPerspective, with the vertical field of view in radians.
STROKARA_EXPORT void mat4f_LoadPerspective(float fovRadians, float aspect, float zNear, float zFar, float *m);
// As glOrtho.
STROKARA_EXPORT void mat4f_LoadOrtho(float left, float right, float bottom, float top, float zNear,
                                     float zFar, float *m);
// result = a x b.
STROKARA_EXPORT void mat4f_MultiplyMat4f(const float *a, const float *b, float *result);

} // extern "C"
