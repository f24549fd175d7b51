/*
 * Turns the input points of a stroke into dabs. A start call resets the stroke state of the
 * current parameter block; append calls gather input and, once enough has come, work out speed,
 * pressure and altitude for a new piece and lay dabs along it as a straight segment or quadratic
 * curve. layPiece() spaces the dabs, lpDoStroke() sizes each one and adds it to the engine's
 * trace, and the append call publishes a copy of that trace. The copy has to be fetched before the
 * next append, which replaces it.
 */
#include "strokara/stroke/LineProcess.h"

#include "strokara/stroke/StrokeEngineState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Property ids of the parameter block.
enum PropertyId : int32_t {
    kRadius = 1,
    kPointsDistanceEnabled = 2,
    kPointsDistance = 3,
    kRadiusTingle = 5,
    kRadiusControlSpeed = 6,
    kRadiusControlPressure = 7,
    kRadiusControlAltitude = 8,
    kMinRadius = 9,
    kMaxRadius = 10,
    kSmoothEnabled = 11,
    kSpeedSencitive = 13,
    kSensitivity = 14,
    kStartRadius = 15,
    kEndRadius = 16,
    kTrackNum = 17,
    kStrokeControlValue = 18,
    kMinPointsDistance = 20,
};

// The smallest step between two dabs, so that a piece always ends even when
// the spacing settings are 0 or negative.
constexpr float kSmallestStep = 0.01f;
// Longer than any piece between two input points on a canvas, whose
// buffers are at most 16384 pixels wide.
constexpr float kLongestPiece = 32768.0f;
// More dabs than any canvas piece needs: the bound of one piece's loop.
constexpr uint32_t kMostStepsPerPiece = 1u << 16;
// Pieces shorter than this have no direction: no dab is placed along them.
constexpr float kShortestPiece = 1e-6f;

// Being constexpr, it lets lpDefaultParaObj be filled in before any run-time initialiser could use
// it. The braces zero the stroke state, which the start call sets.
constexpr LPParaObj defaultBlock()
{
    LPParaObj block{};
    block.radius = 20.0f;
    block.pointsDistanceEnabled = true;
    block.pointsDistance = 0.15f;
    block.radiusTingle = 0.0f;
    block.radiusControl = {0.0f, 0.0f, 0.0f};
    block.minRadius = 0.2f;
    block.maxRadius = 1.0f;
    block.smoothEnabled = true;
    block.speedSencitive = 0.3f;
    block.sensitivity = 50.0f;
    block.startRadius = 0.0f;
    block.endRadius = 0.1f;
    block.trackNum = 0;
    block.strokeControlValue = 100.0f;
    block.minPointsDistance = 0.5f;
    return block;
}

using strokara::StrokeEngineState;

// The state the engine works on: the current canvas's, or the default one.
StrokeEngineState &engine() { return StrokeEngineState::current(); }

// The random numbers' own state; like the platform generator behind them,
// one per process.
struct RandomState {
    bool seeded = false;
    bool haveGaussianSpare = false;
    float gaussianSpare = 0.0f;
};

RandomState &randomState()
{
    static RandomState state;
    return state;
}

LPParaObj &current()
{
    StrokeEngineState &e = engine();
    return e.block ? *e.block : lpDefaultParaObj;
}

enum class FieldType { None, Float, Bool, Int };

// Must agree with fieldPointer() for each id, as storeProperty() and loadProperty() cast the
// pointer by the type given here. Ids without a field, such as 4, 12 and 19, are None here and
// null there.
FieldType fieldType(int32_t id)
{
    switch (id) {
    case kPointsDistanceEnabled:
    case kSmoothEnabled:
        return FieldType::Bool;
    case kTrackNum:
        return FieldType::Int;
    case kRadius: case kPointsDistance: case kRadiusTingle:
    case kRadiusControlSpeed: case kRadiusControlPressure: case kRadiusControlAltitude:
    case kMinRadius: case kMaxRadius: case kSpeedSencitive: case kSensitivity:
    case kStartRadius: case kEndRadius: case kStrokeControlValue: case kMinPointsDistance:
        return FieldType::Float;
    default:
        return FieldType::None;
    }
}

void *fieldPointer(LPParaObj &b, int32_t id)
{
    switch (id) {
    case kRadius: return &b.radius;
    case kPointsDistanceEnabled: return &b.pointsDistanceEnabled;
    case kPointsDistance: return &b.pointsDistance;
    case kRadiusTingle: return &b.radiusTingle;
    case kRadiusControlSpeed: return &b.radiusControl.speed;
    case kRadiusControlPressure: return &b.radiusControl.pressure;
    case kRadiusControlAltitude: return &b.radiusControl.altitude;
    case kMinRadius: return &b.minRadius;
    case kMaxRadius: return &b.maxRadius;
    case kSmoothEnabled: return &b.smoothEnabled;
    case kSpeedSencitive: return &b.speedSencitive;
    case kSensitivity: return &b.sensitivity;
    case kStartRadius: return &b.startRadius;
    case kEndRadius: return &b.endRadius;
    case kTrackNum: return &b.trackNum;
    case kStrokeControlValue: return &b.strokeControlValue;
    case kMinPointsDistance: return &b.minPointsDistance;
    default: return nullptr;
    }
}

// Stores `value` into the id's field, converted to the field's type.
void storeProperty(int32_t id, double value)
{
    // An unknown id gives a null pointer, which the None case leaves untouched. A double carries
    // each int32_t and float value exactly, so one path serves all setters.
    void *field = fieldPointer(current(), id);
    switch (fieldType(id)) {
    case FieldType::Float: *static_cast<float *>(field) = static_cast<float>(value); break;
    case FieldType::Bool: *static_cast<bool *>(field) = value != 0.0; break;
    case FieldType::Int:
        // Out-of-range and NaN values saturate instead of being undefined.
        if (std::isnan(value)) value = 0.0;
        *static_cast<int32_t *>(field) = static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
        break;
    case FieldType::None: break;
    }
}

double loadProperty(int32_t id)
{
    const void *field = fieldPointer(current(), id);
    switch (fieldType(id)) {
    case FieldType::Float: return *static_cast<const float *>(field);
    case FieldType::Bool: return *static_cast<const bool *>(field) ? 1.0 : 0.0;
    case FieldType::Int: return *static_cast<const int32_t *>(field);
    case FieldType::None: break;
    }
    return 0.0;
}

// NaN comes out as 0, because both comparisons with it fail and std::max() then keeps its first
// argument.
float clamp01(float v) { return std::max(0.0f, std::min(v, 1.0f)); }

// Replaces the published output; an array nobody fetched is released.
void publish(LPPoint *points, uint32_t count)
{
    StrokeEngineState &e = engine();
    if (e.pointsOwned) std::free(e.points);
    e.points = points;
    e.numberOfPoints = count;
    e.pointsOwned = points != nullptr;
}

// The spacing loop shared by segments and curves: dabs at path lengths s
// along a piece of length L, placed by `placeAt`.
template <typename PlaceAt>
uint32_t layPiece(float length, LPTrace *trace, PlaceAt placeAt)
{
    LPParaObj &b = current();
    const float step = b.lastRadius * b.pointsDistance;
    uint32_t added = 0;
    if (!(length <= kLongestPiece) || !std::isfinite(b.carryLength)) {
        // Input far outside any canvas (or not a number): lay nothing.
        b.carryLength = 0.0f;
        return 0;
    }
    // With lastRadius 20 and spacing 0.15 the step is 3. A piece of length 10 after a carry of 1
    // gets dabs at 2, 5 and 8 while the radius stays 20; `s` ends at 11 and the new carry is 10 -
    // (11 - 3) = 2. The tolerance of 0.001 lets a dab that falls just past the end still be laid
    // in this piece.
    if (length + b.carryLength > step - 0.001f && length > kShortestPiece) {
        float s = step - b.carryLength;
        float d = 0.0f;
        uint32_t steps = 0;
        while (s < length + 0.001f && steps++ < kMostStepsPerPiece) {
            const uint32_t before = trace->count;
            const float r = lpDoStroke(placeAt(s), trace, s, length);
            added += trace->count - before;
            d = std::max(std::max(b.minPointsDistance, b.pointsDistance * r), kSmallestStep);
            if (!(s + d > s)) break; // the step is lost in the float: the piece is far too long
            s += d;
        }
        b.carryLength = length - (s - d);
        if (std::fabs(b.carryLength) < 0.001f) b.carryLength = 0.0f;
    } else {
        // Nothing due yet (or a piece without length): carry the length on.
        b.carryLength = length + b.carryLength;
    }
    // Added only now: lpDoStroke() takes strokeLength as the length before this piece and adds `s`
    // itself.
    b.strokeLength += length;
    return added;
}

} // namespace

extern "C" {

constinit LPParaObj lpDefaultParaObj = defaultBlock();

void lpInitParaObj(LPParaObj *block)
{
    if (block) *block = defaultBlock();
}

// The block is not copied, so it has to outlive its use here. The default block is stored as null
// but returned as its address, so handing the result back restores the previous choice.
LPParaObj *lpSetParaObj(LPParaObj *block)
{
    StrokeEngineState &e = engine();
    LPParaObj *previous = e.block ? e.block : &lpDefaultParaObj;
    e.block = block == &lpDefaultParaObj ? nullptr : block;
    return previous;
}

void lpSetPropertyf(int32_t id, float value) { storeProperty(id, value); }
void lpSetPropertyi(int32_t id, int32_t value) { storeProperty(id, value); }
void lpSetPropertyb(int32_t id, bool value) { storeProperty(id, value ? 1.0 : 0.0); }
void lpSetPropertyd(int32_t id, double value) { storeProperty(id, value); }
float lpGetPropertyf(int32_t id) { return static_cast<float>(loadProperty(id)); }
int32_t lpGetPropertyi(int32_t id)
{
    const double v = loadProperty(id);
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
bool lpGetPropertyb(int32_t id) { return loadProperty(id) != 0.0; }
double lpGetPropertyd(int32_t id) { return loadProperty(id); }
void *lpGetPropertyPointer(int32_t id) { return fieldPointer(current(), id); }

void lpStartLineWithParams(LPPosition position, float pressure, float altitude)
{
    StrokeEngineState &e = engine();
    LPParaObj &b = current();
    e.needStartDur = false;
    e.needEnd = false;
    b.segState = 0;
    b.lastInput = position;
    b.controlPosition = position;
    b.midPosition = position;
    b.segSpeed = 1.0f;
    b.segPressure = pressure;
    b.segAltitude = altitude;
    // With a control length the start taper is left to lpDoStroke(), which lets the radius grow
    // over strokeControlValue pixels. Without one, startRadius is used as the initial speed value
    // and the taper stays off.
    if (std::fabs(b.startRadius) >= 0.001f) {
        if (std::fabs(b.strokeControlValue) < 0.001f)
            b.segSpeed = b.startRadius;
        else
            e.needStartDur = true;
    }
    b.carryLength = 0.0f;
    b.strokeLength = 0.0f;
    b.lastRadius = 0.0f;
    b.pendingCount = 0;
    b.pendingLength = 0.0f;
    b.pendingPressure = 0.0f;
    b.pendingAltitude = 0.0f;
    b.lastPendingLength = 0.0f;
    lpInitTrace(&e.trace);
    e.radiusFloor = b.minRadius * b.radius;
}

void lpStartLine(LPPosition position) { lpStartLineWithParams(position, 1.0f, 1.0f); }
void lpStartLineWithPressure(LPPosition position, float pressure) { lpStartLineWithParams(position, pressure, 1.0f); }

uint32_t lpAppendingLineWithParams(bool isEnd, LPPosition position, float pressure, float altitude)
{
    StrokeEngineState &e = engine();
    LPParaObj &b = current();
    const int32_t oldState = b.segState;

    const int32_t n = b.pendingCount;
    b.pendingCount = n + 1;
    b.pendingLength += lpEuclidDistanceOfTwoPosition(position, b.lastInput);
    b.lastInput = position;
    b.pendingPressure += pressure;
    b.pendingAltitude += altitude;

    LPPosition end = position;
    float f;
    if (isEnd) {
        b.segState = 3;
        if (std::fabs(b.endRadius) >= 0.001f) e.needEnd = true;
        e.trace.count = 0;
        f = b.segSpeed;
    } else {
        // Holds input back until trackNum points are waiting: with trackNum 2, two calls return 0
        // and the third lays a piece for all three. An end call skips this, so the stroke still
        // reaches its last point.
        if (n < b.trackNum) {
            publish(nullptr, 0);
            return 0;
        }
        // Curves run from midpoint to midpoint with the input point between them as control, so
        // neighbouring pieces meet in a common direction. The last piece runs to the input
        // position itself.
        lpGetMidPosition(b.controlPosition, position, &end);
        e.trace.count = 0;
        float average;
        if (oldState == 0) {
            b.segState = 1;
            average = b.pendingLength / static_cast<float>(n + 1);
        } else {
            b.segState = 2;
            // Both pieces' lengths are averaged over all their moves: trackNum + 1 in the previous
            // piece and n + 1 in this one.
            average = (b.lastPendingLength + b.pendingLength) / static_cast<float>(b.trackNum + n + 2);
        }
        // Slow input gives 1 and fast input falls to 0. With sensitivity 50, an average below 5
        // gives 1, 8 gives 1 - 8 / 50 = 0.84, and 50 or more gives 0.
        if (0.1f * b.sensitivity > average)
            f = 1.0f;
        else
            f = std::max(0.0f, 1.0f - average / b.sensitivity);
    }

    const double sensitive = b.speedSencitive;
    // Speed and pressure move only part of the way to the new reading. From speed 1 with
    // speedSencitive 0.3, an `f` of 0.84 gives 0.952. Pressure that is -1 from the start call on
    // stays -1, the value lpDoStroke() tests for; altitude is not smoothed over pieces.
    e.newSegSpeed = static_cast<float>(f * sensitive + b.segSpeed * (1.0 - sensitive));
    e.newSegPressure = static_cast<float>(0.2 * b.pendingPressure / (n + 1) + 0.8 * b.segPressure);
    e.newSegAltitude = b.pendingAltitude / static_cast<float>(n + 1);

    if (!b.pointsDistanceEnabled) {
        // One dab at the input itself; equal lengths make `q` 1, so it takes the new values in
        // full. strokeLength is added by hand, since layPiece() is not involved.
        lpDoStroke(position, &e.trace, b.pendingLength, b.pendingLength);
        b.strokeLength += b.pendingLength;
    } else if (!b.smoothEnabled) {
        if (oldState == 0)
            lpDoStartStroke(b.controlPosition, position, &e.trace);
        else
            lpDoSegment(b.controlPosition, position, &e.trace);
    } else {
        if (oldState == 0)
            lpDoStartStroke(b.controlPosition, end, &e.trace);
        else
            lpDoBezierCurve(b.midPosition, b.controlPosition, end, &e.trace);
    }

    // These move on only after the dabs are laid, because lpDoStroke() blends from the old seg
    // values to the new ones.
    b.midPosition = end;
    b.controlPosition = position;
    b.segPressure = e.newSegPressure;
    b.segAltitude = e.newSegAltitude;
    b.segSpeed = e.newSegSpeed;
    b.pendingCount = 0;
    b.lastPendingLength = b.pendingLength;
    b.pendingLength = 0.0f;
    b.pendingPressure = 0.0f;
    b.pendingAltitude = 0.0f;

    const uint32_t count = e.trace.count;
    if (count > 0) {
        auto *out = static_cast<LPPoint *>(std::malloc(sizeof(LPPoint) * count));
        if (out) {
            std::memcpy(out, e.trace.points, sizeof(LPPoint) * count);
            publish(out, count);
        } else {
            std::printf("为 _lpPoints 分配空间失败！\n");
            publish(nullptr, 0);
        }
        // Sets the first spacing of the next piece and the radius from which the end taper starts.
        // It is unchanged when no dab was laid.
        b.lastRadius = e.trace.points[count - 1].radius;
    } else {
        publish(nullptr, 0);
    }

    if (isEnd) lpFreeTrace(&e.trace);
    return engine().numberOfPoints;
}

uint32_t lpAppendingLine(bool isEnd, LPPosition position) { return lpAppendingLineWithParams(isEnd, position, 1.0f, 0.0f); }
uint32_t lpAppendingLineWithPressure(bool isEnd, LPPosition position, float pressure)
{
    return lpAppendingLineWithParams(isEnd, position, pressure, 0.0f);
}

uint32_t lpGetLastLineSegmentPoints1V(LPPoint **out)
{
    StrokeEngineState &e = engine();
    const uint32_t count = e.numberOfPoints;
    // With a null `out` this only reports the count, which stays readable after the array has been
    // taken.
    if (!out) return count;
    if (!e.pointsOwned) {
        // Nothing laid, or already handed out: an array is never given twice.
        *out = nullptr;
        return 0;
    }
    *out = e.points;
    // From here on the caller owns the array and has to release it with free().
    e.pointsOwned = false;
    e.points = nullptr;
    return count;
}

float lpDoStroke(LPPosition position, LPTrace *trace, float s, float length)
{
    StrokeEngineState &e = engine();
    LPParaObj &b = current();
    const float q = length > 0.0f ? s / length : 1.0f;
    const float R = b.radius;
    const float mid = (b.minRadius + b.maxRadius) / 2.0f;

    float pressure = -1.0f;
    if (e.newSegPressure != -1.0f) pressure = clamp01(b.segPressure + (e.newSegPressure - b.segPressure) * q);
    const float altitude = clamp01(b.segAltitude + (e.newSegAltitude - b.segAltitude) * q);
    const float speed = clamp01(b.segSpeed + (e.newSegSpeed - b.segSpeed) * q);

    float ratio = mid;
    const float cp = b.radiusControl.pressure;
    // Zero weight leaves the midpoint of the two limits. A positive weight widens with pressure, a
    // negative one thins. With limits 0.2 and 1 the midpoint is 0.6; weight 1 then spans 0.2 to 1,
    // and pressure 0.5 gives k = 0.707 and a ratio of about 0.43.
    if (cp != 0.0f && pressure != -1.0f) {
        const float k = static_cast<float>(std::cos(pressure * kPi / 2.0));
        if (cp < 0.0f) {
            const float lo = std::max(0.0f, mid - std::sqrt(std::fabs(cp)));
            ratio = lo + (mid - lo) * k;
        } else {
            const float lo = cp * b.minRadius + (1.0f - cp) * mid;
            const float hi = std::min(mid + cp, b.maxRadius);
            ratio = lo + (hi - lo) * (1.0f - k);
        }
    }
    const float cv = b.radiusControl.speed;
    // Speed 1 means slow. A positive weight pulls fast strokes towards minRadius, a negative one
    // slow strokes: with weight 1, ratio 0.6, minRadius 0.2 and speed 0.25, `w` is 0.5 and the
    // ratio becomes 0.4.
    if (cv != 0.0f) {
        const float w = std::sqrt(speed);
        if (cv < 0.0f) {
            const float base = (cv + 1.0f) * ratio - cv * b.minRadius;
            ratio = base + (ratio - base) * (1.0f - w);
        } else {
            const float base = cv * b.minRadius + (1.0f - cv) * ratio;
            ratio = base + (ratio - base) * w;
        }
    }
    // Altitude is added after the limits, so it can take the ratio past maxRadius. It counts from
    // 0.7 up: 0.85 adds half the weight, 1 all of it.
    ratio = std::max(std::min(ratio, b.maxRadius), b.minRadius);
    const float ca = b.radiusControl.altitude;
    if (ca != 0.0f && altitude >= 0.7f) ratio += ca * (altitude - 0.7f) / 0.3f;

    float radius = ratio * R;
    // Start taper: with a radius of 20, startRadius 0.1 and strokeControlValue 100, the limit at
    // 50 pixels is 20 * 0.55 = 11. It is only an upper limit, so light pressure can still make the
    // dab thinner.
    if (e.needStartDur) {
        const float dist = s + b.strokeLength;
        if (dist > b.strokeControlValue)
            e.needStartDur = false;
        else
            radius = std::min(radius, R * (b.startRadius + (1.0f - b.startRadius) * dist / b.strokeControlValue));
    }
    // The end taper replaces the result so far, going linearly from the last radius to R *
    // endRadius: from 12 towards 2, the middle of the piece gets 7.
    if (e.needEnd) radius = b.lastRadius + (R * b.endRadius - b.lastRadius) * q;
    if (std::fabs(b.radiusTingle) >= 0.001f) {
        // A positive setting only shrinks the dab, by a random share; the stroke's floor then
        // keeps it from becoming too thin.
        const float lo = (1.0f - b.radiusTingle) * radius;
        radius = lo + lpRandom() * (radius - lo);
        radius = std::max(radius, e.radiusFloor);
    }
    // The radius is returned even when no dab is added, as layPiece() derives its next step from
    // it.
    if (radius > 0.0f && trace) lpAddPointInTrace(trace, LPPoint{position, radius, {pressure, altitude, speed}});
    return radius;
}

uint32_t lpDoSegment(LPPosition from, LPPosition to, LPTrace *trace)
{
    const float length = lpEuclidDistanceOfTwoPosition(from, to);
    return layPiece(length, trace, [&](float s) {
        LPPosition p;
        lpGetPositionInSegmentGivenLength(from, to, s / length, &p);
        return p;
    });
}

uint32_t lpDoBezierCurve(LPPosition start, LPPosition control, LPPosition end, LPTrace *trace)
{
    if (lp3PositionInLineWithOrder(start, control, end)) return lpDoSegment(start, end, trace);
    float A, B, C;
    lpGetParaOfBezierLength(start, control, end, &A, &B, &C);
    const float length = lpLengthOfQuadraticBezierGivenParam(A, B, C, 1.0f);
    float tPrevious = 0.0f;
    return layPiece(length, trace, [&](float s) {
        // The path lengths only grow within a piece, so the search can start from the last t
        // found.
        tPrevious = lpGetTInBezierGivenLengthAndParam(A, B, C, s, tPrevious);
        LPPosition p;
        lpGetPositionInBezierGivenT(start, control, end, tPrevious, &p);
        return p;
    });
}

uint32_t lpDoStartStroke(LPPosition first, LPPosition to, LPTrace *trace)
{
    LPParaObj &b = current();
    const uint32_t before = trace ? trace->count : 0;
    // This radius has to be known before lpDoSegment(), since layPiece() derives the first step
    // from lastRadius. An `s` of 0 gives the dab the start values.
    b.lastRadius = lpDoStroke(first, trace, 0.0f, 1.0f);
    const uint32_t startAdded = trace ? trace->count - before : 0;
    return startAdded + lpDoSegment(first, to, trace);
}

void lpInitTrace(LPTrace *trace)
{
    if (!trace) return;
    // Frees the old storage first, so `trace` must be zeroed or hold an earlier trace; a stray
    // pointer value would be passed to free().
    lpFreeTrace(trace);
    trace->points = static_cast<LPPoint *>(std::malloc(sizeof(LPPoint) * 10));
    if (trace->points) {
        trace->capacity = 10;
    } else {
        std::printf("为 t->points 分配空间失败！\n");
        trace->capacity = 0;
    }
    trace->count = 0;
}

void lpClrTrace(LPTrace *trace)
{
    if (trace) trace->count = 0;
}

void lpFreeTrace(LPTrace *trace)
{
    if (!trace) return;
    std::free(trace->points);
    trace->points = nullptr;
    trace->count = 0;
    trace->capacity = 0;
}

bool lpReAllocTrace(LPTrace *trace)
{
    if (!trace) return false;
    const uint32_t grown = trace->capacity + (trace->capacity < 16 ? 16 : 30);
    auto *points = static_cast<LPPoint *>(std::realloc(trace->points, sizeof(LPPoint) * grown));
    // A failed realloc() leaves the old block intact, so the trace keeps its dabs and only the new
    // one is refused.
    if (!points) {
        std::printf("为 t->points 分配空间失败！采用旧空间！\n");
        return false;
    }
    trace->points = points;
    trace->capacity = grown;
    return true;
}

bool lpAddPointInTrace(LPTrace *trace, LPPoint point)
{
    if (!trace) return false;
    if (trace->count >= trace->capacity && !lpReAllocTrace(trace)) return false;
    trace->points[trace->count++] = point;
    return true;
}

float lpEuclidDistanceOfTwoPosition(LPPosition a, LPPosition b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

void lpGetMidPosition(LPPosition a, LPPosition b, LPPosition *out)
{
    if (out) *out = {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

float lpDotProduct(LPPosition o, LPPosition a, LPPosition b)
{
    return (a.x - o.x) * (b.x - o.x) + (a.y - o.y) * (b.y - o.y);
}

float lpCrossProduct(LPPosition o, LPPosition a, LPPosition b)
{
    return (a.x - o.x) * (b.y - o.y) - (b.x - o.x) * (a.y - o.y);
}

bool lp3PositionInLineWithOrder(LPPosition p0, LPPosition p1, LPPosition p2)
{
    // A small cross product puts the points on a line, and a dot product seen from p1 that is not
    // clearly positive puts p1 between the others. For x values 0, 5, 10 it is -25 and passes; for
    // 0, 15, 10 it is 75, as the curve turns back, and fails.
    return std::fabs(lpCrossProduct(p0, p1, p2)) < 0.101f && lpDotProduct(p1, p0, p2) < 0.101f;
}

void lpGetPositionInSegmentGivenLength(LPPosition a, LPPosition b, float t, LPPosition *out)
{
    if (out) *out = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

void lpGetPositionInBezierGivenT(LPPosition p0, LPPosition p1, LPPosition p2, float t, LPPosition *out)
{
    if (!out) return;
    const float u = 1.0f - t;
    out->x = u * u * p0.x + 2.0f * t * u * p1.x + t * t * p2.x;
    out->y = u * u * p0.y + 2.0f * t * u * p1.y + t * t * p2.y;
}

void lpGetParaOfBezierLength(LPPosition p0, LPPosition p1, LPPosition p2, float *A, float *B, float *C)
{
    // The derivative of the curve is 2at + b, so its squared speed is At^2 + Bt + C with A =
    // 4|a|^2, B = 4(a . b) and C = |b|^2. The points (0, 0), (1, 0), (1, 1) give 8, -8 and 4.
    const float ax = p0.x - 2.0f * p1.x + p2.x;
    const float ay = p0.y - 2.0f * p1.y + p2.y;
    const float bx = 2.0f * (p1.x - p0.x);
    const float by = 2.0f * (p1.y - p0.y);
    if (A) *A = 4.0f * (ax * ax + ay * ay);
    if (B) *B = 4.0f * (ax * bx + ay * by);
    if (C) *C = bx * bx + by * by;
}

float lpLengthOfQuadraticBezierGivenParam(float fA, float fB, float fC, float ft)
{
    // The speed is sqrt(A t^2 + B t + C). The closed form is evaluated in
    // double precision; the two degenerate families, where it turns into
    // 0/0 or 0 * log(0), are integrated exactly on their own.
    const double A = fA, B = fB, C = std::max(0.0, double(fC)), t = ft;
    if (A <= 1e-12 * std::max(1.0, C)) {
        // No acceleration (then B is 0 too): constant speed.
        return static_cast<float>(std::sqrt(std::max(0.0, A * t * t + B * t + C)) * t);
    }
    const double sA = std::sqrt(A), sC = std::sqrt(C);
    const double discriminant = 4.0 * A * C - B * B;
    if (discriminant <= 1e-9 * 4.0 * A * C) {
        // Velocity parallel to the acceleration: speed = |sqrt(A) u + sign(B) sqrt(C)|.
        if (B >= 0.0) return static_cast<float>(sA * t * t / 2.0 + sC * t);
        // At u0 the speed reaches 0 and the point turns back; beyond it the length keeps growing.
        // With sA 2, sC 1 and t 1, u0 is 0.5 and the two halves add 0.25 each.
        const double u0 = sC / sA;
        if (t <= u0) return static_cast<float>(sC * t - sA * t * t / 2.0);
        return static_cast<float>(C / (2.0 * sA) + sA * (t - u0) * (t - u0) / 2.0);
    }
    const double Q = std::sqrt(std::max(0.0, A * t * t + B * t + C));
    const double numerator = 2.0 * sA * (2.0 * A * t * Q + B * (Q - sC))
        + (B * B - 4.0 * A * C) * (std::log(2.0 * sA * sC + B) - std::log(2.0 * sA * Q + 2.0 * A * t + B));
    return static_cast<float>(numerator / (8.0 * A * sA));
}

float lpGetTInBezierGivenLengthAndParam(float A, float B, float C, float length, float t0)
{
    // Bisection between the last t and just past 1, so that the curve's end stays within reach. It
    // stops within 0.01 pixels of the wanted length or when the bracket is down to 0.001, and the
    // result is never below t0.
    float lo = t0;
    float hi = 1.001f;
    while (hi > lo + 0.001f) {
        const float m = (lo + hi) / 2.0f;
        const float l = lpLengthOfQuadraticBezierGivenParam(A, B, C, m);
        if (std::fabs(l - length) < 0.01f) return m;
        if (l < length)
            lo = m;
        else
            hi = m;
    }
    return lo;
}

float lpRandom(void)
{
    RandomState &r = randomState();
    if (!r.seeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        r.seeded = true;
    }
    // Rounding the quotient to float could give 1.0 for the largest values.
    const float value = static_cast<float>(static_cast<double>(std::rand()) / 2147483648.0);
    return std::min(value, std::nextafter(1.0f, 0.0f));
}

float lpUniformRandom(float low, float high) { return low + lpRandom() * (high - low); }

float lpGaussianRandom(float mean, float deviation)
{
    RandomState &r = randomState();
    if (r.haveGaussianSpare) {
        r.haveGaussianSpare = false;
        return mean + deviation * r.gaussianSpare;
    }
    double u1, u2, S;
    // Polar method: points are drawn until one falls inside the unit circle; 0 is refused because
    // of the logarithm. Each accepted point gives two values.
    do {
        u1 = 2.0 * lpRandom() - 1.0;
        u2 = 2.0 * lpRandom() - 1.0;
        S = u1 * u1 + u2 * u2;
    } while (S <= 0.0 || S >= 1.0);
    const double scale = std::sqrt(-2.0 * std::log(S) / S);
    // Kept without mean and deviation, so the next call can apply its own.
    r.gaussianSpare = static_cast<float>(u2 * scale);
    r.haveGaussianSpare = true;
    return mean + deviation * static_cast<float>(u1 * scale);
}

} // extern "C"
