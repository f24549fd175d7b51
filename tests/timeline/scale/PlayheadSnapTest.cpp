// Where a Shift-drag of the playhead snaps, over layers, keyframes of
// expanded layers and transition-marker edges.

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/timeline/scale/PlayheadSnap.h"

#include <gtest/gtest.h>

#include <memory>

using namespace timeline;

namespace {

// Every layer here is a text layer with only its span set. Snapping looks at start and start plus
// duration, so the kind of layer plays no part in the expected values.
std::shared_ptr<OVSource> layer(double start, double duration)
{
    auto source = OVTextSource::init();
    source->setStartTime(start);
    source->setDuration(duration);
    return source;
}

QVariantMap key(double time)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), 1.0}};
}

TEST(PlayheadSnap, NearestEdgeKeyOrMarkerWithinReach)
{
    // w = 480: the reach is 0.075 s.
    const auto a = layer(2.0, 3.0);
    // This layer ends at 0.5 + 1.7 = 2.2 s, the edge that the third row snaps to.
    const auto b = layer(0.5, 1.7);
    const std::vector<std::shared_ptr<OVSource>> layers{a, b};
    struct Row {
        const char *name;
        float T0;
        float expected;
    };
    // 2.03 is 0.03 s from the start at 2.0 and 2.24 is 0.04 s from the end at 2.2, both within
    // 0.075 s. 2.1 lies 0.1 s from each of them, so it comes back unchanged.
    for (const Row &row : {Row{"near a start", 2.03f, 2.0f}, Row{"both edges 0.1 away", 2.1f, 2.1f},
                           Row{"an end", 2.24f, 2.2f}, Row{"on an edge: no candidate", 2.0f, 2.0f},
                           Row{"nothing near", 3.5f, 3.5f}}) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(snappedPlayheadTime(row.T0, 480, layers, std::nullopt), row.expected);
    }
}

TEST(PlayheadSnap, KeysOfExpandedLayersAndMarkerEdges)
{
    auto shown = layer(1.0, 4.0);
    shown->setIsShowKeyFrames(true);
    shown->setParameter(OVSourceParameter::init());
    shown->parameter()->setPositionArray({key(1.75)}); // at 2.75 s
    // Its key lies at 2.72 s, closer to the first three rows' playhead than the 2.75 s key, yet
    // the expected times ignore it because this layer is not expanded.
    auto hidden = layer(1.0, 4.0);
    hidden->setParameter(OVSourceParameter::init());
    hidden->parameter()->setOpacityAry({key(1.72)});
    const std::vector<std::shared_ptr<OVSource>> layers{shown, hidden};
    struct Row {
        const char *name;
        float T0;
        std::optional<MarkerEdge> marker;
        float expected;
    };
    // The second number of a marker edge is its distance from T0, worked out by the caller: 2.72 −
    // 2.69 = 0.03. It must agree with the row's T0, or the comparison with the keys means nothing.
    const Row rows[] = {
        {"a key of an expanded layer", 2.72f, std::nullopt, 2.75f},
        {"a key and a marker equally near: the key", 2.72f, MarkerEdge{2.69f, 0.03f}, 2.75f},
        {"a marker nearer than the key", 2.72f, MarkerEdge{2.71f, 0.01f}, 2.71f},
        {"a marker alone", 3.5f, MarkerEdge{3.52f, 0.02f}, 3.52f},
        {"a marker beyond reach", 3.5f, MarkerEdge{3.6f, 0.1f}, 3.5f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(snappedPlayheadTime(row.T0, 480, layers, row.marker), row.expected);
    }
    // Outside the layer's span its keys do not count, even within reach.
    shown->parameter()->setPositionArray({key(4.14)});
    // The key now lies at 1 + 4.14 = 5.14 s, past the layer's end at 5 s. The playhead is 0.02 s
    // from the key but 0.12 s from that end, so neither of them pulls it.
    EXPECT_FLOAT_EQ(snappedPlayheadTime(5.12f, 480, layers, std::nullopt), 5.12f);
}

} // namespace
