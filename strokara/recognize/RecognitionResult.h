#pragma once
// The record that carries a recognised shape, and the point type that every
// recogniser works on.
//
// All recognition geometry is in recognition space: canvas-buffer pixels
// divided by the canvas's recognition scale and rounded to whole units.
// The records are plain data with C layout; the exported recognisers pass
// them by value.
//
// Ownership: a result of type 6 (fold line) points at an array allocated
// by the recogniser with new[]; whoever holds the result releases it once,
// with strokara::releaseShapeMemory(). Every other type owns nothing.

#include "strokara/StrokaraExport.h"

#include <cstdint>

struct RecognitionPoint {
    float x;
    float y;
};

struct RecognitionLine {
    RecognitionPoint start;
    RecognitionPoint end;
};

struct RecognitionTriangle {
    RecognitionPoint points[3];
};

struct RecognitionCircle {
    RecognitionPoint center;
    int32_t radius;
};

// Width and height are the full sides of the fitted rectangle.
struct RecognitionEllipse {
    float width;
    float height;
    RecognitionPoint center;
    double rotation; // radians
};

// Corners in order around the figure.
struct RecognitionRectangle {
    RecognitionPoint points[4];
    double rotation; // radians, as the bounding rectangle was found
};

struct RecognitionCurve {
    RecognitionPoint *points; // new[]-allocated, see the ownership note above
    int32_t count;
};

// A * x^2 + B * x * y + C * y^2 + D * x + E * y + F = 0, F fixed at -1.
struct RecognitionConic {
    float coefficients[6];
};

struct RecognitionQuadrangle {
    RecognitionPoint points[4];
};

struct RecognitionArrow {
    RecognitionPoint start;
    RecognitionPoint tip;
    RecognitionPoint head1;
    RecognitionPoint head2;
};

union Output {
    RecognitionLine line;
    RecognitionTriangle triangle;
    RecognitionCircle circle;
    RecognitionEllipse ellipse;
    RecognitionRectangle rectangle;
    RecognitionCurve curve;
    RecognitionConic conic;
    RecognitionQuadrangle quadrangle;
    RecognitionArrow arrow;
};

// Shape codes of RecognitionResult::type.
enum RecognitionShapeCode : int32_t {
    RecognitionShapeLine = 0,
    RecognitionShapeTriangle = 1,
    RecognitionShapeRectangle = 2,
    RecognitionShapeCircle = 3,
    RecognitionShapeEllipse = 4,
    RecognitionShapeQuadrilateral = 5,
    RecognitionShapeFoldLine = 6,
    RecognitionShapeConic = 7,
    RecognitionShapeArrow = 8,
    RecognitionShapeParallelogram = 9,
    RecognitionShapeNone = 10,
};

struct RecognitionResult {
    int32_t type;
    Output output;
};

namespace strokara {

// A result of `type` with every geometry field zero.
STROKARA_EXPORT RecognitionResult makeRecognitionResult(int32_t type);

// Releases the fold line's point array of a type-6 result and clears the
// pointer; does nothing for other types. Safe to call twice.
STROKARA_EXPORT void releaseShapeMemory(RecognitionResult &result);

} // namespace strokara
