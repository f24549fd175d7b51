// Dabs per second of the stroke engine on a one-second stroke across a
// 1920 x 1080 canvas (120 input points on a wave), at three radii.

#include "strokara/stroke/LineProcess.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// x runs from 0 to 1904 in steps of 16 and y stays within 240 to 840, so every point lies on the
// canvas.
std::vector<LPPosition> waveStroke()
{
    std::vector<LPPosition> points;
    for (int i = 0; i < 120; ++i) {
        const float x = 16.0f * float(i);
        points.push_back(LPPosition{x, 540.0f + 300.0f * std::sin(x / 150.0f)});
    }
    return points;
}

void strokeEngine(benchmark::State &state)
{
    LPParaObj block;
    lpInitParaObj(&block);
    // The engine is pointed at this local block, so the previous one is kept and put back before
    // the function returns.
    LPParaObj *previous = lpSetParaObj(&block);
    lpSetPropertyf(1, float(state.range(0)));
    lpSetPropertyf(7, 0.5f);
    const std::vector<LPPosition> points = waveStroke();
    int64_t dabs = 0;
    for (auto _ : state) {
        lpStartLineWithParams(points.front(), 0.5f, 0.0f);
        for (size_t i = 1; i < points.size(); ++i) {
            // The first argument is true only for the last point, index 119; the third rises from
            // 0.305 to 0.895 along the stroke.
            lpAppendingLineWithParams(i + 1 == points.size(), points[i], 0.3f + 0.005f * float(i), 0.0f);
            LPPoint *out = nullptr;
            dabs += lpGetLastLineSegmentPoints1V(&out);
            benchmark::DoNotOptimize(out);
            // The caller owns the returned points; freeing the initial null is harmless when none
            // were set.
            std::free(out);
        }
    }
    // The count already covers every iteration, so a plain rate is enough.
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
    lpSetParaObj(previous);
}

} // namespace

BENCHMARK(strokeEngine)->Arg(4)->Arg(16)->Arg(64);
