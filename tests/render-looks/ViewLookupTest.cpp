#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/MovieClipTiming.h"
#include "app/render/gpu/VAPixovaMovie.h"
#include "app/render/gpu/VAPixovaView.h"

#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using looks::test::ClipSettings;
using looks::test::clipWith;
using looks::test::rampPicture;

namespace {

// The clip's frame sent through its movie chain into an output view of the
// frame's size: the view's picture (premultiplied, upright) and whether the
// view applied a lookup table itself.
struct ViewDraw {
    QImage shown;
    bool viewLookedUp = false;
};

ViewDraw drawThroughView(int look, const ClipSettings &settings, int transition, double progress)
{
    const auto view = VAPixovaView::create(QSize(32, 32));
    if (!view) return {};
    GPUFilterManager manager(view);
    const auto movie = std::make_shared<VAPixovaMovie>(QString(), MovieClipTiming{}, view->openGLContext());
    manager.setupWithMovie(movie, look, clipWith(settings));
    view->setTransitionType(transition);
    view->setAspect(progress);
    movie->processFrameInTargetContext(rampPicture(), 0);
    const auto drawn = view->drawnSettings();
    return {view->shownImage(), drawn && drawn->lookupTable != 0};
}

// The largest difference of premultiplied components, in 8-bit steps,
// between the view's picture and the chain's own picture weakened by `weight`.
int largestWeightedDifference(const QImage &shown, const QImage &chain, double weight)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = chain.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (a.size() != b.size()) return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *got = a.constScanLine(y);
        const uchar *want = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, int(std::lround(std::abs(got[i] - want[i] * weight))));
    }
    return largest;
}

struct ViewLookCase {
    const char *name;
    int look;
    ClipSettings settings;
    int transition;
    double progress;
    bool viewLooksUp;
};

class ViewLookup : public ::testing::TestWithParam<ViewLookCase> {};

// Whether the view or a pass of the chain applies the look, the view shows
// what the whole chain gives, weakened as its transition asks.
TEST_P(ViewLookup, ShowsWhatTheWholeChainGives)
{
    const ViewLookCase &c = GetParam();
    const ViewDraw view = drawThroughView(c.look, c.settings, c.transition, c.progress);
    ASSERT_FALSE(view.shown.isNull());
    GPUFilterManager viewless;
    const QImage chain = viewless.setupWithImage(rampPicture(), c.look, clipWith(c.settings));
    ASSERT_FALSE(chain.isNull());
    const double weight = c.transition == 3 ? 1.0 - c.progress : 1.0;
    EXPECT_LE(largestWeightedDifference(view.shown, chain, weight), 2);
    EXPECT_EQ(view.viewLookedUp, c.viewLooksUp);
}

const ClipSettings kBrighter{true, false, true, 0, 1, 0, 0.2, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, ViewLookup,
    ::testing::Values(ViewLookCase{"LookupLookShown", 16, {}, 0, 0, true},
                      ViewLookCase{"OtherLookupLookShown", 12, {}, 0, 0, true},
                      ViewLookCase{"LookupLookFadingOut", 16, {}, 3, 0.25, true},
                      ViewLookCase{"LookupLookIncomingWhole", 16, {}, 3, 0.0, true},
                      ViewLookCase{"LookupLookBeforeAnAdjustment", 16, kBrighter, 0, 0, false},
                      ViewLookCase{"ShaderLook", 3, {}, 0, 0, false},
                      ViewLookCase{"NoLook", 0, {}, 0, 0, false}),
    [](const ::testing::TestParamInfo<ViewLookCase> &row) { return std::string(row.param.name); });

// A new chain without the look takes the table away again.
TEST(ViewLookupChange, ALaterChainWithoutTheLookDrawsWithoutTheTable)
{
    const auto view = VAPixovaView::create(QSize(32, 32));
    ASSERT_TRUE(view);
    GPUFilterManager manager(view);
    const auto movie = std::make_shared<VAPixovaMovie>(QString(), MovieClipTiming{}, view->openGLContext());
    manager.setupWithMovie(movie, 16, nullptr);
    movie->processFrameInTargetContext(rampPicture(), 0);
    ASSERT_TRUE(view->drawnSettings());
    EXPECT_NE(view->drawnSettings()->lookupTable, 0);
    manager.setupWithMovie(movie, 0, nullptr);
    movie->processFrameInTargetContext(rampPicture(), 0);
    ASSERT_TRUE(view->drawnSettings());
    EXPECT_EQ(view->drawnSettings()->lookupTable, 0);
    EXPECT_LE(largestWeightedDifference(view->shownImage(), rampPicture(), 1.0), 1);
}

} // namespace
