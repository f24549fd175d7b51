// Which sound the audio pass mixes and where: the shared part of a window
// and the range, and the segments chosen from a project's clips and sound
// layers (times as the preview plays them).

#include "app/export/ExportAudioSegments.h"
#include "app/model/document/VideoDataManager.h"
#include "tests/export/ExportProjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace export_test {
namespace {

using ExportAudioSegments::Range;

TEST(ExportAudioSegments, TheSharedPartOfAWindowAndTheRange)
{
    const struct {
        const char *name;
        double s, d;
        Range range;
        bool shared;
        double begin, length, output;
    } rows[] = {
        {"inside", 1, 2, {0, 10, 10}, true, 1, 2, 1},
        {"begun before the range", 0, 5, {2, 10, 20}, true, 2, 3, 0},
        {"going past the range", 8, 5, {0, 10, 20}, true, 8, 2, 8},
        {"cut by the play duration", 8, 5, {0, 20, 10}, true, 8, 2, 8},
        {"before the range", 0, 2, {3, 10, 20}, false, 0, 0, 0},
        {"touching the range's end", 10, 2, {0, 10, 20}, false, 0, 0, 0},
        {"no length", 1, std::nan(""), {0, 10, 10}, false, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto shared = ExportAudioSegments::sharedPart(row.s, row.d, row.range);
        ASSERT_EQ(shared.has_value(), row.shared);
        if (!shared) continue;
        EXPECT_DOUBLE_EQ(shared->begin, row.begin);
        EXPECT_DOUBLE_EQ(shared->length, row.length);
        EXPECT_DOUBLE_EQ(shared->output, row.output);
    }
}

class AudioSegmentChoice : public testing::Test {
protected:
    // Track 0: A (0-4 s, trim 0.5) and B (4-8 s) joined by a 1 s
    // cross-fade, so B sounds from 3 s; track 1: a muted clip (0-2 s), then
    // C (2-3 s); track 2: D sharing exactly 0.1 s with a range ending at
    // 10 s (9.9-11 s); a layer sharing as much (9.9-11 s); a layer with
    // `isEffect` (5-9 s, keys 0 s -> 1, 4 s -> 0).
    void SetUp() override
    {
        ProjectWriter writer(QSize(64, 36), 20);
        ClipRecord a = clipRecord(QStringLiteral("a"), QStringLiteral("/media/a.mov"), 0, 4, 0);
        a.trim = 0.5;
        ClipRecord muted = clipRecord(QStringLiteral("muted"), QStringLiteral("/media/m.mov"), 0, 2, 1);
        muted.parameter.insert("isMute", true);
        ClipRecord fading = annotationRecord(QStringLiteral("fading"), QStringLiteral("/media/f.wav"), 3, 5, 4, {});
        fading.parameter = {{"isEffect", true}, {"audioLevelKeyFrame", QVariantList{keyValue(0, 1), keyValue(4, 0)}}};
        writer.add(a)
            .add(clipRecord(QStringLiteral("b"), QStringLiteral("/media/b.mov"), 4, 4, 0))
            .transition(0, 0, 3, 1.0)
            .add(muted)
            .add(clipRecord(QStringLiteral("c"), QStringLiteral("/media/c.mov"), 2, 1, 1))
            .add(clipRecord(QStringLiteral("d"), QStringLiteral("/media/d.mov"), 9.9, 1.1, 2))
            .add(annotationRecord(QStringLiteral("short"), QStringLiteral("/media/s.wav"), 3, 9.9, 1.1, {}))
            .add(fading);
        project = writer.write(scratchFolder(QStringLiteral("audio-segments")));
        ASSERT_TRUE(project);
        for (qint64 k = 0; k < qint64(project->orbits().size()); ++k)
            tracks.push_back(project->materialsWithOrbitIndex(k));
    }

    std::vector<platform::media::AudioMixSegment> select(double start, double length)
    {
        return ExportAudioSegments::select(tracks, project->annotationsAry(), {start, length, project->playDuration()});
    }

    std::shared_ptr<VideoDataManager> project;
    std::vector<std::vector<std::shared_ptr<OVSource>>> tracks;
};

TEST_F(AudioSegmentChoice, ClipsSoundWherePictureShowsAndLayersFromTheirOwnTime)
{
    const auto segments = select(0, 10);
    const struct {
        const char *file;
        double output, length, mediaStart;
    } expected[] = {
        {"/media/a.mov", 0, 4, 0.5},
        {"/media/b.mov", 3, 4, 0}, // from its running start under the cross-fade
        {"/media/c.mov", 2, 1, 0}, // the muted clip before it changes nothing
        {"/media/d.mov", 9.9, 0.1, 0},
        {"/media/f.wav", 5, 4, 0},
    };
    ASSERT_EQ(segments.size(), std::size(expected)); // the 0.1 s layer is left out
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(segments[i].path, QString::fromLatin1(expected[i].file));
        EXPECT_NEAR(double(segments[i].outputStart), expected[i].output * 48000, 1);
        EXPECT_NEAR(double(segments[i].length), expected[i].length * 48000, 1);
        EXPECT_NEAR(segments[i].mediaStart, expected[i].mediaStart, 1e-6);
        EXPECT_EQ(segments[i].tempo, 1.0);
    }
    // Clips play at gain 1; the layer at 0.5 x its keyed volume.
    EXPECT_TRUE(segments[0].gains.empty());
    ASSERT_FALSE(segments[4].gains.empty());
    EXPECT_NEAR(segments[4].gains.front(), 0.5, 1e-6);
    EXPECT_NEAR(segments[4].gains[200], 0.25, 1e-3);
}

TEST_F(AudioSegmentChoice, ARangeStartingInsideALayerKeepsItsVolumeCurve)
{
    const auto segments = select(7, 3);
    ASSERT_FALSE(segments.empty());
    const auto &layer = segments.back();
    EXPECT_EQ(layer.path, QStringLiteral("/media/f.wav"));
    EXPECT_EQ(layer.outputStart, 0);
    EXPECT_NEAR(layer.mediaStart, 2, 1e-6);
    // 2 s into the layer: 0.5 x 0.5, falling to 0 at 4 s and held there.
    EXPECT_NEAR(layer.gains.front(), 0.25, 1e-3);
    EXPECT_NEAR(layer.gains[100], 0.125, 1e-3);
    EXPECT_NEAR(layer.gains.back(), 0, 1e-6);
}

} // namespace
} // namespace export_test
