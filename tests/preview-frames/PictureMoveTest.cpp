// A track picture whose keys only move it inside the view is not drawn
// again: no pass is queued, the view keeps its drawing, and the widget
// paints it moved, which matches a GPU draw at the new place (to a pixel of
// place, the same colours away from the edges). A move that takes the frame
// over the view's edge, and a zoom, still draw through the GPU.

#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/preview/PixovaViewSet.h"
#include "app/render/gpu/VAPixovaView.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace preview_frames_test {
namespace {

// 40 x 30 in four coloured quarters, so a misplaced or mirrored drawing shows.
QImage quarters()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 15, QColor(220, 40, 0));
    painter.fillRect(20, 0, 20, 15, QColor(0, 160, 60));
    painter.fillRect(0, 15, 20, 15, QColor(30, 60, 200));
    painter.fillRect(20, 15, 20, 15, QColor(240, 220, 40));
    return image;
}

// The bounding box of the pixels at least a quarter opaque.
QRect opaqueBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 64) box |= QRect(x, y, 1, 1);
    return box;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Every pixel of `reference` whose 7 x 7 neighbourhood has one colour (away
// from the picture's edges and from its quarters' borders) has that colour
// in `shown` too; returns how many pixels were compared.
int expectSameColoursAwayFromEdges(const QImage &shown, const QImage &reference)
{
    int compared = 0;
    for (int y = 3; y < reference.height() - 3; ++y)
        for (int x = 3; x < reference.width() - 3; ++x) {
            const QRgb colour = reference.pixel(x, y);
            if (qAlpha(colour) == 0) continue;
            bool uniform = true;
            for (int dy = -3; dy <= 3 && uniform; ++dy)
                for (int dx = -3; dx <= 3 && uniform; ++dx) uniform = near(reference.pixel(x + dx, y + dy), colour, 2);
            if (!uniform) continue;
            ++compared;
            EXPECT_TRUE(near(shown.pixel(x, y), colour, 3)) << "at " << x << "," << y;
        }
    return compared;
}

struct MoveRow {
    const char *name;
    // Keys at 0 s and 2 s into the clip (points, y up); the picture's size
    // is keyed only when the sizes differ.
    QPointF fromPosition, toPosition;
    QSizeF fromSize, toSize;
    // Whether going from 0.5 s to 1.5 s into the clip draws through the GPU.
    bool drawsAgain;
};

void PrintTo(const MoveRow &row, std::ostream *out) { *out << row.name; }

std::shared_ptr<OVImageSource> keyedPicture(const MoveRow &row)
{
    auto clip = pictureClip(quarters(), 10, 4, QRectF(QPointF(), row.fromSize));
    OVSourceParameter &parameter = *clip->parameter();
    parameter.setIsSupportTransform(true);
    parameter.setPositionArray({pointKey(0, row.fromPosition), pointKey(2, row.toPosition)});
    if (row.fromSize != row.toSize)
        parameter.setScaleArray({pointKey(0, QPointF(row.fromSize.width(), row.fromSize.height())),
                                 pointKey(2, QPointF(row.toSize.width(), row.toSize.height()))});
    // Opacity keys as a played picture has them: the widget applies them.
    parameter.setOpacityAry({valueKey(0, 1.0), valueKey(2, 0.6)});
    return clip;
}

const PixovaViewSet &setOf(PlayPixovaView &track, const std::shared_ptr<OVSource> &clip)
{
    return track.firstSet().shows(clip) ? track.firstSet() : track.secondSet();
}

class PictureMove : public testing::TestWithParam<MoveRow> {};

TEST_P(PictureMove, MatchesAGpuDrawAtTheNewPlace)
{
    const MoveRow &row = GetParam();
    const auto clip = keyedPicture(row);
    TrackWindow window;
    window.setClips(0, {clip});
    ASSERT_TRUE(window.showAt(10.5));
    const PixovaViewSet &set = setOf(window.track(), clip);
    ASSERT_TRUE(set.shows(clip));
    const quint64 passes = set.answeredPass();
    ASSERT_GT(passes, 0u) << "the first showing draws on the GPU";

    ASSERT_TRUE(window.showAt(11.5));
    const QImage shown = window.composite();
    const VAPixovaView &view = *set.view();
    if (row.drawsAgain) {
        EXPECT_GT(set.answeredPass(), passes);
        EXPECT_EQ(view.drawnSettings(), view.drawSettings());
    } else {
        EXPECT_EQ(set.answeredPass(), passes) << "no pass for a move inside the view";
        ASSERT_TRUE(view.drawnSettings().has_value());
        EXPECT_NE(view.drawnSettings()->centerAspect, view.drawSettings().centerAspect)
            << "the view keeps its drawing at the earlier place";
    }

    // The same picture drawn on the GPU at the new place, from the start.
    const auto fresh = keyedPicture(row);
    TrackWindow drawnThere;
    drawnThere.setClips(0, {fresh});
    ASSERT_TRUE(drawnThere.showAt(11.5));
    const QImage reference = drawnThere.composite();

    const QRect box = opaqueBox(shown);
    const QRect expected = opaqueBox(reference);
    ASSERT_FALSE(expected.isEmpty());
    const int tolerance = row.drawsAgain ? 0 : 1;
    EXPECT_LE(std::abs(box.left() - expected.left()), tolerance);
    EXPECT_LE(std::abs(box.right() - expected.right()), tolerance);
    EXPECT_LE(std::abs(box.top() - expected.top()), tolerance);
    EXPECT_LE(std::abs(box.bottom() - expected.bottom()), tolerance);
    EXPECT_GT(expectSameColoursAwayFromEdges(shown, reference), 0);
    EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("picture-move-%1").arg(QString::fromLatin1(row.name))));
}

// Canvas 160 x 120; 0.5 s and 1.5 s are a quarter and three quarters of
// the way between the keys.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureMove,
    testing::Values(
        // x 32.5 -> 77.5, y 25 -> 55: half pixels, inside the view.
        MoveRow{"MovedInside", {10, 10}, {100, 70}, {40, 30}, {40, 30}, false},
        MoveRow{"MovedBackInside", {110, 80}, {6, 4}, {40, 30}, {40, 30}, false},
        // x 55 -> 145: the frame's right edge at 185 lies past the view.
        MoveRow{"MovedOverTheEdge", {10, 10}, {190, 70}, {40, 30}, {40, 30}, true},
        // From off the view's left edge into it: the drawing was cut.
        MoveRow{"MovedInFromOverTheEdge", {-60, 10}, {100, 10}, {40, 30}, {40, 30}, true},
        MoveRow{"Zoomed", {30, 30}, {30, 30}, {40, 30}, {80, 60}, true},
        MoveRow{"MovedAndZoomed", {10, 10}, {50, 30}, {40, 30}, {60, 45}, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace preview_frames_test
