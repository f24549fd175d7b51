#pragma once
// Plain C types of the stroke engine: dab positions, control values, dabs,
// the growable dab trace and the stroke parameter block. They are shared by
// the engine, the brush dynamics and the dab renderers, and keep a C layout
// so the exported lp... functions have C-compatible signatures.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A position in canvas-buffer pixels (origin top left, y down).
typedef struct LPPosition {
    float x;
    float y;
} LPPosition;

// In a dab: pen pressure (0..1, -1 without pressure), pen altitude (0..1) and
// the smoothed speed factor (0..1, 1 = slow). As a control setting: the
// weights with which pressure, altitude and speed act on one quantity.
typedef struct LPControlParams {
    float pressure;
    float altitude;
    float speed;
} LPControlParams;

// One dab: six floats, in this order.
typedef struct LPPoint {
    LPPosition position;
    float radius;
    LPControlParams control;
} LPPoint;

// The dab list being built. `points` is malloc'ed storage.
typedef struct LPTrace {
    LPPoint *points;
    uint32_t count;
    uint32_t capacity;
} LPTrace;

// A stroke parameter block: the brush settings (reachable by property id,
// see LineProcess.h) followed by the state of the stroke in progress.
typedef struct LPParaObj {
    float radius;                    // id 1
    bool pointsDistanceEnabled;      // id 2
    float pointsDistance;            // id 3
    float radiusTingle;              // id 5
    LPControlParams radiusControl;   // ids 7 (pressure), 8 (altitude), 6 (speed)
    float minRadius;                 // id 9
    float maxRadius;                 // id 10
    bool smoothEnabled;              // id 11
    float speedSencitive;            // id 13
    float sensitivity;               // id 14
    float startRadius;               // id 15
    float endRadius;                 // id 16
    int32_t trackNum;                // id 17
    float strokeControlValue;        // id 18

    // Per-stroke state, reset by the start call.
    int32_t segState;                // 0 started, 1 first piece, 2 later pieces, 3 ended
    LPPosition lastInput;
    LPPosition controlPosition;
    LPPosition midPosition;
    float carryLength;
    float strokeLength;
    float lastRadius;
    float segPressure;
    float segAltitude;
    float segSpeed;
    int32_t pendingCount;
    float pendingLength;
    float pendingPressure;
    float pendingAltitude;
    float lastPendingLength;

    float minPointsDistance;         // id 20
} LPParaObj;

#ifdef __cplusplus
}
#endif
