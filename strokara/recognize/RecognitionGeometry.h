#pragma once
// Small geometric helpers shared by the recognisers (not exported).

#include "strokara/recognize/RecognitionRecords.h"
#include "strokara/recognize/RecognitionResult.h"

#include <QtCore/QLoggingCategory>

namespace strokara::recognition {

Q_DECLARE_LOGGING_CATEGORY(lcRecognition)

// The value of pi the recognisers' degree conversions use.
inline constexpr double kPi = 3.1415926;

double distance(RecognitionPoint a, RecognitionPoint b);
double length(double x, double y);

// Truncates toward zero like a C cast, but clamps values outside the int32
// range and maps NaN to 0, so extreme coordinates stay defined behaviour.
int32_t truncToInt(double value);

// Direction of the side p -> q in degrees, -90 to 90; 90 when vertical.
double sideDirection(RecognitionPoint p, RecognitionPoint q);
bool isNearHorizontal(double direction);
bool isNearVertical(double direction);

// Angle at b between b->a and b->c in degrees; 0 when a side is empty.
double angleAt(RecognitionPoint a, RecognitionPoint b, RecognitionPoint c);

// Foot of p on the line through a and b (a itself when a equals b).
RecognitionPoint footOnLine(RecognitionPoint p, RecognitionPoint a, RecognitionPoint b);

// Intersection of the line through p with direction (dx1, dy1) and the line
// through q with direction (dx2, dy2); false when they are parallel.
bool intersectLines(RecognitionPoint p, double dx1, double dy1, RecognitionPoint q, double dx2,
                    double dy2, RecognitionPoint &out);

RecognitionPoint makePoint(double x, double y);
bool samePoint(RecognitionPoint a, RecognitionPoint b);

} // namespace strokara::recognition

// Constructions shared by the closed-shape recogniser and its variants.
namespace strokara::recognition {

// The rectangle and quadrangle rules that follow a passing rectangularity
// test: the fitted rectangle, or the quadrangle judged, or code 10.
RecognitionResult classifyQuadrangle(double rect, double ext, const QuadrangleRecord &quad,
                                     const BoundingRectangle &bounds);

// A triangle result (code 1) from the largest triangle, regularised.
RecognitionResult regularisedTriangle(const TriangleRecord &triangle);

// The square of side (a + b) / 2 centred in the bounding rectangle, turned
// by its rotation.
RecognitionQuadrangle squareOn(const BoundingRectangle &bounds);

// Whether some adjacent pair of sides differs by less than `limit`.
bool adjacentSidesNearlyEqual(const RecognitionQuadrangle &quad, double limit);

// Whether the four corners are all within `tolerance` degrees of 90.
bool cornersNearlyRight(const RecognitionQuadrangle &quad, double tolerance);

// The corner of the triangle that gets an exact right angle at `vertex`
// (0, 1 or 2): the index of the corner moved and its new position.
int rightAngleCorrection(const RecognitionTriangle &tri, int vertex, RecognitionPoint &moved);

// The isosceles reflection for apex `apex` (0 = A, 1 = B, 2 = C): the
// index of the corner replaced and its new position.
int isoscelesCorrection(const RecognitionTriangle &tri, int apex, RecognitionPoint &moved);

} // namespace strokara::recognition
