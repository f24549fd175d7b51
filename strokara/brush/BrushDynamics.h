#pragma once
// Brush dynamics: per-dab variations ("tingles") of a textured brush - copy
// count, copy position, colour, hue, angle, roundness, size, tip index,
// opacity and flow - shaped by the dab's pressure, tilt and speed through a
// control setting, plus the direction function and an RGB/HSV conversion.
//
// Every rule exists twice: as a plain function (RadiusTingle, ...) and as a
// shared, immutable function pointer (radiusTingleBlock, ...) that the dab
// renderers call. The two forms differ only in RoundnessTingle (one random
// step instead of two), FlowTingle (pressure spans minFlow..maxFlow) and
// OpacityTingle (its jitter spread); Radian and PositionTingle keep separate
// memories per form.
//
// Random numbers: while the debug switch is on, rules that take a dab index
// use the fixed table PreRandD(index); otherwise drand48(). RadiusTingle and
// HSVTingle always use drand48(). Module state (debug switch, last angles,
// remembered positions) is the current BrushDynamicsState: a canvas's own
// while it paints, else the process's default; call from the painting
// thread only.

#include "strokara/StrokaraExport.h"
#include "strokara/stroke/LPTypes.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RgbType {
    float r;
    float g;
    float b;
} RgbType;

typedef struct HsvType {
    float h;
    float s;
    float v;
} HsvType;

STROKARA_EXPORT RgbType RgbTypeMake(float r, float g, float b);
STROKARA_EXPORT HsvType HsvTypeMake(float h, float s, float v);
// A. R. Smith's hexcone conversion, hue in 0..1. A grey gives hue 0 and pure
// red hue 1.0; Hsv_to_Rgb takes a sextant value of exactly 0 as 0.01.
STROKARA_EXPORT HsvType Rgb_to_Hsv(RgbType rgb);
STROKARA_EXPORT RgbType Hsv_to_Rgb(HsvType hsv);

STROKARA_EXPORT void SetDebugModel(bool flag);
STROKARA_EXPORT bool IsDebugModel(void);
// The fixed debug tables: floats in [0, 1) and integers in 0..1023.
STROKARA_EXPORT float PreRandD(int32_t index);
STROKARA_EXPORT int32_t PreRandI(int32_t index);

typedef uint32_t (*DistributionCountTingleFn)(LPPoint dab, uint32_t count, float tingle, int32_t index,
                                              LPControlParams control);
typedef LPPosition (*PositionTingleFn)(LPPoint dab, float distribution, bool twoAxes, int32_t index,
                                       float direction, LPControlParams control);
typedef RgbType (*ColorTingleFn)(LPPoint dab, RgbType color, RgbType back, float tingle, int32_t index,
                                 LPControlParams control);
typedef RgbType (*HSVTingleFn)(RgbType color, float hueTingle, float saturationTingle, float brightnessTingle);
typedef float (*RadianTingleFn)(LPPoint dab, float angle, float direction, float tingle, bool follow,
                                int32_t index, LPControlParams control);
typedef float (*RoundnessTingleFn)(LPPoint dab, float roundness, float tingle, float unused, int32_t index,
                                   LPControlParams control);
typedef uint32_t (*TextureIndexTingleFn)(LPPoint dab, uint32_t count, bool random, int32_t index,
                                         LPControlParams control);
typedef float (*OpacityTingleFn)(float opacity, float tingle, int32_t type, int32_t length, float floor,
                                 int32_t index, LPControlParams pressureAltitudeSpeed);
typedef float (*FlowTingleFn)(LPPoint dab, float flow, float tingle, float decay, float minFlow, float maxFlow,
                              int32_t index, LPControlParams control);
typedef float (*RadiusTingleFn)(float halfSize, float floor, float tingle);
typedef float (*RadianFn)(LPPosition from, LPPosition to);

STROKARA_EXPORT uint32_t DistributionCountTingle(LPPoint dab, uint32_t count, float tingle, int32_t index,
                                                 LPControlParams control);
STROKARA_EXPORT LPPosition PositionTingle(LPPoint dab, float distribution, bool twoAxes, int32_t index,
                                          float direction, LPControlParams control);
STROKARA_EXPORT RgbType ColorTingle(LPPoint dab, RgbType color, RgbType back, float tingle, int32_t index,
                                    LPControlParams control);
STROKARA_EXPORT RgbType HSVTingle(RgbType color, float hueTingle, float saturationTingle,
                                  float brightnessTingle);
STROKARA_EXPORT float RadianTingle(LPPoint dab, float angle, float direction, float tingle, bool follow,
                                   int32_t index, LPControlParams control);
STROKARA_EXPORT float RoundnessTingle(LPPoint dab, float roundness, float tingle, float unused, int32_t index,
                                      LPControlParams control);
STROKARA_EXPORT uint32_t TextureIndexTingle(LPPoint dab, uint32_t count, bool random, int32_t index,
                                            LPControlParams control);
STROKARA_EXPORT float OpacityTingle(float opacity, float tingle, int32_t type, int32_t length, float floor,
                                    int32_t index, LPControlParams pressureAltitudeSpeed);
STROKARA_EXPORT float FlowTingle(LPPoint dab, float flow, float tingle, float decay, float minFlow,
                                 float maxFlow, int32_t index, LPControlParams control);
STROKARA_EXPORT float RadiusTingle(float halfSize, float floor, float tingle);
STROKARA_EXPORT float Radian(LPPosition from, LPPosition to);

extern STROKARA_EXPORT const DistributionCountTingleFn distributionCountTingleBlock;
extern STROKARA_EXPORT const PositionTingleFn positionTingleBlock;
extern STROKARA_EXPORT const ColorTingleFn colorTingleBlock;
extern STROKARA_EXPORT const HSVTingleFn hsvTingleBlock;
extern STROKARA_EXPORT const RadianTingleFn radianTingleBlock;
extern STROKARA_EXPORT const RoundnessTingleFn roundnessTingleBlock;
extern STROKARA_EXPORT const TextureIndexTingleFn textureIndexTingleBlock;
extern STROKARA_EXPORT const OpacityTingleFn opacityTingleBlock;
extern STROKARA_EXPORT const FlowTingleFn flowTingleBlock;
extern STROKARA_EXPORT const RadiusTingleFn radiusTingleBlock;
extern STROKARA_EXPORT const RadianFn radianBlock;

#ifdef __cplusplus
}
#endif
