/*
 * Times the painting of three animated texts on one full-HD image, clearing the image included,
 * with no window shown.
 */
#include "app/annotations/text/TextFramePainter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Three texts on a 1080p frame: 40 characters jumping at 80 px with an
// outline, a spin and a marquee, each frame 1/30 s after the last.
void BM_ThreeTextsPerFrame(benchmark::State &state)
{
    TextFramePainter::Text jump;
    jump.look.text = QStringLiteral("Forty characters of jumping text, 80 px!");
    jump.look.size = 80;
    jump.look.thickness = 10;
    jump.style = 3;
    jump.baseFrame = QRectF(40, 700, 1800, 100);
    jump.duration = 6;
    // Copying carries over what is not set again, such as the outline thickness of 10 and the 6 s
    // duration, so one wrap of t suits all three texts.
    TextFramePainter::Text spin = jump;
    spin.look.text = QStringLiteral("Spin Front");
    spin.look.size = 60;
    spin.style = 5;
    spin.baseFrame = QRectF(600, 400, 700, 80);
    TextFramePainter::Text marquee = spin;
    marquee.look.text = QStringLiteral("Enter Left");
    marquee.style = 7;
    marquee.baseFrame = QRectF(100, 100, 500, 80);

    // Made once, outside the timed loop, so whatever a painter keeps between frames carries over;
    // each one is given a single text throughout.
    std::array<TextFramePainter, 3> painters;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        painters[0].paint(frame, jump, t, 960, 0.5);
        painters[1].paint(frame, spin, t, 960, 0.5);
        painters[2].paint(frame, marquee, t, 960, 0.5);
        benchmark::DoNotOptimize(frame.constBits());
        t += 1.0 / 30;
        if (t > jump.duration)
            t = 0;
    }
}
BENCHMARK(BM_ThreeTextsPerFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QGuiApplication is constructed, so this must come first; a
    // value already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
