#pragma once
// Closed-shape recognition: whether one stroke is a line or a closed figure
// (triangle, rectangle or square, quadrilateral, parallelogram, circle,
// ellipse), the figure cleaned up, and the stroke preprocessing that runs
// before every recogniser.
//
// Exported free functions without state, callable from any thread. Arrays
// pass as pointer and count; a count of 0 or less is an empty list.

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionRecords.h"
#include "strokara/recognize/RecognitionResult.h"

#include <cstdint>

// Thins long dense strokes and densifies the rest. Writes the result to
// `output` and returns its count; with a null `output` only counts, so the
// caller can size the array exactly.
STROKARA_EXPORT int32_t PreprocessPoints(const RecognitionPoint *input, int32_t count,
                                         RecognitionPoint *output);

// Keeps every step-th point and the last one; null `output` only counts.
STROKARA_EXPORT int32_t UniformSampling(const RecognitionPoint *input, int32_t count,
                                        RecognitionPoint *output, int32_t spacing);

// Inserts evenly spaced points into every segment of 16 units or more;
// null `output` only counts.
STROKARA_EXPORT int32_t SubjoinPoints(const RecognitionPoint *input, int32_t count, RecognitionPoint *output);

// Length and absolute area of the closed outline (last point back to first).
STROKARA_EXPORT double CountLength_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT double CountArea_1(const RecognitionPoint *points, int32_t count);

// The number of leading points to keep so that an overshoot past the start
// is trimmed.
STROKARA_EXPORT int32_t OptimizeEndPoint(const RecognitionPoint *points, int32_t count, int32_t maxGap,
                                         int32_t tail);

STROKARA_EXPORT BoundingRectangle ExternalRec_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT TriangleRecord LargestTriangle(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT QuadrangleRecord LargestQuadrangle(const RecognitionPoint *points, int32_t count);

// Codes 0, 1, 2, 3, 4, 5, 9 or 10.
STROKARA_EXPORT RecognitionResult RecogniseEleShape_P(const RecognitionPoint *points, int32_t count);

// Codes 2, 5 or 9 for the quadrangle with corners in order around it.
STROKARA_EXPORT RecognitionResult JudgeRecAndPalle(RecognitionQuadrangle corners, BoundingRectangle rect);

STROKARA_EXPORT RecognitionTriangle JudgeRightAndIsoTri(RecognitionTriangle corners);
STROKARA_EXPORT RecognitionTriangle AdjustTriangle(RecognitionTriangle corners);
STROKARA_EXPORT RecognitionQuadrangle AdjusRectangle(RecognitionQuadrangle corners);
STROKARA_EXPORT RecognitionQuadrangle AdjustParallelogram(RecognitionQuadrangle corners);
STROKARA_EXPORT RecognitionLine AdjustLine(RecognitionPoint start, RecognitionPoint end);

// Angle at b between b->a and b->c in degrees.
STROKARA_EXPORT float AngleTwoLine(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c);
STROKARA_EXPORT double disTwoPt(RecognitionPoint a, RecognitionPoint b);
