// What the preview shows is what the export writes: the 320 x 180
// reference project (two clips with a 1 s cross-fade, a look on the
// second, a keyed RGBA picture moving and fading on track 1) exported, and
// its frames at 1, 5.5 and 9 s against the preview pane's at scale 1: the
// frames the renderer hands to the writer, and the movie's frames, which
// carry the loss of a second H.264 encoding (x264 at crf 23 on these
// detailed test patterns, about 31 dB).

#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "bench/preview/ReferenceProject.h"
#include "tests/export/ExportHarness.h"
#include "tests/export/ExportProjects.h"
#include "tests/export/MovieFrames.h"
#include "tests/export/PreviewPaneHarness.h"
#include "tests/media/support/MediaSamples.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

constexpr double kMinimumPsnr = 35.0;
// The writer's encoding of the frames handed to it.
constexpr double kMinimumEncodedPsnr = 30.0;
constexpr QSize kVideo(320, 180);

class ExportPreviewMatch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reference.make(scratchFolder(QStringLiteral("reference")), kVideo, 1.0));
        project = std::make_shared<VideoDataManager>(reference.projectFolder);
        project->resetPlayDuration();
        ASSERT_TRUE(pane.show(project, kVideo));
    }

    QImage previewAt(double time) { return pane.previewAt(time); }

    ReferenceProject reference;
    std::shared_ptr<VideoDataManager> project;
    PreviewPaneHarness pane;
};

TEST_F(ExportPreviewMatch, ExportedFramesMatchThePreviewPane)
{
    const QString destination = scratchFolder(QStringLiteral("reference-out")) + QStringLiteral("/reference");
    ExportRun run(project);
    const double fps = ReferenceProject::kFrameRate;
    // The frames as the renderer hands them to the writer.
    std::map<int, QImage> composed;
    run.exporter().setFrameObserver(
        [&](const QImage &frame, double time) { composed[int(std::lround(time * fps))] = frame.copy(); });
    ASSERT_TRUE(run.run(0, 10 * fps, 0, QSizeF(kVideo), fps, destination));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    const std::vector<QImage> frames = movieFrames(destination + QStringLiteral(".mp4"), kVideo);
    ASSERT_EQ(frames.size(), size_t(10 * fps));

    for (const double time : {1.0, 5.5, 9.0}) {
        SCOPED_TRACE(time);
        const QImage preview = previewAt(time);
        ASSERT_FALSE(preview.isNull());
        const QImage &exported = frames[size_t(std::lround(time * fps))];
        const QString name = QStringLiteral("export-%1s").arg(time);
        EXPECT_TRUE(saveScreenshot(preview, name + QStringLiteral("-preview")));
        EXPECT_TRUE(saveScreenshot(exported, name));
        EXPECT_TRUE(saveScreenshot(composed[int(std::lround(time * fps))], name + QStringLiteral("-handed")));
        const QImage &handed = composed[int(std::lround(time * fps))];
        EXPECT_GE(MediaSamples::psnr(handed.convertToFormat(QImage::Format_RGB32),
                                     preview.convertToFormat(QImage::Format_RGB32)),
                  kMinimumPsnr);
        EXPECT_GE(MediaSamples::psnr(exported.convertToFormat(QImage::Format_RGB32),
                                     preview.convertToFormat(QImage::Format_RGB32)),
                  kMinimumEncodedPsnr);
    }
}

} // namespace
} // namespace export_test
