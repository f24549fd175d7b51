// Every transition type drawn by the output view, probed against the CPU
// evaluation of the same formulas at three progress values; the shader
// files themselves are checked by the glslang test of all shader files.

#include "app/render/gpu/PixovaViewGeometry.h"
#include "app/render/gpu/TransitionRules.h"
#include "app/render/gpu/VAPixovaView.h"
#include "tests/render-view/TransitionReference.h"
#include "tests/render-view/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace render_view_test {
namespace {

// A smooth, partly transparent picture (premultiplied), so that sampling
// differences between the GPU and the reference stay small.
QImage gradientPicture()
{
    QImage image(16, 16, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int alpha = 255 - 6 * y;
            const int red = 40 + 12 * x;
            const int green = 200 - 8 * y;
            const int blue = 60 + 5 * (x + y);
            image.setPixel(x, y, qRgba(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha));
        }
    }
    return image;
}

bool withinRange(double value, double low, double high, double tolerance)
{
    return value >= low - tolerance && value <= high + tolerance;
}

TEST(TransitionShaders, EveryTypeMatchesTheReferenceAtThreeProgressValues)
{
    const QSize viewSize(48, 32);
    const auto view = VAPixovaView::create(viewSize);
    ASSERT_TRUE(view);
    // The square frame is fitted into the wide view and moved to its middle.
    const QPointF centre(1.0 / 6.0, 0.0);
    view->setCenterAspect(centre);
    TransitionInputs inputs;
    inputs.texture = gradientPicture();
    inputs.coordSize = QSizeF(viewSize);
    inputs.centerAspect = centre;
    // Probes inside the frame, at its edges and outside it.
    const QPoint probes[] = {{24, 16}, {10, 5}, {36, 26}, {3, 16}, {44, 30}, {30, 10}, {20, 28}};
    for (int type = 0; type < TransitionRules::kTypeCount; ++type) {
        view->setTransitionType(type);
        EXPECT_EQ(view->hasTransitionProgram(), type != 0) << type;
        for (const double progress : {0.15, 0.5, 0.85}) {
            view->setAspect(progress);
            const QImage drawn = drawPicture(view, inputs.texture);
            ASSERT_EQ(drawn.size(), viewSize);
            inputs.type = type;
            inputs.aspect = progress;
            inputs.scal = PixovaViewGeometry::scal(view->imageVertices());
            for (const QPoint probe : probes) {
                const Color gpu = premultipliedAt(drawn, probe.x(), probe.y());
                // The reference around the pixel centre, so that pixels on an
                // edge of a formula accept either side.
                Color low{1, 1, 1, 1};
                Color high{0, 0, 0, 0};
                for (const QPointF shift : {QPointF(0, 0), QPointF(-0.3, -0.3), QPointF(0.3, 0.3), QPointF(-0.3, 0.3),
                                            QPointF(0.3, -0.3)}) {
                    const Color cpu = evaluateTransition(inputs, QPointF(probe) + QPointF(0.5, 0.5) + shift);
                    for (int i = 0; i < 4; ++i) {
                        low[i] = std::min(low[i], std::clamp(cpu[i], 0.0, 1.0));
                        high[i] = std::max(high[i], std::clamp(cpu[i], 0.0, 1.0));
                    }
                }
                for (int i = 0; i < 4; ++i) {
                    EXPECT_TRUE(withinRange(gpu[i], low[i], high[i], 4.0 / 255))
                        << "type " << type << " progress " << progress << " pixel " << probe.x() << "," << probe.y()
                        << " channel " << i << ": " << gpu[i] * 255 << " not in " << low[i] * 255 << " .. "
                        << high[i] * 255;
                }
            }
        }
    }
}

TEST(TransitionShaders, UnknownTypesDrawWithTheDisplayShader)
{
    EXPECT_EQ(VAPixovaView::fragmentShaderStringForTransitionType(12),
              VAPixovaView::fragmentShaderStringForTransitionType(0));
    EXPECT_EQ(VAPixovaView::fragmentShaderStringForTransitionType(-3),
              VAPixovaView::fragmentShaderStringForTransitionType(0));
    for (int type = 1; type < TransitionRules::kTypeCount; ++type) {
        const QString source = VAPixovaView::fragmentShaderStringForTransitionType(type);
        EXPECT_FALSE(source.isEmpty()) << type;
        EXPECT_NE(source, VAPixovaView::fragmentShaderStringForTransitionType(0)) << type;
        for (const char *uniform : {"coordSize", "aspectValue", "aspectCount", "blurRadius", "interfaceOrientation",
                                    "bgColor", "scal", "centerAspect", "scalAspect", "rotateImage", "isProcessImage"})
            EXPECT_TRUE(source.contains(QLatin1String(uniform))) << type << " " << uniform;
    }
}

TEST(TransitionShaders, AFinishedTransitionDrawsThePlainFrame)
{
    const auto view = VAPixovaView::create(QSize(8, 8));
    ASSERT_TRUE(view);
    view->setTransitionType(2);
    view->setAspect(1.0);
    const QImage plain = drawPicture(view, solidPicture(QSize(8, 8), QColor(200, 100, 50)));
    EXPECT_EQ(plain.pixel(4, 4), qRgb(200, 100, 50));
    view->setAspect(0.5);
    const QImage darker = drawPicture(view, solidPicture(QSize(8, 8), QColor(200, 100, 50)));
    EXPECT_NEAR(qRed(darker.pixel(4, 4)), 200 - 128, 2);
    EXPECT_EQ(qGreen(darker.pixel(4, 4)), 0);
}

} // namespace
} // namespace render_view_test
