// The keyboard trims of a layer bar and the keyframe search of Ctrl+K/J as
// plain functions: a sound keeps its media offset, trims that would leave
// under 0.1 s do nothing, only the volume list counts for a sound.

#include "app/model/sources/OVSourceParameter.h"
#include "app/timeline/scale/LayerKeyTrims.h"
#include "app/timeline/scale/TimelineKeys.h"

#include <gtest/gtest.h>

using namespace timeline;

namespace {

QVariantList keysAt(std::initializer_list<double> times)
{
    QVariantList keys;
    for (double t : times) keys.append(QVariantMap{{QStringLiteral("time"), t}});
    return keys;
}

} // namespace

TEST(LayerKeyTrims, MarkAndPlayheadTrimsKeepASoundInItsMedia)
{
    const LayerTimes layer{2, 4, 1}; // 2 … 6, its sound from 1 s in
    const LayerMedia sound{true, 8};
    const LayerMedia text{false, 0};
    struct Row {
        const char *name;
        std::optional<LayerTimes> out;
        LayerTimes expected;
    };
    const Row rows[] = {
        {"mark [ on a sound moves its media offset", trimmedAtMark(layer, sound, 0.5, true), {2.5, 3.5, 1.5}},
        {"mark [ on a text", trimmedAtMark(layer, text, 0.5, true), {2.5, 3.5, 1}},
        {"mark ] keeps start and offset", trimmedAtMark(layer, sound, 3, false), {2, 3, 1}},
        {"playhead [ inside", trimmedToPlayhead(layer, sound, 3, true), {3, 3, 2}},
        // Before the sound's beginning the edge stops: 1 s earlier at most.
        {"playhead [ before the sound's beginning", trimmedToPlayhead(layer, sound, 0.5, true), {1, 5, 0}},
        {"playhead [ before a text's start", trimmedToPlayhead(layer, text, 0.5, true), {0.5, 5.5, 1}},
        {"playhead ] inside", trimmedToPlayhead(layer, sound, 5, false), {2, 3, 1}},
        // The sound ends 7 s into its media: the layer at 2 + 7 = 9.
        {"playhead ] past the sound's end", trimmedToPlayhead(layer, sound, 9.5, false), {2, 7, 1}},
        {"playhead ] past a text's end", trimmedToPlayhead(layer, text, 9.5, false), {2, 7.5, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.out.has_value());
        EXPECT_NEAR(row.out->start, row.expected.start, 1e-6);
        EXPECT_NEAR(row.out->duration, row.expected.duration, 1e-6);
        EXPECT_NEAR(row.out->trimLocation, row.expected.trimLocation, 1e-6);
    }
    // Under 0.1 s would remain: nothing.
    EXPECT_FALSE(trimmedToPlayhead(layer, sound, 2.05, false));
    EXPECT_FALSE(trimmedToPlayhead(layer, sound, 5.95, true));
    EXPECT_FALSE(trimmedToPlayhead(layer, sound, 1, false)) << "playhead before the start";
}

TEST(TimelineKeys, KeyFrameSearchOverTheListsOfTheKind)
{
    auto parameter = OVSourceParameter::init();
    parameter->setPositionArray(keysAt({1.0, 2.0}));
    parameter->setOpacityAry(keysAt({0.5, 2.0}));
    parameter->setAudioLevelArray(keysAt({0.3, 1.7}));
    struct Row {
        const char *name;
        bool isAudio;
        double relative;
        bool forward;
        std::optional<double> expected;
    };
    const Row rows[] = {
        {"next over position and opacity", false, 0.2, true, 0.5},
        {"a key within 0.001 s is skipped", false, 0.5005, true, 1.0},
        {"previous", false, 1.9, false, 1.0},
        {"equal times in two lists", false, 1.5, true, 2.0},
        {"none after the last", false, 2.0, true, std::nullopt},
        {"a sound's volume keys alone", true, 1.0, false, 0.3},
        {"a sound's next volume key", true, 0.4, true, 1.7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<double> found = keyFrameJumpTime(*parameter, row.isAudio, row.relative, row.forward);
        ASSERT_EQ(found.has_value(), row.expected.has_value());
        if (found) {
            EXPECT_NEAR(*found, *row.expected, 1e-6);
        }
    }
}
