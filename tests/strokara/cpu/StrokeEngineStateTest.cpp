// The stroke engine's working state: the lp... functions work on the state
// made current, so two strokes whose calls alternate lay the dabs each lays
// alone; scopes nest and put back what was current, and callers without a
// scope share the default state.

#include "strokara/stroke/CurrentStateScope.h"
#include "strokara/stroke/LineProcess.h"
#include "strokara/stroke/StrokeEngineState.h"

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using strokara::CurrentStateScope;
using strokara::StrokeEngineState;
using EngineScope = CurrentStateScope<StrokeEngineState>;

// A stroke's settings and input; the last input is the end call.
struct EngineStroke {
    float radius;
    float startRadius;
    float strokeControlValue;
    float endRadius;
    bool smooth;
    std::vector<LPPosition> inputs;
};

// Each stroke's block and state; call(i) makes input i of the stroke.
class StrokeRun {
public:
    explicit StrokeRun(const EngineStroke &stroke) : m_stroke(stroke)
    {
        lpInitParaObj(&m_block);
        const EngineScope scope(m_state);
        lpSetParaObj(&m_block);
        lpSetPropertyf(1, stroke.radius);
        lpSetPropertyf(15, stroke.startRadius);
        lpSetPropertyf(18, stroke.strokeControlValue);
        lpSetPropertyf(16, stroke.endRadius);
        lpSetPropertyb(11, stroke.smooth);
    }
    size_t calls() const { return m_stroke.inputs.size(); }
    void call(size_t i)
    {
        const EngineScope scope(m_state);
        lpSetParaObj(&m_block);
        if (i == 0) {
            lpStartLine(m_stroke.inputs[0]);
            return;
        }
        lpAppendingLine(i + 1 == calls(), m_stroke.inputs[i]);
        LPPoint *points = nullptr;
        const uint32_t count = lpGetLastLineSegmentPoints1V(&points);
        if (points) m_dabs.insert(m_dabs.end(), points, points + count);
        std::free(points);
    }
    const std::vector<LPPoint> &dabs() const { return m_dabs; }

private:
    const EngineStroke &m_stroke;
    LPParaObj m_block;
    StrokeEngineState m_state;
    std::vector<LPPoint> m_dabs;
};

bool sameDabs(const std::vector<LPPoint> &a, const std::vector<LPPoint> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LPPoint)) == 0);
}

std::vector<LPPosition> wave(float x0, float y0, int count)
{
    std::vector<LPPosition> points;
    for (int i = 0; i < count; ++i) points.push_back({x0 + 9.0f * float(i), y0 + float((i * 7) % 11)});
    return points;
}

struct InterleavedPair {
    const char *name;
    EngineStroke first;
    EngineStroke second;
    size_t secondStartsAt; // the first stroke's call after which the second begins
};

// Rows are shown by their names in test listings.
void PrintTo(const InterleavedPair &row, std::ostream *os)
{
    *os << row.name;
}

class StrokeEngineStateInterleavingTest : public testing::TestWithParam<InterleavedPair> {};

TEST_P(StrokeEngineStateInterleavingTest, AlternatingStrokesLayWhatTheyLayAlone)
{
    const InterleavedPair &pair = GetParam();
    StrokeRun firstAlone(pair.first), secondAlone(pair.second);
    for (size_t i = 0; i < firstAlone.calls(); ++i) firstAlone.call(i);
    for (size_t i = 0; i < secondAlone.calls(); ++i) secondAlone.call(i);
    ASSERT_GT(firstAlone.dabs().size(), 10u);
    ASSERT_GT(secondAlone.dabs().size(), 10u);

    StrokeRun first(pair.first), second(pair.second);
    size_t i = 0, j = 0;
    while (i < first.calls() || j < second.calls()) {
        if (i < first.calls()) first.call(i++);
        if (i > pair.secondStartsAt && j < second.calls()) second.call(j++);
    }
    EXPECT_TRUE(sameDabs(first.dabs(), firstAlone.dabs()));
    EXPECT_TRUE(sameDabs(second.dabs(), secondAlone.dabs()));
}

const InterleavedPair kPairs[] = {
    // The second start lowers no start taper of the first; the first's end
    // raises no end taper for the second.
    {"StartTaperAgainstNone", {12, 0.2f, 80, 0.3f, true, wave(10, 10, 8)}, {20, 0, 0, 0, false, wave(15, 60, 14)}, 1},
    // The second starts its taper after the first has left its own, and goes
    // on after the first has ended.
    {"TwoStartTapers", {8, 0.1f, 40, 0.1f, true, wave(0, 0, 12)}, {30, 0.5f, 120, 0.6f, true, wave(5, 90, 16)}, 6},
};

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeEngineStateInterleavingTest, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<InterleavedPair> &row) { return row.param.name; });

TEST(StrokeEngineStateTest, ScopesNestAndPutBackWhatWasCurrent)
{
    StrokeEngineState &fallback = StrokeEngineState::current();
    StrokeEngineState outer, inner;
    {
        const EngineScope outerScope(outer);
        EXPECT_EQ(&StrokeEngineState::current(), &outer);
        {
            const EngineScope innerScope(inner);
            EXPECT_EQ(&StrokeEngineState::current(), &inner);
        }
        EXPECT_EQ(&StrokeEngineState::current(), &outer);
    }
    EXPECT_EQ(&StrokeEngineState::current(), &fallback);
}

TEST(StrokeEngineStateTest, ABlockSelectedInsideAScopeStaysInItsState)
{
    LPParaObj block;
    lpInitParaObj(&block);
    StrokeEngineState state;
    {
        const EngineScope scope(state);
        lpSetParaObj(&block);
        lpSetPropertyf(1, 77);
    }
    // Outside, the default block is still current and unchanged.
    EXPECT_EQ(lpGetPropertyf(1), lpDefaultParaObj.radius);
    EXPECT_EQ(lpSetParaObj(nullptr), &lpDefaultParaObj);
    EXPECT_EQ(block.radius, 77.0f);
    const EngineScope again(state);
    EXPECT_EQ(lpGetPropertyf(1), 77.0f);
}

} // namespace
