#pragma once
// Least-squares conic fit and the conic recogniser built on it (code 7,
// which the canvas never draws). Stateless; any thread.

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionResult.h"

#include <cstdint>

// Fits A x^2 + B x y + C y^2 + D x + E y = 1 to the points through the
// normal equations of the least-squares problem; F is -1. All zero (F -1)
// when the system is singular.
STROKARA_EXPORT RecognitionConic FittingCurve(const RecognitionPoint *points, int32_t count);

// Fits every interleaved subset of `parts` points (scaled by 1/100) and
// keeps the one with the smallest residual over all points.
STROKARA_EXPORT RecognitionConic FindCurveEqualtion(const RecognitionPoint *points, int32_t count,
                                                    int32_t parts);

// Code 7 with the conic when A, B or C is non-zero; code 10 otherwise.
STROKARA_EXPORT RecognitionResult RecogniseCurveFoldLine_1(const RecognitionPoint *points, int32_t count);
