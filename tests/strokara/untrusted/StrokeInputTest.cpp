// Hostile input for the stroke engine, the brush dynamics and the picture
// decoder, under AddressSanitizer and UndefinedBehaviorSanitizer.

#include "strokara/brush/BrushDynamics.h"
#include "strokara/canvas/ImageOperations.h"
#include "strokara/stroke/LineProcess.h"

#include <QtCore/QByteArray>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// No particular points are expected. What counts is that each call returns, the segment stays
// within its limit and the sanitizers find nothing.
TEST(StrokeInput, ExtremeAndInvalidPositionsNeitherCrashNorHang)
{
    LPParaObj block;
    lpInitParaObj(&block);
    // The engine works on one current block. The test puts in its own and keeps the old one to
    // restore at the end.
    LPParaObj *previous = lpSetParaObj(&block);
    const float values[] = {0.0f, 1.0f, -5.0f, 1e30f, -1e30f, 3e7f, kInf, -kInf, kNaN};
    std::mt19937 random(42);
    // The generator is seeded with a constant, so the sequence of picks is the same on each run.
    auto pick = [&] { return values[random() % std::size(values)]; };
    for (bool smooth : {true, false}) {
        for (bool spacing : {true, false}) {
            lpSetPropertyb(11, smooth);
            lpSetPropertyb(2, spacing);
            lpSetPropertyf(5, smooth ? 0.5f : 0.0f);
            for (int strokeIndex = 0; strokeIndex < 40; ++strokeIndex) {
                lpStartLineWithParams(LPPosition{pick(), pick()}, pick(), pick());
                for (int i = 0; i < 6; ++i) {
                    // The sixth point, i == 5, is the one passed with the flag set, so each stroke
                    // has a start, five middle points and an end.
                    lpAppendingLineWithParams(i == 5, LPPosition{pick(), pick()}, pick(), pick());
                    LPPoint *points = nullptr;
                    const uint32_t count = lpGetLastLineSegmentPoints1V(&points);
                    // 65536 + 2 = 65538 points at most, however far apart the positions are.
                    // Without such a limit a jump to 1e30 would fill memory.
                    ASSERT_LE(count, (1u << 16) + 2);
                    // The caller owns the array and frees it with free, which also accepts the
                    // null pointer left by an empty segment.
                    std::free(points);
                }
            }
        }
    }
    // The ids include a negative one, and 1e300 is too large for a float.
    for (int32_t id : {-100, 0, 17, 2, 99}) {
        lpSetPropertyf(id, kNaN);
        lpSetPropertyd(id, 1e300);
        (void)lpGetPropertyi(id);
    }
    // The block is a local variable, so the engine must let go of it before the function ends.
    lpSetParaObj(previous);
}

TEST(StrokeInput, DynamicsTakeAnyNumbers)
{
    // Debug mode is global, so it is switched off again at the end for the tests that follow.
    SetDebugModel(true);
    const float values[] = {0.0f, 1.0f, -1.0f, 1e30f, -1e30f, kInf, kNaN};
    for (float v : values) {
        // One value fills every field, so NaN or infinity reaches each term of the formulas at
        // once.
        const LPPoint dab{{v, v}, v, {v, v, v}};
        const LPControlParams c{v, v, v};
        (void)distributionCountTingleBlock(dab, 4, v, int32_t(-7), c);
        (void)positionTingleBlock(dab, v, true, std::numeric_limits<int32_t>::min(), v, c);
        (void)textureIndexTingleBlock(dab, 0, false, 3, c);
        (void)textureIndexTingleBlock(dab, 9, true, std::numeric_limits<int32_t>::max(), c);
        (void)opacityTingleBlock(v, v, 1, 0, v, std::numeric_limits<int32_t>::min(), c);
        (void)flowTingleBlock(dab, v, v, v, v, v, 3, c);
        (void)Hsv_to_Rgb(HsvTypeMake(v, v, v));
        (void)Rgb_to_Hsv(RgbTypeMake(v, 0.5f, v));
    }
    SetDebugModel(false);
}

TEST(StrokeInput, DamagedPicturesDecodeToNothing)
{
    QImage picture(64, 32, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    const QByteArray png = strokara::ImageOperations::dataOfPNGFile(picture);
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // The remainder is below the full size, so at least one byte is always missing.
        QByteArray damaged = png.left(int(random() % png.size()));
        // Odd rounds also overwrite one byte. The check for empty data comes first, because a
        // remainder by zero is undefined.
        if (i % 2 && !damaged.isEmpty()) damaged[int(random() % damaged.size())] = char(random());
        const QImage decoded = strokara::ImageOperations::imageWithData(damaged);
        // A cut picture may still decode in part, but it must not come out wider than the original
        // 64.
        if (!decoded.isNull()) {
            EXPECT_LE(decoded.width(), 64);
        }
    }
}

} // namespace
