#pragma once
// Small stateless helpers of the canvas: unique time-stamp names, random
// integers, byte-wise text comparison, power-of-two texture sizes, the
// bounding size of a turned rectangle and the direction between two points.
// Call from the canvas's main thread (dateString is not guarded).

#include "strokara/StrokaraExport.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <cstdint>

namespace strokara {

class STROKARA_EXPORT Tools {
public:
    // The local time as "yyyyMMddHHmmssSSS", never equal to the value this
    // returned last: successive calls in one process give distinct,
    // increasing names (waits 10 ms and formats again on a repeat).
    static QString dateString();
    // The C library's rand().
    static int64_t randInteger();
    // begin when begin equals end, else begin + (rand() mod |end - begin|).
    static int32_t randValueBegin(int32_t begin, int32_t end);
    // Byte-wise comparison of the UTF-8 forms: negative, 0 or positive.
    static int32_t string(const QString &first, const QString &second);
};

// The smallest power of two not below n, looking at bits 0 to 19 of n only;
// 1 for 0. Used for texture sizes.
STROKARA_EXPORT int64_t ExponentialWithInter(uint32_t n);
// A rectangle at the origin with that size.
STROKARA_EXPORT QRectF RectWithSize(double width, double height);
// The axis-aligned bounding size of `size` turned by `angle` radians.
STROKARA_EXPORT QSizeF CGSizeApplyRotation(QSizeF size, float angle);
// The direction from `from` to `to`: atan(dy / dx), minus pi when dx < 0.
STROKARA_EXPORT float RadianF(QPointF from, QPointF to);
// The same in extended precision; the last result is also kept process-wide
// (lastRadianLD).
STROKARA_EXPORT long double RadianLD(QPointF from, QPointF to);
STROKARA_EXPORT long double lastRadianLD();

} // namespace strokara
