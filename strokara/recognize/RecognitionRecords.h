#pragma once
// Intermediate records of the recognisers: the fitted bounding rectangle,
// the largest inscribed triangle and quadrangle, and small value pairs.

#include "strokara/recognize/RecognitionResult.h"

// Corners in order around the rectangle, then its rotation in radians.
struct BoundingRectangle {
    RecognitionPoint points[4];
    double rotation;
};

struct TriangleRecord {
    RecognitionPoint points[3];
    double area;
};

// points[0] and points[1] are the ends of the diagonal, points[2] the apex
// beyond points[1] along the stroke, points[3] the apex between the two.
struct QuadrangleRecord {
    RecognitionPoint points[4];
    double area;
};

struct CurvatureMeans {
    float positive;
    float negative;
};

struct SpeedMean {
    double mean;
    double count;
};

// Index of a fold-line point and the side (0: nearest the previous
// stroke's start, 1: nearest its end).
struct NearestPoint {
    float index;
    float side;
};

// The line y = a + b * x.
struct FittedLine {
    double a;
    double b;
};
