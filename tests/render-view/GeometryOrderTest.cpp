// The output view's geometry follows every change of its source size, its
// input size (the size of the frames that arrive) and its fill mode,
// whatever the order of the changes: a view that drew one clip and then
// takes another's size, frames and mode in any order covers exactly the
// pixels the last values give.

#include "app/render/gpu/VAPixovaView.h"
#include "tests/render-view/ViewTestSupport.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

// Rectangles read as "(x, y) w x h" in failure messages.
static void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace render_view_test {
namespace {

constexpr QSize kView(64, 64);

struct GeometryState {
    QSizeF source;
    QSize input;
    int fillMode;
};

enum class Change { Source, Input, FillMode };

struct OrderRow {
    const char *name;
    GeometryState before;
    GeometryState after;
    // The covered pixels of the read-back (first row = the view's bottom
    // row), worked out by hand: the frame sits at the view's lower left.
    QRect covered;
};

void PrintTo(const OrderRow &row, std::ostream *out) { *out << row.name; }

// The pixels at least half opaque.
QRect coveredPixels(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

const char *nameOf(Change change)
{
    switch (change) {
    case Change::Source: return "source";
    case Change::Input: return "input";
    case Change::FillMode: return "fill";
    }
    return "";
}

class GeometryOrder : public testing::TestWithParam<OrderRow> {};

TEST_P(GeometryOrder, TheLastValuesRuleWhateverTheOrder)
{
    const OrderRow &row = GetParam();
    std::array<Change, 3> order{Change::Source, Change::Input, Change::FillMode};
    do {
        std::string sequence;
        for (const Change change : order) sequence += std::string(nameOf(change)) + " ";
        SCOPED_TRACE(sequence);
        const auto view = VAPixovaView::create(kView);
        ASSERT_TRUE(view);
        view->setSourceSize(row.before.source);
        view->setFillMode(row.before.fillMode);
        ASSERT_FALSE(drawPicture(view, solidPicture(row.before.input, Qt::red)).isNull());
        for (const Change change : order) {
            switch (change) {
            case Change::Source: view->setSourceSize(row.after.source); break;
            case Change::Input: drawPicture(view, solidPicture(row.after.input, Qt::green)); break;
            case Change::FillMode: view->setFillMode(row.after.fillMode); break;
            }
        }
        const QImage drawn = redrawn(view);
        ASSERT_EQ(drawn.size(), kView);
        EXPECT_EQ(coveredPixels(drawn), row.covered);
        EXPECT_EQ(drawn.pixel(row.covered.center()), qRgb(0, 255, 0));
    } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeometryOrder,
    testing::Values(
        // A full-view clip, then a square box: 16 x 64 when the box is 16 x 64.
        OrderRow{"WideSourceThenTallSource", {{64, 16}, {64, 16}, 1}, {{16, 64}, {32, 32}, 1}, QRect(0, 0, 16, 64)},
        // The box goes: the frames' own size (64 x 32) fits again.
        OrderRow{"SourceSizeDropped", {{64, 16}, {64, 16}, 1}, {{}, {64, 32}, 1}, QRect(0, 0, 64, 32)},
        // Frames of the same size, a new box and stretch -> fit.
        OrderRow{"StretchToFitWithANewSource", {{}, {64, 16}, 0}, {{16, 64}, {64, 16}, 1}, QRect(0, 0, 16, 64)},
        // Fit -> stretch covers the whole view whatever the box.
        OrderRow{"FitToStretch", {{16, 64}, {16, 64}, 1}, {{64, 16}, {32, 32}, 0}, QRect(0, 0, 64, 64)}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace render_view_test
