// The export takes for every clip exactly the frame the preview shows: a
// 25 fps clip whose frame n has grey level 16 + n, in a 30 fps project, at
// speeds other than 1, reversed, at its last instant; the export decoder
// (made as the export makes it, picked at the writer's times) against the
// preview's frame player.

#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/preview/ClipFramePlayer.h"
#include "app/render/SourceDecoder.h"
#include "app/render/gpu/MovieClipTiming.h"
#include "app/render/gpu/VAPixovaMovie.h"
#include "app/render/gpu/VAPixovaView.h"
#include "tests/export/ExportProjects.h"
#include "tests/media/support/MediaSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

constexpr int kProjectFps = 30;

// The grey level of a frame's centre.
int greyOf(const QImage &frame)
{
    return qGreen(frame.pixel(frame.width() / 2, frame.height() / 2));
}

TEST(ExportClipFrame, EveryClipShowsThePreviewsFrame)
{
    const QString clipPath = numberedGreyClip(MediaSamples::folder(), 8);
    ASSERT_FALSE(clipPath.isEmpty());
    const auto view = VAPixovaView::create(QSize(64, 36));
    ASSERT_TRUE(view);

    struct Row {
        const char *what;
        double speed, trim;
        bool rewind;
        double duration;
        int frameNumber; // the writer's time: frameNumber / 30
        int expected;    // the clip frame the preview shows there
    };
    const Row rows[] = {
        {"speed 2, trim 1, at 3 s", 2, 1, false, 3.5, 90, 175},
        {"reversed, at its start", 1, 0, true, 4, 0, 100},
        {"reversed, 2.5 s in", 1, 0, true, 4, 75, 37},
        {"its last instant", 1, 0, false, 4, 120, 100},
        {"speed 0.5, trim 2", 0.5, 2, false, 4, 33, 63},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto clip = OVVideoSource::init();
        clip->setFilePath(clipPath);
        clip->setDuration(row.duration);
        clip->setSpeed(row.speed);
        clip->setTrimLocation(row.trim);
        clip->setIsRewind(row.rewind);
        clip->setTranstionStartTime(0);
        clip->setParameter(OVSourceParameter::init());
        const double time = double(row.frameNumber) / kProjectFps;

        // The export: a decoder made when the clip first shows at this time.
        SourceDecoder decoder(kProjectFps, clip, time, time + row.duration);
        QImage exported;
        ASSERT_TRUE(MediaSamples::waitUntil([&] {
            bool error = false;
            exported = decoder.pickThumbnailAtTime(time, &error, nullptr);
            return !error || decoder.isFailed();
        }));
        ASSERT_FALSE(exported.isNull());

        // The preview: the clip's frame player seeking the clip's media time.
        const auto movie = std::make_shared<VAPixovaMovie>(QString(), MovieClipTiming{}, view->openGLContext());
        ClipFramePlayer player(clipPath, movie);
        player.seekToTime(ClipMediaTime::mediaTimeOf(*clip, time));
        player.waitUntilAnswered();
        ASSERT_TRUE(player.shownFrameTime());
        EXPECT_EQ(int(std::lround(*player.shownFrameTime() * 25)), row.expected);
        const QImage previewed = player.shownFrame();
        ASSERT_FALSE(previewed.isNull());

        EXPECT_EQ(greyOf(exported), greyOf(previewed));
        // Levels 16 + n, widened from studio range: one frame apart is a
        // step of one or two.
        EXPECT_NEAR((greyOf(exported) * 219.0 / 255.0), double(row.expected), 1.0);
    }
}

} // namespace
} // namespace export_test
