#pragma once
// The recognition toolbox: exported free functions that nothing inside the
// framework calls. Alternative closed-shape and triangle rules, exhaustive
// searches, small geometric measures, further turning-point and arrow
// helpers. Stateless except CountAngle, which reads the shared stroke
// memory (main thread only).
//
// The exhaustive searches visit every triple or quadruple of points and
// are meant for short point lists.

#include "strokara/StrokaraExport.h"
#include "strokara/recognize/RecognitionRecords.h"
#include "strokara/recognize/RecognitionResult.h"

#include <cstdint>

// Closed-shape variants.
STROKARA_EXPORT RecognitionResult MulRecogniseEleShape_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT RecognitionRectangle JudgeRectangle(QuadrangleRecord quadrangle, BoundingRectangle rect);
STROKARA_EXPORT RecognitionTriangle JudgeRightAndIsoTri_1(RecognitionTriangle corners);
STROKARA_EXPORT RecognitionTriangle JudgeRightAndIsoTri_2(RecognitionTriangle corners);
STROKARA_EXPORT RecognitionRectangle AdjusRecAndPal(RecognitionQuadrangle corners, double rotation);
STROKARA_EXPORT RecognitionPoint AdjustPoints(int32_t flag, RecognitionPoint point, double d);
STROKARA_EXPORT float judgeTheta(RecognitionPoint a, RecognitionPoint b);
STROKARA_EXPORT float intersectionAngle_1(RecognitionPoint a, RecognitionPoint b);

// Exhaustive searches and measures.
STROKARA_EXPORT TriangleRecord FindMaxTriangle_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT QuadrangleRecord quadrangleMax_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT RecognitionQuadrangle recMax_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT int32_t JudgeFourPt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                                      RecognitionPoint d);
STROKARA_EXPORT int32_t JudgeThreePt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c);
STROKARA_EXPORT double triangleArea_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c);
STROKARA_EXPORT double areaFourPt_P(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                                    RecognitionPoint d);
STROKARA_EXPORT double CountArea_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT RecognitionPoint InnerPoint_P(const RecognitionPoint *points, int32_t count);
STROKARA_EXPORT double disPoints(const RecognitionPoint *a, const RecognitionPoint *b);
STROKARA_EXPORT double heightTri(int32_t a, int32_t b, int32_t c, RecognitionPoint point);

// Turning-point and arrow helpers. Output arrays have room for `count`
// entries unless stated.
STROKARA_EXPORT void SaveLineAngle(const RecognitionPoint *points, int32_t count, double *out);
STROKARA_EXPORT double DisPtToLine(RecognitionPoint a, RecognitionPoint b, double slope);
STROKARA_EXPORT void ptCharater(double kCurv, double kSpeed, const RecognitionPoint *points, int32_t count,
                                RecognitionPoint *out, int32_t *outCount);
STROKARA_EXPORT int32_t OptimizedInflexion_1(const RecognitionPoint *points, const int32_t *indices,
                                             int32_t count, int32_t *out);
STROKARA_EXPORT int32_t OptimizedInflexion_2(const RecognitionPoint *points, const int32_t *indices,
                                             int32_t count, int32_t *out, double minLength, double minAngle);
STROKARA_EXPORT int32_t CombinePoint(const RecognitionPoint *ignored, const int32_t *list, int32_t count,
                                     int32_t *out);
// Marks out[i] = 1 for the indices first..end-1 whose turning value is
// below `limit` (others 0); `out` has room for `count` entries.
STROKARA_EXPORT void ChaPtTangentDif(const RecognitionPoint *points, int32_t count, int32_t first,
                                     int32_t end, int32_t *out, double limit);
STROKARA_EXPORT void DetectInflexionSecond(const RecognitionPoint *points, int32_t count, int32_t listCount,
                                           const int32_t *list);
// Least squares over the points first..end; a vertical fit has b = infinity
// and a = the mean x.
STROKARA_EXPORT FittedLine FittingLine(const RecognitionPoint *points, int32_t first, int32_t end);
STROKARA_EXPORT RecognitionPoint TwoEquationIntersection(FittedLine line1, FittedLine line2);
STROKARA_EXPORT float intersectionAngle(RecognitionPoint a, RecognitionPoint b);
STROKARA_EXPORT float CountAngle(int32_t slot, RecognitionPoint p, RecognitionPoint q);
STROKARA_EXPORT RecognitionArrow OutputArrow(double a, double length, RecognitionPoint p, RecognitionPoint q);
STROKARA_EXPORT float IntersectionTwoLine(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c,
                                          RecognitionPoint d);
