// Dabs per second of the dab renderer: strokes of radius 4, 16 and 64 px
// laid across a 1920 x 1080 canvas with a soft disc tip, the way the canvas
// paints (line layer, premultiplied source-over). Each stroke starts on a
// cleared layer (not timed) and ends with glFinish, so the figure includes
// the rasterising.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/strokara_dab_bench
// With --retain_freed_heap it first makes the allocator setting the
// application makes at start-up (platform::retainFreedHeapForDrawing), so
// the two runs show what the setting is worth.

#include "strokara/gl/ESContext.h"
#include "strokara/gl/GLFunctions.h"
#include "strokara/gl/ResourceLocator.h"
#include "strokara/gl/TexturesTool.h"
#include "strokara/render/ESLineRender.h"

#include "platform/foundation/HeapTuning.h"
#include "platform/foundation/StandardFolders.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Canvas {
    std::unique_ptr<strokara::ESContext> context;
    std::unique_ptr<strokara::ESLineRender> render;
};

Canvas &canvas()
{
    static Canvas shared = [] {
        Canvas c;
        c.context = std::make_unique<strokara::ESContext>();
        if (!c.context->createBufferWithSize(QSizeF(kWidth, kHeight))) return c;
        c.context->changeToCurrentContext();
        c.render = std::make_unique<strokara::ESLineRender>(QSizeF(kWidth, kHeight));
        c.render->setRenderColor(QColor(200, 30, 30));
        return c;
    }();
    return shared;
}

// One stroke across the canvas: a gentle wave, dabs a tenth of the radius apart.
std::vector<LPPoint> stroke(float radius)
{
    std::vector<LPPoint> dabs;
    const float step = std::max(0.5f, radius * 0.1f);
    for (float x = radius; x < kWidth - radius; x += step) {
        const float y = kHeight / 2.0f + float(std::sin(x / 150.0)) * 300.0f;
        dabs.push_back(LPPoint{{x, y}, radius, {1, 1, 1}});
    }
    return dabs;
}

void paintStroke(benchmark::State &state)
{
    Canvas &c = canvas();
    if (!c.render || !c.render->program()) {
        state.SkipWithError("no OpenGL 3.2 core context (run under xvfb-run)");
        return;
    }
    const float radius = float(state.range(0));
    strokara::TexturesTool tips;
    tips.setTextureType(1);
    tips.setHardness(0.5f);
    c.render->setTextureImage(tips.textureImageWithSize(int(radius)), GL_TEXTURE1);
    const std::vector<LPPoint> dabs = stroke(radius);
    QOpenGLFunctions_3_2_Core *gl = strokara::currentGL();
    for (auto _ : state) {
        // A fresh layer for every stroke, outside the measured time.
        state.PauseTiming();
        c.context->beginRenderForType(strokara::ESContext::Line);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glFinish();
        state.ResumeTiming();
        strokara::ESContext::setBlendModelForType(1);
        c.render->resetLineProporty();
        benchmark::DoNotOptimize(c.render->drawPoints(dabs.data(), unsigned(dabs.size())));
        gl->glFinish();
    }
    state.counters["dabs_per_second"] =
        benchmark::Counter(double(dabs.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dabs_per_stroke"] = double(dabs.size());
    // What a leading CPU brush engine paints on the same strokes; painting
    // must not fall below it.
    const double reference = radius <= 4 ? 609e3 : radius <= 16 ? 115e3 : 11.6e3;
    state.counters["cpu_engine_dabs_per_second"] = reference;
}

BENCHMARK(paintStroke)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes --retain_freed_heap out of the arguments; true when it was there.
bool takeRetainFlag(int &argc, char **argv)
{
    const char *const flag = "--retain_freed_heap";
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[kept] = nullptr;
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    const bool retainHeap = takeRetainFlag(argc, argv);
    if (retainHeap) platform::retainFreedHeapForDrawing();
    QGuiApplication app(argc, argv);
    strokara::ResourceLocator::setRootDirectory(platform::StandardFolders::resourcesDirectory());
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("freed_heap", retainHeap ? "retained" : "glibc default");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    canvas().render.reset();
    canvas().context.reset();
    return 0;
}
