// Passes per second of the GPU filters on a 1920 by 1080 picture: a
// pass-through, the clip's colour adjustments (hue, saturation, exposure,
// brightness, contrast after the pass-through) and the two-pass blur.
// Each iteration renders the chain once and waits for the GPU.

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaFilterPipeline.h"
#include "platform/gpu/PixovaGaussianBlurFilter.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/gpu/filters/PixovaBrightnessFilter.h"
#include "platform/gpu/filters/PixovaContrastFilter.h"
#include "platform/gpu/filters/PixovaExposureFilter.h"
#include "platform/gpu/filters/PixovaHueFilter.h"
#include "platform/gpu/filters/PixovaSaturationFilter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <benchmark/benchmark.h>

namespace {

using namespace platform::gpu;

QImage framePicture()
{
    QImage image(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            row[x * 4 + 0] = uchar(x);
            row[x * 4 + 1] = uchar(y);
            row[x * 4 + 2] = uchar(x + y);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

// The offscreen context the chains render in, made on the main thread.
std::shared_ptr<PixovaOpenGLContext> &benchContext()
{
    static std::shared_ptr<PixovaOpenGLContext> context;
    return context;
}

// Renders the chain once per iteration; counts the chain's passes.
void run(benchmark::State &state, const std::vector<PixovaPipelineStage> &stages, int passes)
{
    const std::shared_ptr<PixovaOpenGLContext> &context = benchContext();
    const auto picture = std::make_shared<PixovaPicture>(framePicture(), context);
    for (const PixovaPipelineStage &stage : stages) stage.output->setOpenGLContext(context);
    PixovaFilterPipeline pipeline(stages, picture);
    for (auto _ : state) {
        performOnProcessingQueueSync([&picture, &context] {
            picture->processImage();
            context->functions()->glFinish();
        });
    }
    state.SetItemsProcessed(state.iterations() * passes);
    state.counters["passes_per_second"] = benchmark::Counter(double(state.iterations() * passes), benchmark::Counter::kIsRate);
}

void passThrough(benchmark::State &state) { run(state, {std::make_shared<PixovaFilter>()}, 1); }

void colourAdjustments(benchmark::State &state)
{
    auto hue = std::make_shared<PixovaHueFilter>();
    hue->setHue(12.0f);
    auto saturation = std::make_shared<PixovaSaturationFilter>();
    saturation->setSaturation(1.2f);
    auto exposure = std::make_shared<PixovaExposureFilter>();
    exposure->setExposure(0.1f);
    auto brightness = std::make_shared<PixovaBrightnessFilter>();
    brightness->setBrightness(0.05f);
    auto contrast = std::make_shared<PixovaContrastFilter>();
    contrast->setContrast(1.1f);
    run(state, {std::make_shared<PixovaFilter>(), hue, saturation, exposure, brightness, contrast}, 6);
}

void blur(benchmark::State &state)
{
    auto filter = std::make_shared<PixovaGaussianBlurFilter>();
    filter->setBlurRadiusInPixels(double(state.range(0)));
    run(state, {filter}, 2);
}

BENCHMARK(passThrough)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(colourAdjustments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blur)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The chains render in an offscreen context of their own.
    benchContext() = PixovaOpenGLContext::create();
    if (!benchContext()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PixovaContext::sharedImageProcessingContext().releaseContext(benchContext());
    benchContext().reset();
    return 0;
}
