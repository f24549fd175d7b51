// Clips through their export frame decoders into the movie writer, as the
// exporter drives them: the frames that come out, and clips that cannot be
// read ending the export with an error and no file.

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceDecoder.h"
#include "app/render/VideoManager.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using quiblet::test::MediaSamples;
using quiblet::test::VideoRecipe;

namespace {

constexpr double kFps = 30;

// Clips one after another on one track, each shown for `seconds`.
class ClipSequence : public VideoManagerDelegate {
public:
    // Clip i starts on the track at i * seconds and gets its own decoder, which covers its clip
    // from 0 to `seconds`.
    ClipSequence(const QStringList &paths, double seconds) : m_seconds(seconds)
    {
        for (const QString &path : paths) {
            auto clip = OVVideoSource::init();
            clip->setDuration(seconds);
            clip->setFilePath(path);
            // `m_decoders.size()` is read before the push below, so it is the index of the clip
            // being built: 0 gives 0 s, 1 gives 1 s. Pushing first would shift every clip by one
            // length.
            clip->setTranstionStartTime(m_seconds * double(m_decoders.size()));
            clip->setParameter(OVSourceParameter::init());
            m_decoders.push_back(std::make_unique<SourceDecoder>(kFps, clip, 0.0, seconds));
        }
    }

    void videoManagerRequestImageForTime(VideoManager *, double time, ImageCompletion complention) override
    {
        // The small addend keeps a time on a clip boundary from rounding down into the clip
        // before: frame 30 at 30 fps is 1.0 s and gives index 1. The minimum holds times at or
        // after the end of the track on the last clip. At least one clip is needed, since size() -
        // 1 would wrap on an empty list.
        const size_t index = std::min(m_decoders.size() - 1, static_cast<size_t>(time / m_seconds + 1e-9));
        bool missing = false;
        // The `missing` flag is not passed on. A null picture already tells the writer that this
        // time has no frame yet, and it asks for the same time again.
        complention(m_decoders[index]->pickThumbnailAtTime(time, &missing, nullptr));
    }
    void videoDidExportSuccess(VideoManager *) override { ++successes; }
    void videoDidExportFaile(VideoManager *, const platform::Error &failure) override
    {
        ++failures;
        error = failure;
    }

    int successes = 0;
    int failures = 0;
    platform::Error error;

private:
    double m_seconds;
    std::vector<std::unique_ptr<SourceDecoder>> m_decoders;
};

QString clip(int frameRate, QSize size)
{
    VideoRecipe recipe;
    recipe.frameRate = frameRate;
    recipe.size = size;
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

QString freshFolder(const QString &name)
{
    const QString folder = MediaSamples::folder() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(ExportPipeline, TwoClipsBecomeOneMovie)
{
    const QString first = clip(30, QSize(320, 240));
    const QString second = clip(25, QSize(320, 240));
    const QString path = freshFolder(QStringLiteral("pipeline")) + QStringLiteral("/movie.mov");
    // Declared before the writer, so it is destroyed after it and the writer's delegate stays
    // valid for the writer's whole life.
    ClipSequence sequence({first, second}, 1.0);
    VideoManager writer;
    writer.setDelegate(&sequence);
    // Frames 0 to 59 are written, 30 from each clip; the end frame 60 itself is left out.
    writer.generateVideoToPath(path, kFps, QSizeF(320, 240), 0, 60);
    // Waiting for either outcome lets a failed export stop the wait early, and the assertion after
    // it prints the error.
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return sequence.successes + sequence.failures > 0; }, 120000));
    ASSERT_EQ(sequence.successes, 1) << sequence.error.message().toStdString();

    // Frame 10 is the first clip's frame at 1/3 s; frame 45 the second
    // clip's at 0.5 s: a 25 a second clip read at 30 shows its frame 12
    // (0.48 s), the last one at or before that time, as the preview does.
    EXPECT_GT(MediaSamples::psnr(MediaSamples::numberedFrame(path, 10), MediaSamples::seekFrame(first, 10 / 30.0)), 30.0);
    EXPECT_GT(MediaSamples::psnr(MediaSamples::numberedFrame(path, 45), MediaSamples::numberedFrame(second, 12)), 30.0);
    // Guards against a decoder stuck on the second clip's first frame, which the comparison with
    // frame 12 might not tell apart if the pictures were too alike.
    EXPECT_LT(MediaSamples::psnr(MediaSamples::numberedFrame(path, 45), MediaSamples::seekFrame(second, 0.0)), 30.0);
    EXPECT_EQ(MediaSamples::probedVideoStream(path).value(QStringLiteral("nb_frames")).toString(), QStringLiteral("60"));
}

TEST(ExportPipeline, AnUnreadableClipEndsTheExportWithAnError)
{
    const QString good = clip(30, QSize(320, 240));
    struct Row {
        const char *name;
        QString path;
    };
    const Row rows[] = {
        {"missing clip", MediaSamples::folder() + QStringLiteral("/vanished.mp4")},
        {"truncated clip", MediaSamples::truncatedCopy(good, 0.6, QStringLiteral("cut.mp4"))},
    };
    for (const Row &row : rows) {
        const QString folder = freshFolder(QStringLiteral("unreadable"));
        ClipSequence sequence({good, row.path}, 1.0);
        VideoManager writer;
        // A small budget makes the writer give up soon on the second clip, whose frames never
        // come. The first clip is good, so the export gets under way before it fails.
        writer.setFrameTimeBudget(500);
        writer.setDelegate(&sequence);
        writer.generateVideoToPath(folder + QStringLiteral("/movie.mp4"), kFps, QSizeF(320, 240), 0, 60);
        ASSERT_TRUE(MediaSamples::waitUntil([&] { return sequence.successes + sequence.failures > 0; }, 60000))
            << row.name;
        // Leaves time for a wrong second report, which the exact count of one failure would then
        // catch.
        MediaSamples::spin(200);
        EXPECT_EQ(sequence.successes, 0) << row.name;
        EXPECT_EQ(sequence.failures, 1) << row.name;
        EXPECT_EQ(sequence.error.code, VideoManager::FrameTimedOut) << row.name;
        // Hidden files count as well, so a partly written movie under a dot name fails the test
        // too.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()) << row.name;
    }
}
