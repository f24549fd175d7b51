#pragma once
// Closed-shape recognition: whether one stroke is a line or a closed figure
// (triangle, rectangle or square, quadrilateral, parallelogram, circle,
// ellipse), the figure cleaned up, and the stroke preprocessing that runs
// before every recogniser.
//
// Exported free functions without state, callable from any thread. Arrays
// pass as pointer and count; a count of 0 or less is an empty list.

#include "strokara/recognize/RecognitionRecords.h"
#include "strokara/recognize/RecognitionResult.h"

#include <cstdint>

// Thins long dense strokes and densifies the rest. Writes the result to
// `output` and returns its count; with a null `output` only counts, so the
// caller can size the array exactly.
int32_t PreprocessPoints(const RecognitionPoint *input, int32_t count, RecognitionPoint *output);

// Keeps every step-th point and the last one; null `output` only counts.
int32_t UniformSampling(const RecognitionPoint *input, int32_t count, RecognitionPoint *output,
                        int32_t spacing);

// Inserts evenly spaced points into every segment of 16 units or more;
// null `output` only counts.
int32_t SubjoinPoints(const RecognitionPoint *input, int32_t count, RecognitionPoint *output);

// Length and absolute area of the closed outline (last point back to first).
double CountLength_P(const RecognitionPoint *points, int32_t count);
double CountArea_1(const RecognitionPoint *points, int32_t count);

// The number of leading points to keep so that an overshoot past the start
// is trimmed.
int32_t OptimizeEndPoint(const RecognitionPoint *points, int32_t count, int32_t maxGap,
                         int32_t tail);

BoundingRectangle ExternalRec_P(const RecognitionPoint *points, int32_t count);
TriangleRecord LargestTriangle(const RecognitionPoint *points, int32_t count);
QuadrangleRecord LargestQuadrangle(const RecognitionPoint *points, int32_t count);

// Codes 0, 1, 2, 3, 4, 5, 9 or 10.
RecognitionResult RecogniseEleShape_P(const RecognitionPoint *points, int32_t count);

// Codes 2, 5 or 9 for the quadrangle with corners in order around it.
RecognitionResult JudgeRecAndPalle(RecognitionQuadrangle corners, BoundingRectangle rect);

RecognitionTriangle JudgeRightAndIsoTri(RecognitionTriangle corners);
RecognitionTriangle AdjustTriangle(RecognitionTriangle corners);
RecognitionQuadrangle AdjusRectangle(RecognitionQuadrangle corners);
RecognitionQuadrangle AdjustParallelogram(RecognitionQuadrangle corners);
RecognitionLine AdjustLine(RecognitionPoint start, RecognitionPoint end);

// Angle at b between b->a and b->c in degrees.
float AngleTwoLine(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c);
double disTwoPt(RecognitionPoint a, RecognitionPoint b);
