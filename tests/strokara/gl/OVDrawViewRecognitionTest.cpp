// Shape recognition on the canvas view, driven through its mouse input: a
// rough circle becomes a clean one in one undo step, rough rectangles and
// fold lines become straight ones; strokes whose shape may not be drawn, and
// strokes too short to recognise, leave the canvas as it was; a second
// stroke completes an arrow only with a shaft of its own canvas. The painted
// rings are measured with a least-squares circle fit done by Eigen.

#include "tests/strokara/gl/OVDrawViewFixture.h"

#include "strokara/gl/ESContext.h"

#include <Eigen/Dense>

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace strokara::test {
namespace {

constexpr double kCentre = 48;
constexpr double kRadius = 30;

// A hand-drawn circle around the canvas centre: the radius wobbles by up to
// about 4 px, and the stroke stops a little short of its start.
std::vector<QPoint> roughCircle()
{
    std::vector<QPoint> out;
    const int count = 48;
    const double span = 2 * std::numbers::pi - 0.2;
    for (int k = 0; k <= count; ++k) {
        const double t = span * k / count;
        const double r = kRadius + 3 * std::sin(3 * t + 0.3) + 1.5 * std::cos(7 * t);
        const QPoint p(int(std::lround(kCentre + r * std::cos(t))), int(std::lround(kCentre + r * std::sin(t))));
        if (out.empty() || out.back() != p) out.push_back(p);
    }
    return out;
}

// A level stroke across the middle of the canvas.
std::vector<QPoint> levelLine()
{
    std::vector<QPoint> out;
    for (int x = 8; x <= 88; x += 8) out.emplace_back(x, 48);
    return out;
}

// A straight stroke from `a` to `b`, a point every 3 px.
std::vector<QPoint> straightStroke(QPointF a, QPointF b)
{
    std::vector<QPoint> out;
    const QPointF d = b - a;
    const int steps = int(std::ceil(std::hypot(d.x(), d.y()) / 3));
    for (int k = 0; k <= steps; ++k) {
        const QPoint p = (a + d * (double(k) / steps)).toPoint();
        if (out.empty() || out.back() != p) out.push_back(p);
    }
    return out;
}

// A hand-drawn polyline through `corners`: a point every 4 px, wobbling
// up to 2 px to either side.
std::vector<QPoint> wobblyPolyline(const std::vector<QPointF> &corners)
{
    std::vector<QPoint> out;
    int k = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        const QPointF a = corners[i - 1], d = corners[i] - a;
        const double length = std::hypot(d.x(), d.y());
        const QPointF normal(-d.y() / length, d.x() / length);
        for (double s = 0; s < length; s += 4) {
            const QPoint p = (a + d * (s / length) + normal * (2 * std::sin(1.3 * k++))).toPoint();
            if (out.empty() || out.back() != p) out.push_back(p);
        }
    }
    out.push_back(corners.back().toPoint());
    return out;
}

// How well the painted pixels (alpha at least half) follow some sides of
// their own bounding box, the sides taken through the dab centres (`inset`
// inside the box): the largest distance of a pixel from the nearest of
// those sides, and the least share of each side's length that is painted.
struct BoxFit {
    double worst = 0;
    double coverage = 0;
    int pixels = 0;
};
enum Side { Top = 1, Right = 2, Bottom = 4, Left = 8 };

BoxFit fitBoxSides(const QImage &picture, int sides, double inset)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QRect box;
    std::vector<QPoint> painted;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (rgba.pixelColor(x, y).alpha() >= 128) painted.emplace_back(x, y), box |= QRect(x, y, 1, 1);
    BoxFit fit;
    fit.pixels = int(painted.size());
    if (painted.empty()) return fit;
    const double top = box.top() + inset, bottom = box.bottom() - inset;
    const double left = box.left() + inset, right = box.right() - inset;
    // Which positions along each side (x for top and bottom, y for the
    // others) have a painted pixel on that side.
    std::vector<std::vector<bool>> covered(4);
    for (int side = 0; side < 4; ++side) covered[size_t(side)].resize(size_t(side % 2 ? box.height() : box.width()));
    for (const QPoint p : painted) {
        const double distance[4] = {std::abs(p.y() - top), std::abs(p.x() - right), std::abs(p.y() - bottom),
                                    std::abs(p.x() - left)};
        double nearest = 1e9;
        for (int side = 0; side < 4; ++side) {
            if (!(sides & (1 << side))) continue;
            nearest = std::min(nearest, distance[side]);
            if (distance[side] <= inset + 1)
                covered[size_t(side)][size_t(side % 2 ? p.y() - box.top() : p.x() - box.left())] = true;
        }
        fit.worst = std::max(fit.worst, nearest);
    }
    fit.coverage = 1;
    for (int side = 0; side < 4; ++side) {
        if (!(sides & (1 << side))) continue;
        const auto &marks = covered[size_t(side)];
        fit.coverage = std::min(fit.coverage, double(std::count(marks.begin(), marks.end(), true)) / double(marks.size()));
    }
    return fit;
}

QByteArray imageBytes(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray bytes;
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

struct Ring {
    double cx = 0, cy = 0, r = 0;
    double worst = 0; // the largest distance of a painted pixel from the circle
    int pixels = 0;
};

// Fits x^2 + y^2 + D x + E y + F = 0 to the pixels whose alpha is at least
// half, and measures how far they lie from that circle.
Ring fitRing(const QImage &picture)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    std::vector<Eigen::Vector2d> painted;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (rgba.pixelColor(x, y).alpha() >= 128) painted.emplace_back(x + 0.5, y + 0.5);
    Ring ring;
    ring.pixels = int(painted.size());
    if (painted.size() < 3) return ring;
    Eigen::MatrixXd a(painted.size(), 3);
    Eigen::VectorXd b(painted.size());
    for (size_t i = 0; i < painted.size(); ++i) {
        a.row(Eigen::Index(i)) << painted[i].x(), painted[i].y(), 1.0;
        b(Eigen::Index(i)) = -painted[i].squaredNorm();
    }
    const Eigen::Vector3d def = a.colPivHouseholderQr().solve(b);
    ring.cx = -def(0) / 2;
    ring.cy = -def(1) / 2;
    ring.r = std::sqrt(ring.cx * ring.cx + ring.cy * ring.cy - def(2));
    for (const Eigen::Vector2d &p : painted)
        ring.worst = std::max(ring.worst, std::abs((p - Eigen::Vector2d(ring.cx, ring.cy)).norm() - ring.r));
    return ring;
}

class OVDrawViewRecognitionTest : public OVDrawViewFixture {
protected:
    void SetUp() override
    {
        OVDrawViewFixture::SetUp();
        view->setAutoMark(true);
        view->setRadius(4);
    }
    void freshView()
    {
        view = OVDrawView::create(QSizeF(kSide, kSide));
        ASSERT_NE(view, nullptr);
        delegate.calls.clear();
        view->setDelegate(&delegate);
        view->setAutoMark(true);
        view->setRadius(4);
    }

    // Press at the first point, drag through the others, release at the last.
    void mouseStroke(const std::vector<QPoint> &points) { mouseStroke(*view, points); }
    static void mouseStroke(OVDrawView &target, const std::vector<QPoint> &points)
    {
        QTest::mousePress(&target, Qt::LeftButton, Qt::NoModifier, points.front());
        for (size_t i = 1; i < points.size(); ++i) QTest::mouseMove(&target, points[i]);
        QTest::mouseRelease(&target, Qt::LeftButton, Qt::NoModifier, points.back());
    }
};

TEST_F(OVDrawViewRecognitionTest, ARoughCircleBecomesACleanCircleInOneUndoStep)
{
    // The rough stroke as drawn, for comparison.
    mouseStroke(roughCircle());
    const Ring rough = fitRing(view->image());
    ASSERT_GT(rough.pixels, 100);
    EXPECT_GT(rough.worst, 4.0) << "not rough enough to tell the two apart";

    struct Case {
        float recogPointScale;
        bool subLine;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(testing::Message() << "recogPointScale " << c.recogPointScale << ", sub line " << c.subLine);
        freshView();
        view->setEnableRecogition(true);
        view->setRecogPointScale(c.recogPointScale);
        view->setRepeatedlyRenderEnabled(c.subLine);
        ASSERT_EQ(view->needRepeatedlyRender(), c.subLine);
        const QByteArray blank = pixels();
        mouseStroke(roughCircle());

        // The recognised circle, back in canvas pixels, replaced the stroke.
        const Ring clean = fitRing(view->image());
        ASSERT_GT(clean.pixels, 100);
        EXPECT_NEAR(clean.cx, kCentre, 2.5);
        EXPECT_NEAR(clean.cy, kCentre, 2.5);
        EXPECT_NEAR(clean.r, kRadius, 3.0);
        EXPECT_LT(clean.worst, 2.0);
        EXPECT_LT(clean.worst, rough.worst / 3);

        // Nothing is left in the stroke layers for the next stroke.
        for (const unsigned layer : {ESContext::Line, ESContext::SubLine})
            EXPECT_EQ(paintedPixels(imageBytes(view->esContext()->imageForType(layer))), 0) << "layer " << layer;

        // Finished as any stroke: one undo step, marked before the end.
        EXPECT_EQ(delegate.strokeCalls(), (QStringList{"willBegin", "didBegin", "willEnd", "didEnd"}));
        EXPECT_EQ(delegate.count("undo:1"), 1);
        EXPECT_LT(delegate.calls.indexOf(QStringLiteral("undo:1")),
                  delegate.calls.indexOf(QRegularExpression("^didEnd.*")));
        EXPECT_EQ(delegate.pictureAtEnd.convertToFormat(QImage::Format_RGBA8888_Premultiplied),
                  view->image().convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        const QByteArray circle = pixels();
        ASSERT_TRUE(view->undo().has_value());
        EXPECT_EQ(pixels(), blank);
        EXPECT_FALSE(view->canUndo());
        ASSERT_TRUE(view->redo().has_value());
        EXPECT_EQ(pixels(), circle);
    }
}

TEST_F(OVDrawViewRecognitionTest, StrokesThatGiveNoDrawableShapeLeaveTheCanvasAsBefore)
{
    struct Case {
        const char *what;
        bool recognition;
        uint64_t shapesMark;
        bool adjustCancelLine;
        std::vector<QPoint> stroke;
        bool kept;
    };
    // Two drags and the end: four recognition points, under the dropping
    // rule's five drags only when that rule is off.
    const std::vector<QPoint> shortStroke{{20, 20}, {40, 30}, {60, 40}};
    // Five drags of which three stay under one pixel: not dropped, yet only
    // four points reach recognition.
    const std::vector<QPoint> stutter{{20, 70}, {20, 70}, {20, 70}, {50, 75}, {50, 75}, {80, 80}};
    const Case cases[] = {
        {"circle, recognition off", false, CanvasRecognition::kDefaultShapesMark, true, roughCircle(), true},
        {"circle, shapesMark 0", true, 0, true, roughCircle(), false},
        {"circle, every shape but the circle", true, 0x3FF & ~uint64_t(0x4), true, roughCircle(), false},
        {"short stroke, recognition off", false, CanvasRecognition::kDefaultShapesMark, false, shortStroke, true},
        {"short stroke", true, CanvasRecognition::kDefaultShapesMark, false, shortStroke, false},
        {"stutter", true, CanvasRecognition::kDefaultShapesMark, true, stutter, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshView();
        // Something on the canvas first, under the stroke, as one undo step.
        mouseStroke(levelLine());
        const QByteArray before = pixels();
        ASSERT_GT(paintedPixels(before), 0);
        delegate.calls.clear();

        view->setEnableRecogition(c.recognition);
        view->setShapesMark(c.shapesMark);
        view->setAdjustCancelLine(c.adjustCancelLine);
        mouseStroke(c.stroke);
        EXPECT_EQ(delegate.strokeCalls(), (QStringList{"willBegin", "didBegin", "willEnd", "didEnd"}));
        if (c.kept) {
            EXPECT_GT(paintedPixels(pixels()), paintedPixels(before));
            ASSERT_TRUE(view->undo().has_value());
            EXPECT_EQ(pixels(), before);
            continue;
        }
        EXPECT_EQ(pixels(), before);
        EXPECT_EQ(delegate.pictureAtEnd.convertToFormat(QImage::Format_RGBA8888_Premultiplied),
                  view->image().convertToFormat(QImage::Format_RGBA8888_Premultiplied));
        // The only step is the level line's.
        ASSERT_TRUE(view->undo().has_value());
        EXPECT_EQ(paintedPixels(pixels()), 0);
        EXPECT_FALSE(view->canUndo());
    }
}

TEST_F(OVDrawViewRecognitionTest, ShapesAreDrawnStraightAndOnlyWhenTheirBitIsSet)
{
    const std::vector<QPoint> rectangle =
        wobblyPolyline({{20, 24}, {76, 22}, {75, 70}, {19, 68}, {20, 30}});
    const std::vector<QPoint> foldLine = wobblyPolyline({{20, 20}, {70, 20}, {70, 70}});
    const uint64_t everyShape = 0x3FF;
    const uint64_t rectangleBit = 0x10;
    struct Case {
        const char *what;
        bool recognition;
        uint64_t shapesMark;
        const std::vector<QPoint> &stroke;
        int sides; // 0: nothing drawn
        bool straight;
    };
    const Case cases[] = {
        {"rectangle as drawn", false, CanvasRecognition::kDefaultShapesMark, rectangle, Top | Right | Bottom | Left, false},
        {"rectangle", true, CanvasRecognition::kDefaultShapesMark, rectangle, Top | Right | Bottom | Left, true},
        {"rectangle without its bit", true, everyShape & ~rectangleBit, rectangle, 0, false},
        {"fold line, default mask", true, CanvasRecognition::kDefaultShapesMark, foldLine, 0, false},
        {"fold line, every shape", true, everyShape, foldLine, Top | Right, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshView();
        view->setEnableRecogition(c.recognition);
        view->setShapesMark(c.shapesMark);
        mouseStroke(c.stroke);
        if (c.sides == 0) {
            EXPECT_EQ(paintedPixels(pixels()), 0);
            EXPECT_FALSE(view->canUndo());
            continue;
        }
        EXPECT_TRUE(view->canUndo());
        const BoxFit fit = fitBoxSides(view->image(), c.sides, 2);
        ASSERT_GT(fit.pixels, 100);
        // Dabs 4 px wide along straight sides stay within 2 px of them and
        // cover them; the hand-drawn sides stray and leave gaps.
        if (c.straight) {
            EXPECT_LE(fit.worst, 2.5);
            EXPECT_GE(fit.coverage, 0.9);
        } else {
            EXPECT_GT(fit.worst, 2.5);
            EXPECT_LT(fit.coverage, 0.85);
        }
    }
}

TEST_F(OVDrawViewRecognitionTest, TheRecognitionPointsAreCanvasPixelsOverTheScale)
{
    view->setEnableRecogition(true);
    view->setRecogPointScale(2);
    view->setRecogPointScale(0); // ignored: not a usable scale
    EXPECT_EQ(view->recogPointScale(), 2.0f);
    EXPECT_EQ(view->shapesMark(), 799u);
    view->resize(2 * kSide, 2 * kSide); // view points are twice the canvas points
    view->drawingWithBeginPoint(QPointF(30, 60));
    view->drawingWithMoveToPoint(QPointF(50, 62));
    view->drawingWithMoveToPoint(QPointF(50, 62)); // the same canvas point: no new point
    view->drawingWithMoveToPoint(QPointF(90, 30));
    // Canvas (15, 30), (25, 31), (45, 15) halved, ties rounded to even.
    const QVariantList expected{QPointF(8, 15), QPointF(12, 16), QPointF(22, 8)};
    ASSERT_EQ(view->points().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(view->points().at(i).toPointF(), expected.at(i).toPointF()) << i;
    view->drawingWithEndPoint(QPointF(90, 30));
    EXPECT_EQ(view->points().size(), 4);
}

TEST_F(OVDrawViewRecognitionTest, ASecondStrokeMakesAnArrowOnlyWithTheShaftOfItsOwnCanvas)
{
    // A level shaft, then a short stroke from its tip back and up: on one
    // canvas the two make an arrow, drawn with both barbs. When the shaft
    // was drawn on another canvas, the head is a stroke of its own.
    const std::vector<QPoint> shaft = straightStroke({10, 60}, {80, 61});
    const std::vector<QPoint> head = straightStroke({81, 61}, {68, 48});
    struct Row {
        const char *name;
        bool shaftOnThisCanvas;
        bool arrow;
    };
    for (const Row &row : {Row{"one canvas", true, true}, Row{"the shaft on another canvas", false, false}}) {
        SCOPED_TRACE(row.name);
        freshView();
        auto other = OVDrawView::create(QSizeF(kSide, kSide));
        ASSERT_NE(other, nullptr);
        for (OVDrawView *canvas : {view.get(), other.get()}) {
            canvas->setEnableRecogition(true);
            canvas->setRadius(4);
        }
        mouseStroke(row.shaftOnThisCanvas ? *view : *other, shaft);
        mouseStroke(*view, head);
        // The lower barb lies below the shaft, near its tip.
        const QImage picture = view->image().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        int lowerBarb = 0;
        for (int y = 66; y < 80; ++y) {
            for (int x = 62; x < 80; ++x) lowerBarb += qAlpha(picture.pixel(x, y)) >= 128 ? 1 : 0;
        }
        if (row.arrow) {
            EXPECT_GT(lowerBarb, 10);
        } else {
            EXPECT_EQ(lowerBarb, 0);
        }
    }
}

} // namespace
} // namespace strokara::test
