/*
 * Computes the variations of a dab: a base value is scaled by the control response to pressure,
 * speed and altitude, then usually jittered by a random number. The rules live in the unnamed
 * namespace; the exported functions and the block pointers at the end both lead to them, with a
 * flag, a step count or a separate memory where the two forms differ. Random numbers for indexed
 * rules come through randomFor(), which reads the debug switch of the current state. Position and
 * angle rules also write to that state, so their results depend on the order of calls.
 */
#include "strokara/brush/BrushDynamics.h"

#include "strokara/brush/BrushDynamicsState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

using strokara::BrushDynamicsState;
using PositionMemory = BrushDynamicsState::PositionMemory;

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kTableSize = 1024;

// The debug tables: their first entries are fixed, the rest come from a
// fixed 64-bit generator (SplitMix64), so every build has the same tables.
constexpr uint64_t splitMix(uint64_t &state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::array<float, kTableSize> makeFloatTable()
{
    std::array<float, kTableSize> table{};
    table[0] = 0.3965f;
    table[1] = 0.8405f;
    table[2] = 0.3533f;
    table[3] = 0.4466f;
    // Changing the seed or the order of the draws changes the entries from index 4 on, and with
    // them the results in debug mode.
    uint64_t state = 0x51A7E5D0F1EE7ull;
    for (int32_t i = 4; i < kTableSize; ++i)
        table[i] = static_cast<float>(splitMix(state) >> 40) / 16777216.0f; // 24 bits: exact, below 1
    return table;
}

constexpr std::array<int32_t, kTableSize> makeIntTable()
{
    std::array<int32_t, kTableSize> table{};
    table[0] = 423;
    table[1] = 753;
    table[2] = 217;
    table[3] = 42;
    uint64_t state = 0x1D7AB1E5ull;
    for (int32_t i = 4; i < kTableSize; ++i)
        table[i] = static_cast<int32_t>(splitMix(state) % kTableSize);
    return table;
}

// Both tables are computed at compile time, so they are ready before any static initialiser runs.
constexpr std::array<float, kTableSize> FloatValue = makeFloatTable();
constexpr std::array<int32_t, kTableSize> IntValue = makeIntTable();

// The debug switch and remembered values: the current canvas's, or the default.
BrushDynamicsState &state() { return BrushDynamicsState::current(); }

int32_t tableSlot(int64_t index)
{
    // The remainder keeps the sign of the index in C++: -1 gives -1, which is moved to slot 1023,
    // while 1025 gives slot 1.
    const int64_t slot = index % kTableSize;
    return static_cast<int32_t>(slot < 0 ? slot + kTableSize : slot);
}

// The random number of a rule that takes a dab index.
double randomFor(int64_t index)
{
    // In debug mode the same index gives the same number again, so a rule that draws twice with
    // one index gets two equal values; drand48() moves on with each call.
    return state().isDebug ? FloatValue[tableSlot(index)] : drand48();
}

// When lo exceeds hi, lo wins. A NaN v also comes out as lo, because both comparisons with it are
// false.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// k of the pressure step: harder pressure lowers (negative weight) or
// raises (positive weight) the value.
double pressureK(double weight, double pressure)
{
    // Runs from 1 at no pressure to 0 at full pressure. At 0.5 it is about 0.707, so a negative
    // weight gives 0.707 and a positive one 0.293.
    const double c = std::cos(pressure * kPi / 2.0);
    return weight < 0.0 ? c : 1.0 - c;
}

double speedK(double weight, double speed)
{
    // The root makes slow movement count more: speed 0.36 gives 0.6, or 0.4 for a negative weight.
    // Negative speeds count as 0, which keeps the root defined.
    const double w = std::sqrt(std::max(0.0, speed));
    return weight < 0.0 ? 1.0 - w : w;
}

// The control response S(b).
double response(const LPPoint &dab, double b, const LPControlParams &c)
{
    const double p = dab.control.pressure;
    // A pressure of exactly -1 skips this step. Otherwise the weight's size blends between b and b
    // * k: with b 1, weight 0.5 and pressure 0.5 the result is 0.5 + 0.5 * 0.293, about 0.646.
    if (c.pressure != 0.0f && p != -1.0) {
        const double w = std::fabs(c.pressure);
        b = (1.0 - w) * b + w * b * pressureK(c.pressure, p);
    }
    // Works on the value the pressure step left, so the two effects multiply.
    if (c.speed != 0.0f) {
        const double w = std::fabs(c.speed);
        b = (1.0 - w) * b + w * b * speedK(c.speed, dab.control.speed);
    }
    b = clampTo(b, 0.0, 1.0);
    const double a = dab.control.altitude;
    // Added after the clamp, so the response can leave 0..1: altitude 0.85 with weight 1 adds 0.5.
    // Callers that need the range must clamp again, as roundnessTingle() does.
    if (c.altitude != 0.0f && a >= 0.7) b += c.altitude * (a - 0.7) / 0.3;
    return b;
}

uint32_t toUnsigned(double v)
{
    // The negated test also catches NaN. Both bounds are needed because converting an out-of-range
    // double to an unsigned integer is undefined; fractions are cut off.
    if (!(v > 0.0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

uint32_t distributionCount(LPPoint dab, uint32_t count, float tingle, int32_t index, LPControlParams control)
{
    // A count of 0 is treated as 1. Only the copies beyond the first are scaled: count 5 with
    // response 0.5 gives 4 * 0.5 + 1 = 3.
    const double copies = std::max<uint32_t>(count, 1u);
    double n = std::nearbyint((copies - 1.0) * response(dab, 1.0, control)) + 1.0;
    // Jitter spreads by up to n * tingle either way. With n 3, tingle 1 and random number 0 it
    // subtracts 3, so the result can be 0 copies.
    if (tingle >= 0.00001f) n += std::nearbyint(n * (2.0 * randomFor(index) - 1.0) * tingle);
    return toUnsigned(n);
}

LPPosition positionTingle(PositionMemory &memory, LPPoint dab, float distribution, bool twoAxes, int32_t index,
                          float direction, LPControlParams control)
{
    // Signed distance: with full response and distribution 1 it stays within half the dab's radius
    // on either side.
    const double amount = (randomFor(index) - 0.5) * distribution * dab.radius * response(dab, 1.0, control);
    // Counts successive calls at exactly the same position. The memory is updated in both random
    // modes, and even when twoAxes is false.
    if (memory.seen && memory.last.x == dab.position.x && memory.last.y == dab.position.y) {
        ++memory.repeat;
    } else {
        memory.repeat = 0;
        memory.last = dab.position;
        memory.seen = true;
    }
    // Without twoAxes the angle stays 0, so the whole amount goes to `along` and `across` is 0.
    double phi = 0.0;
    if (twoAxes) {
        // Copies of one dab may share an index, so the repeat count moves the table slot by 64 to
        // give them different angles: index 3 on the second repeat reads slot 131.
        const double q = state().isDebug ? FloatValue[tableSlot(index + 64 * memory.repeat)] : drand48();
        phi = 2.0 * kPi * q;
    }
    const double s = std::sin(direction), c = std::cos(direction);
    const double along = amount * std::cos(phi), across = amount * std::sin(phi);
    return LPPosition{static_cast<float>(dab.position.x + along * s + across * c),
                      static_cast<float>(dab.position.y + along * c - across * s)};
}

RgbType colorTingle(LPPoint dab, RgbType color, RgbType back, float tingle, int32_t index, LPControlParams control)
{
    // t is the share of `color` in the mix, the rest being `back`. Without jitter it starts at 1;
    // tingle 0.4 with random number 0.5 gives 0.2, which the control response then scales.
    double t = tingle > 0.00001f ? randomFor(index) * tingle : 1.0;
    t = response(dab, t, control);
    return RgbType{static_cast<float>(color.r * t + back.r * (1.0 - t)),
                   static_cast<float>(color.g * t + back.g * (1.0 - t)),
                   static_cast<float>(color.b * t + back.b * (1.0 - t))};
}

RgbType hsvTingle(RgbType color, float hueTingle, float saturationTingle, float brightnessTingle)
{
    HsvType hsv = Rgb_to_Hsv(color);
    if (hueTingle > 0.00001f) {
        // The shift is at most half of hueTingle, so for tingles up to 1 a single wrap is enough:
        // 0.9 + 0.2 = 1.1 becomes 0.1.
        hsv.h += static_cast<float>((drand48() - 0.5) * hueTingle);
        if (hsv.h >= 1.0f)
            hsv.h -= 1.0f;
        else if (hsv.h < 0.0f)
            hsv.h += 1.0f;
    }
    // Moves the value towards a random target by the tingle's share: 0.2 with target 0.8 and
    // tingle 0.5 becomes 0.5. For tingles up to 1 it therefore stays in 0..1.
    if (saturationTingle > 0.00001f) hsv.s += static_cast<float>((drand48() - hsv.s) * saturationTingle);
    if (brightnessTingle > 0.00001f) hsv.v += static_cast<float>((drand48() - hsv.v) * brightnessTingle);
    return Hsv_to_Rgb(hsv);
}

float radianTingle(LPPoint dab, float angle, float direction, float tingle, bool follow, int32_t index,
                   LPControlParams control)
{
    // Following the stroke ignores both the control response and the jitter.
    if (follow) return angle + direction;
    // With no control set the response is 1, which adds a full turn and leaves the orientation
    // unchanged; a response of 0.5 turns the tip by half a turn.
    double result = angle + 2.0 * kPi * response(dab, 1.0, control);
    if (tingle > 0.00001f) result += tingle * kPi * (2.0 * randomFor(index) - 1.0);
    return static_cast<float>(result);
}

float roundnessTingle(LPPoint dab, float roundness, float tingle, int32_t index, LPControlParams control,
                      int randomSteps)
{
    const double b = clampTo(response(dab, 1.0, control), 0.0, 1.0);
    // Two straight pieces map response 0 to 0, 0.5 to `roundness` and 1 to 1. For roundness 0.4, a
    // response of 0.25 gives 0.2 and 0.75 gives 0.7.
    double value = b < 0.5 ? 2.0 * b * roundness : roundness + (2.0 * b - 1.0) * (1.0 - roundness);
    if (tingle >= 0.00001f) {
        // Pulls the value towards the random number by roundness * tingle. From 1 with random
        // number 0.5 and a factor of 0.2, one step gives 0.9 and a second with the same number
        // 0.82.
        for (int step = 0; step < randomSteps; ++step) value += (randomFor(index) - value) * roundness * tingle;
    }
    return static_cast<float>(value);
}

uint32_t textureIndexTingle(LPPoint dab, uint32_t count, bool random, int32_t index, LPControlParams control)
{
    const double last = std::max<uint32_t>(count, 1u) - 1.0;
    // Rounding rather than truncating lets the last index be reached although the random number
    // stays below 1.
    if (random) return toUnsigned(std::nearbyint(last * randomFor(index)));
    // Full response picks index 0 and weaker response later ones: count 5 with response 0.25 gives
    // 0.75 * 4 = 3.
    return toUnsigned(std::nearbyint((1.0 - response(dab, 1.0, control)) * last));
}

// Step 1 of the opacity rule: the value by curve type.
double opacityByType(double o, int32_t type, int32_t n, double m, int32_t index, const LPControlParams &pav)
{
    // Here the control record carries the factors themselves, not weights as in response().
    const double p = pav.pressure, a = pav.altitude, v = pav.speed;
    // A fade over no dabs is already complete.
    const double progress = n > 0 ? std::min<double>(double(index) - 1.0, n) / n : 1.0;
    switch (type) {
    // Fades from o to m as the index grows, while case 2 rises from m to o. Index 1 is the start:
    // with n 10, index 6 gives progress 0.5, so o 1 and m 0.2 yield 0.6.
    case 1: return o - progress * (o - m);
    case 2: return m + (o - m) * progress;
    case 3: return m + (o - m) * std::min(v, p);
    case 4: return m + (o - m) * (1.0 - std::min(v, p));
    case 5: return m + (o - m) * std::min(v, a);
    case 6: return m + (o - m) * (1.0 - std::min(v, a));
    case 7: return m + (o - m) * p;
    case 8: return m + (o - m) * (1.0 - p);
    case 9: return m + (o - m) * a;
    case 10: return m + (o - m) * (1.0 - a);
    default: return o;
    }
}

float flowTingle(LPPoint dab, float flow, float tingle, float decay, float minFlow, float maxFlow, int32_t index,
                 LPControlParams c, bool pressureFromMinFlow)
{
    double f = flow;
    if (tingle >= 0.00001f) {
        const double d = tingle * f;
        // Spreads f between f - d and the lesser of f + d and 1. For f 0.8 and tingle 0.5, d is
        // 0.4 and the range is 0.4 to 1.0.
        f += randomFor(index) * (d + std::min(d, 1.0 - f)) - d;
    }
    f = clampTo(f, 0.0, 1.0);
    // The fade returns early, so controls and the flow limits do not apply to it. With decay 10,
    // index 4 leaves 0.6 of the flow, and from index 10 on it is 0.
    if (decay > 1.0f) return static_cast<float>(f * std::max(0.0, double(decay) - index) / decay);

    double b = 1.0;
    const double p = dab.control.pressure;
    if (c.pressure != 0.0f && p != -1.0) {
        // The lower end of the pressure span is what separates the two forms: minFlow for
        // FlowTingle(), one minus the weight's size for flowBlock().
        const double lo = pressureFromMinFlow ? minFlow : 1.0 - std::fabs(c.pressure);
        b = lo + (maxFlow - lo) * pressureK(c.pressure, p);
    }
    if (c.speed != 0.0f) {
        const double w = std::fabs(c.speed);
        b = (1.0 - w) * b + w * b * speedK(c.speed, dab.control.speed);
    }
    // max(lo, min(b, hi)): well defined even when minFlow > maxFlow.
    b = clampTo(b, minFlow, maxFlow);
    const double a = dab.control.altitude;
    // The sign is opposite to the one in response(): a positive weight lowers the flow. Altitude
    // 0.85 with weight 0.4 subtracts 0.2, and the clamp that follows restores the limits.
    if (c.altitude != 0.0f && a >= 0.7) b += (a - 0.7) * c.altitude / -0.3;
    b = clampTo(b, minFlow, maxFlow);
    return static_cast<float>(b * f);
}

float radian(float &last, LPPosition from, LPPosition to)
{
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    // Near-vertical moves take the branches below, which avoids dividing by a dx close to 0. If
    // the points coincide, no branch runs and the previous angle is returned.
    if (std::fabs(dx) >= 0.00001) {
        double angle = std::atan(dy / dx);
        // atan() covers only the right half-plane, so leftward moves are turned by half a circle.
        // For dx -1 and dy 1 this gives -5π/4, not the 3π/4 of atan2(), so angles reach down to
        // nearly -3π/2.
        if (dx < -0.00001) angle -= kPi;
        last = static_cast<float>(angle);
    } else if (dy < -0.00001) {
        last = static_cast<float>(-kPi / 2.0);
    } else if (dy > 0.00001) {
        last = static_cast<float>(kPi / 2.0);
    }
    return last;
}

// The shared callable forms.
LPPosition positionBlock(LPPoint dab, float distribution, bool twoAxes, int32_t index, float direction,
                         LPControlParams control)
{
    return positionTingle(state().blockPosition, dab, distribution, twoAxes, index, direction, control);
}

float roundnessBlock(LPPoint dab, float roundness, float tingle, float, int32_t index, LPControlParams control)
{
    return roundnessTingle(dab, roundness, tingle, index, control, 2);
}

float opacityBlock(float opacity, float tingle, int32_t type, int32_t length, float floor, int32_t index,
                   LPControlParams pav)
{
    double o = opacityByType(opacity, type, length, floor, index, pav);
    if (tingle >= 0.00001f) {
        const double d = tingle * o;
        // Spreads the opacity evenly by d on either side, with the upper end cut at 1.
        o += randomFor(index) * (d + std::min(d, 1.0 - o)) - d;
    }
    return static_cast<float>(o);
}

float flowBlock(LPPoint dab, float flow, float tingle, float decay, float minFlow, float maxFlow, int32_t index,
                LPControlParams control)
{
    return flowTingle(dab, flow, tingle, decay, minFlow, maxFlow, index, control, false);
}

float radianOfBlock(LPPosition from, LPPosition to) { return radian(state().blockAngle, from, to); }

} // namespace

extern "C" {

RgbType RgbTypeMake(float r, float g, float b) { return RgbType{r, g, b}; }
HsvType HsvTypeMake(float h, float s, float v) { return HsvType{h, s, v}; }

HsvType Rgb_to_Hsv(RgbType rgb)
{
    const float r = rgb.r, g = rgb.g, b = rgb.b;
    const float maxValue = std::max({r, g, b});
    const float minValue = std::min({r, g, b});
    // Greys leave here because the hue below divides by the range, which would be 0.
    if (maxValue == minValue) return HsvType{0.0f, 0.0f, maxValue};
    float i, f;
    // The smallest channel selects a pair of sextants, and the signed difference f places the hue
    // within it. For (1, 0.5, 0) blue is smallest, so the hue is (1 - 0.5) / 6, about 0.083.
    if (r == minValue) {
        i = 3.0f;
        f = g - b;
    } else if (g == minValue) {
        i = 5.0f;
        f = b - r;
    } else {
        i = 1.0f;
        f = r - g;
    }
    const float range = maxValue - minValue;
    return HsvType{(i - f / range) / 6.0f, range / maxValue, maxValue};
}

RgbType Hsv_to_Rgb(HsvType hsv)
{
    const float s = hsv.s, v = hsv.v;
    float h = hsv.h * 6.0f;
    if (h == 0.0f) h = 0.01f;
    const float j = std::floor(h);
    float f = h - j;
    // The check comes before the cast because converting a non-finite or huge float to int is
    // undefined. Such hues become -1 and end in the default case as black.
    const int sextant = std::isfinite(j) && std::fabs(j) < 16.0f ? static_cast<int>(j) : -1;
    // Flipping f in even sextants lets the one formula for n serve both the rising and the falling
    // channel.
    if (sextant % 2 == 0) f = 1.0f - f;
    const float m = v * (1.0f - s);
    const float n = v * (1.0f - s * f);
    switch (sextant) {
    case 0:
    // Hue 1.0, which Rgb_to_Hsv() gives for pure red, lands here with f 1, so n equals m and red
    // comes back.
    case 6: return RgbType{v, n, m};
    case 1: return RgbType{n, v, m};
    case 2: return RgbType{m, v, n};
    case 3: return RgbType{m, n, v};
    case 4: return RgbType{n, m, v};
    case 5: return RgbType{v, m, n};
    default: return RgbType{0.0f, 0.0f, 0.0f};
    }
}

// Changes only the state that is current at the call, not those of other canvases.
void SetDebugModel(bool flag) { state().isDebug = flag; }
bool IsDebugModel(void) { return state().isDebug; }
float PreRandD(int32_t index) { return FloatValue[tableSlot(index)]; }
int32_t PreRandI(int32_t index) { return IntValue[tableSlot(index)]; }

uint32_t DistributionCountTingle(LPPoint dab, uint32_t count, float tingle, int32_t index, LPControlParams control)
{
    return distributionCount(dab, count, tingle, index, control);
}

LPPosition PositionTingle(LPPoint dab, float distribution, bool twoAxes, int32_t index, float direction,
                          LPControlParams control)
{
    return positionTingle(state().functionPosition, dab, distribution, twoAxes, index, direction, control);
}

RgbType ColorTingle(LPPoint dab, RgbType color, RgbType back, float tingle, int32_t index, LPControlParams control)
{
    return colorTingle(dab, color, back, tingle, index, control);
}

RgbType HSVTingle(RgbType color, float hueTingle, float saturationTingle, float brightnessTingle)
{
    return hsvTingle(color, hueTingle, saturationTingle, brightnessTingle);
}

float RadianTingle(LPPoint dab, float angle, float direction, float tingle, bool follow, int32_t index,
                   LPControlParams control)
{
    return radianTingle(dab, angle, direction, tingle, follow, index, control);
}

float RoundnessTingle(LPPoint dab, float roundness, float tingle, float, int32_t index, LPControlParams control)
{
    return roundnessTingle(dab, roundness, tingle, index, control, 1);
}

uint32_t TextureIndexTingle(LPPoint dab, uint32_t count, bool random, int32_t index, LPControlParams control)
{
    return textureIndexTingle(dab, count, random, index, control);
}

float OpacityTingle(float opacity, float tingle, int32_t type, int32_t length, float floor, int32_t index,
                    LPControlParams pav)
{
    double o = opacityByType(opacity, type, length, floor, index, pav);
    if (tingle >= 0.00001f) {
        const double a = tingle * o;
        // The range starts at o - a but is min(o, 1 - a) wide, unlike in opacityBlock(). For o 0.4
        // and tingle 0.25 it is 0.3 to 0.7, where the block form gives 0.3 to 0.5.
        o = o + randomFor(index) * std::min(o, 1.0 - a) - a;
    }
    return static_cast<float>(o);
}

float FlowTingle(LPPoint dab, float flow, float tingle, float decay, float minFlow, float maxFlow, int32_t index,
                 LPControlParams control)
{
    return flowTingle(dab, flow, tingle, decay, minFlow, maxFlow, index, control, true);
}

float RadiusTingle(float halfSize, float floor, float tingle)
{
    // Only shrinks while floor is below halfSize: 10 with floor 2, tingle 0.5 and random number
    // 0.5 gives 8, and the result stays above 6.
    return static_cast<float>(halfSize - (halfSize - floor) * drand48() * tingle);
}

float Radian(LPPosition from, LPPosition to) { return radian(state().functionAngle, from, to); }

// A const at namespace scope has internal linkage by default; the extern declarations in the
// header are what make these pointers visible to other code.
const DistributionCountTingleFn distributionCountTingleBlock = &distributionCount;
const PositionTingleFn positionTingleBlock = &positionBlock;
const ColorTingleFn colorTingleBlock = &colorTingle;
const HSVTingleFn hsvTingleBlock = &hsvTingle;
const RadianTingleFn radianTingleBlock = &radianTingle;
const RoundnessTingleFn roundnessTingleBlock = &roundnessBlock;
const TextureIndexTingleFn textureIndexTingleBlock = &textureIndexTingle;
const OpacityTingleFn opacityTingleBlock = &opacityBlock;
const FlowTingleFn flowTingleBlock = &flowBlock;
const RadiusTingleFn radiusTingleBlock = &RadiusTingle;
const RadianFn radianBlock = &radianOfBlock;

} // extern "C"
