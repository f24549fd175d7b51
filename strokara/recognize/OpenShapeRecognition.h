#pragma once
// Line, fold-line, curve and arrow recognition: turning points from a
// tangent direction fitted at every point, the fold line through them, and
// the two-stroke rules that pair a stroke with the one drawn just before it.
//
// Exported free functions. Arrays pass as pointer and count; output arrays
// are provided by the caller with the capacity stated. The previous stroke
// comes from the stroke memory (main thread only).

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionRecords.h"
#include "strokara/recognize/RecognitionResult.h"
#include "strokara/recognize/StrokeMemory.h"

#include <cstdint>

// The two-stroke rules (codes 0, 6, 8 or 10). `history` holds the history
// codes by slot; the stroke itself is also stored in slot `slot` of the
// shared stroke memory, the previous stroke in slot - 1. A code-6 result
// owns a new[] point array.
STROKARA_EXPORT RecognitionResult RecogniseMulStrokes(const RecognitionPoint *points, int32_t count,
                                                      const int32_t *history, int32_t slot,
                                                      RecognitionResult incoming);

// Code 0, 6 or 10; a code-6 result owns a new[] point array.
STROKARA_EXPORT RecognitionResult RecogniseCurveFoldLine(const RecognitionPoint *points, int32_t count);

// 0 when the strokes in slots `slot` - 1 and `slot`, joined at the ends
// that `join` (0 to 3) names, look like an arrow; 1 otherwise.
STROKARA_EXPORT int32_t RecogniseArrow(const strokara::StrokeMemory &memory, int32_t slot, int32_t join);

// Tangent direction at point i in degrees.
STROKARA_EXPORT double LineAngle(const RecognitionPoint *points, int32_t index, int32_t count);

// `curvature` and `speed` have room for `count` values.
STROKARA_EXPORT CurvatureMeans PtCurvature(const RecognitionPoint *points, int32_t count, double *curvature);
STROKARA_EXPORT SpeedMean Velocity(const RecognitionPoint *points, int32_t count, double *speed);

// Candidate turning points; `indices` has room for `count` entries.
STROKARA_EXPORT void FindInflexionPoint(double kCurv, double kSpeed, const RecognitionPoint *points,
                                        int32_t count, int32_t *indices, int32_t *indexCount);
STROKARA_EXPORT int32_t FindInflexionByDif(const RecognitionPoint *points, int32_t count, int32_t *indices);

// Union of two ascending lists; `out` has room for countA + countB.
STROKARA_EXPORT int32_t ComInflexion(const int32_t *listA, int32_t countA, const int32_t *listB,
                                     int32_t countB, int32_t *out);

// The turning points among the candidates; `out` has room for `count`.
STROKARA_EXPORT int32_t OptimizedInflexion(const RecognitionPoint *points, const int32_t *indices,
                                           int32_t count, int32_t *out, double minLength, double minAngle);

STROKARA_EXPORT NearestPoint NearestInflexion(RecognitionPoint a, RecognitionPoint b,
                                              RecognitionResult foldLine);

// Arrow with its head 20 units before the tip B, 10 units to each side.
STROKARA_EXPORT RecognitionArrow OutputArrow_1(double length, RecognitionPoint a, RecognitionPoint b);

// Acute angle in degrees between line ab and line cd.
STROKARA_EXPORT float IntersectionTwoLineFab(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                                             RecognitionPoint d);
STROKARA_EXPORT double DisTwoPoint(RecognitionPoint a, RecognitionPoint b);
