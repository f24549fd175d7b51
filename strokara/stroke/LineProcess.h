#pragma once
// The stroke engine: turns the input points of one stroke (position, pen
// pressure, pen tilt) into dabs laid along a smoothed path, each with its
// own radius and the pressure, tilt and speed that held at that place.
//
// The engine works on the current StrokeEngineState (the current parameter
// block, the dab trace, the published output, the targets of the piece
// being laid, the taper flags and the radius floor): a canvas makes its own
// current around its calls; other callers share the process's default
// state. It is not reentrant: every call comes from the thread that paints,
// the canvas's main thread.
//
// Property ids of a parameter block:
//   1 radius (float)            2 pointsDistanceEnabled (bool)
//   3 pointsDistance            5 radiusTingle
//   6/7/8 radiusControl speed/pressure/altitude
//   9 minRadius                 10 maxRadius
//   11 smoothEnabled (bool)     13 speedSencitive
//   14 sensitivity              15 startRadius
//   16 endRadius                17 trackNum (int32)
//   18 strokeControlValue       20 minPointsDistance
// Ids 0, 4, 12, 19 and above 20 have no field: setters ignore them and
// getters give 0 (false). Every accessor converts to the field's own type,
// so a float setter on a bool id stores (value != 0) and never writes past
// the field.

#include "strokara/StrokaraExport.h"
#include "strokara/stroke/LPTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// The default block, current whenever no block is selected. A block a caller
// allocates starts as a copy of it (or of lpInitParaObj's pristine values).
extern STROKARA_EXPORT LPParaObj lpDefaultParaObj;

// Fills `block` with the default settings and a cleared stroke state.
STROKARA_EXPORT void lpInitParaObj(LPParaObj *block);

// Makes `block` current and returns the block that was current; NULL
// selects lpDefaultParaObj.
STROKARA_EXPORT LPParaObj *lpSetParaObj(LPParaObj *block);

STROKARA_EXPORT void lpSetPropertyf(int32_t id, float value);
STROKARA_EXPORT void lpSetPropertyi(int32_t id, int32_t value);
STROKARA_EXPORT void lpSetPropertyb(int32_t id, bool value);
// The 64-bit pair converts to and from the field's type.
STROKARA_EXPORT void lpSetPropertyd(int32_t id, double value);
STROKARA_EXPORT float lpGetPropertyf(int32_t id);
STROKARA_EXPORT int32_t lpGetPropertyi(int32_t id);
STROKARA_EXPORT bool lpGetPropertyb(int32_t id);
STROKARA_EXPORT double lpGetPropertyd(int32_t id);
// The address of the id's field in the current block, NULL for no field.
STROKARA_EXPORT void *lpGetPropertyPointer(int32_t id);

// Starting a stroke in the current block. lpStartLine passes pressure 1 and
// altitude 1; lpStartLineWithPressure passes altitude 1.
STROKARA_EXPORT void lpStartLineWithParams(LPPosition position, float pressure, float altitude);
STROKARA_EXPORT void lpStartLine(LPPosition position);
STROKARA_EXPORT void lpStartLineWithPressure(LPPosition position, float pressure);

// One further input point; the last one of a stroke with isEnd set. Returns
// the number of dabs laid by this call and publishes them. lpAppendingLine
// passes pressure 1 and altitude 0; lpAppendingLineWithPressure altitude 0.
STROKARA_EXPORT uint32_t lpAppendingLineWithParams(bool isEnd, LPPosition position, float pressure,
                                                   float altitude);
STROKARA_EXPORT uint32_t lpAppendingLine(bool isEnd, LPPosition position);
STROKARA_EXPORT uint32_t lpAppendingLineWithPressure(bool isEnd, LPPosition position, float pressure);

// The dab count of the last append call. When `out` is given, the dab array
// is stored there and from then on belongs to the caller, who releases it
// with free(); a second fetch of the same output gives NULL and 0. An array
// that nobody fetched is released by the next append call.
STROKARA_EXPORT uint32_t lpGetLastLineSegmentPoints1V(LPPoint **out);

// Laying, used by the append call.
STROKARA_EXPORT float lpDoStroke(LPPosition position, LPTrace *trace, float s, float length);
STROKARA_EXPORT uint32_t lpDoSegment(LPPosition from, LPPosition to, LPTrace *trace);
STROKARA_EXPORT uint32_t lpDoBezierCurve(LPPosition start, LPPosition control, LPPosition end,
                                         LPTrace *trace);
STROKARA_EXPORT uint32_t lpDoStartStroke(LPPosition first, LPPosition to, LPTrace *trace);

// The trace: storage for 10 dabs to start; it grows by 16 while the capacity
// is below 16, else by 30 (10, 26, 56, 86, ...).
STROKARA_EXPORT void lpInitTrace(LPTrace *trace);
STROKARA_EXPORT void lpClrTrace(LPTrace *trace);
STROKARA_EXPORT void lpFreeTrace(LPTrace *trace);
STROKARA_EXPORT bool lpReAllocTrace(LPTrace *trace);
STROKARA_EXPORT bool lpAddPointInTrace(LPTrace *trace, LPPoint point);

// Geometry.
STROKARA_EXPORT float lpEuclidDistanceOfTwoPosition(LPPosition a, LPPosition b);
STROKARA_EXPORT void lpGetMidPosition(LPPosition a, LPPosition b, LPPosition *out);
STROKARA_EXPORT float lpDotProduct(LPPosition o, LPPosition a, LPPosition b);
STROKARA_EXPORT float lpCrossProduct(LPPosition o, LPPosition a, LPPosition b);
STROKARA_EXPORT bool lp3PositionInLineWithOrder(LPPosition p0, LPPosition p1, LPPosition p2);
STROKARA_EXPORT void lpGetPositionInSegmentGivenLength(LPPosition a, LPPosition b, float t, LPPosition *out);
STROKARA_EXPORT void lpGetPositionInBezierGivenT(LPPosition p0, LPPosition p1, LPPosition p2, float t,
                                                 LPPosition *out);
// The squared speed of the curve is A t^2 + B t + C.
STROKARA_EXPORT void lpGetParaOfBezierLength(LPPosition p0, LPPosition p1, LPPosition p2, float *A, float *B,
                                             float *C);
// Arc length from 0 to t, in closed form.
STROKARA_EXPORT float lpLengthOfQuadraticBezierGivenParam(float A, float B, float C, float t);
// The parameter at which the arc length reaches `length`, searched from t0.
STROKARA_EXPORT float lpGetTInBezierGivenLengthAndParam(float A, float B, float C, float length, float t0);

// Random numbers: rand() / 2^31 in [0, 1), the generator seeded once with
// the time on the first call.
STROKARA_EXPORT float lpRandom(void);
STROKARA_EXPORT float lpUniformRandom(float low, float high);
STROKARA_EXPORT float lpGaussianRandom(float mean, float deviation);

#ifdef __cplusplus
}
#endif
