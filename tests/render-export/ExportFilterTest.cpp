// Export frames through the clip look pipeline: a clip's frames picked from
// its export frame decoder with the GPU filter match the same frame put
// through the still picture chain (and, for a lookup look, the lookup done
// on the CPU); the chain is built once per clip and again only when the
// look or an adjustment changes; a clip without either never reaches it.

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/SourceDecoder.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/GPUSourceFrameFilter.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "tests/media/support/DecoderFrames.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/render-looks/LookTestSupport.h"

#include <gtest/gtest.h>

using quiblet::test::MediaSamples;
using quiblet::test::mediaFrame;
using quiblet::test::pickWhenReady;
using quiblet::test::VideoRecipe;

namespace {

// A PSNR of 40 dB is a root mean square error of 255 / 100 = 2.55 eight-bit steps, so small
// rounding differences pass and a visible change of look does not.
constexpr double kSamePicturePsnr = 40.0;
constexpr int kFps = 30;

// Counts what the decoder hands over, then filters it on the GPU.
class CountedGpuFilter : public GPUSourceFrameFilter {
public:
    // Raised before the base class runs, so a call counts even if the filter then returns a null
    // image. Still pictures and clip frames have separate counters, which lets a test tell which
    // entry point the decoder used.
    int frames = 0;
    int pictures = 0;

    QImage filterPicture(const QImage &picture, qint32 filterType, const OVSource &source) override
    {
        ++pictures;
        return GPUSourceFrameFilter::filterPicture(picture, filterType, source);
    }
    QImage filterFrame(const QImage &frame, qint32 filterType, const OVSource &source, QObject *outputView) override
    {
        ++frames;
        return GPUSourceFrameFilter::filterFrame(frame, filterType, source, outputView);
    }
};

// Audio is left out because the tests only look at frames. An empty path means there is no sample,
// which is why a test asserts on the path first.
QString clipFile()
{
    VideoRecipe recipe;
    recipe.seconds = 1;
    recipe.frameRate = kFps;
    recipe.withAudio = false;
    return MediaSamples::video(recipe);
}

// The parameter object has to be attached before parameter() is used to set the look. Filter
// support is switched on even for look 0, so the test without a look depends on the neutral type
// and not on a closed switch.
std::shared_ptr<OVVideoSource> videoClip(const QString &path, qint32 look)
{
    auto clip = OVVideoSource::init();
    clip->setDuration(1);
    clip->setFilePath(path);
    clip->setParameter(OVSourceParameter::init());
    clip->parameter()->setIsSupportFilter(true);
    clip->parameter()->setFilterType(look);
    return clip;
}

// A one-second clip with a look, read by its decoder through a counted GPU filter.
struct ClipExport {
    explicit ClipExport(qint32 look) : clip(videoClip(path, look)) {}

    // Members are initialised in the order they are declared. The path must come before the clip,
    // which reads it in the constructor, and the decoder must stay last because it takes both the
    // clip and the filter.
    QString path = clipFile();
    std::shared_ptr<OVVideoSource> clip;
    std::shared_ptr<CountedGpuFilter> filter = std::make_shared<CountedGpuFilter>();
    // The decoder shares the clip and the filter with the test, so parameters set after
    // construction reach the next pick and the counters can be read from outside.
    SourceDecoder decoder{kFps, clip, 0, 1, filter};
};

// Valid for looks that have a lookup picture; callers either compare with kFirstLookupType first
// or pass such a look directly.
QImage lookedUpOnCpu(const QImage &picture, qint32 look)
{
    return looks::test::applyLookupOnCpu(picture, LookResources::picture(LookCatalog::lookupPicture(look)));
}

// The numbers are raw clip parameters, not shader values: a contrast of -30, for example, ends up
// as a factor of 0.7.
struct FrameCase {
    const char *name;
    qint32 look;
    bool hueGroup, brightnessGroup;
    double saturation, lightness, brightness, contrast;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of its raw bytes, so it has to stay in the namespace of FrameCase.
void PrintTo(const FrameCase &row, std::ostream *out)
{
    *out << row.name;
}

class ExportFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ExportFrames, MatchTheStillPictureChain)
{
    const FrameCase &c = GetParam();
    ClipExport project(c.look);
    ASSERT_FALSE(project.path.isEmpty());
    OVSourceParameter *parameter = project.clip->parameter();
    // The decoder already exists here, but nothing has been picked yet, so the first chain is
    // built with these values.
    parameter->setIsSupportHue(c.hueGroup);
    parameter->setIsSupportBrightness(c.brightnessGroup);
    parameter->setSaturation(c.saturation);
    parameter->setLightness(c.lightness);
    parameter->setBrightness(c.brightness);
    parameter->setContrast(c.contrast);

    // Frame 10 at 30 frames per second, about 0.333 s. The same time goes to the decoder and to
    // the reference read, otherwise two different frames would be compared.
    const double time = 10.0 / kFps;
    const QImage picked = pickWhenReady(project.decoder, time);
    ASSERT_FALSE(picked.isNull());
    EXPECT_EQ(project.filter->frames, 1);

    const QImage frame = mediaFrame(project.path, time, kFps);
    ASSERT_EQ(picked.size(), frame.size());
    // A new manager holds no earlier result, so the reference comes from this frame.
    GPUFilterManager still;
    const QImage reference = still.setupWithImage(frame, c.look, project.clip);
    EXPECT_GE(looks::test::psnr(picked, reference), kSamePicturePsnr);
    // The CPU lookup is a second reference that shares no shader code with the GPU chain, so an
    // error common to both GPU paths would still show.
    if (c.look >= LookCatalog::kFirstLookupType) {
        EXPECT_GE(looks::test::psnr(picked, lookedUpOnCpu(frame, c.look)), kSamePicturePsnr);
    }
    // Without this, both paths could leave the frame untouched and still agree. Below 30 dB the
    // root mean square error is above about 8 steps.
    EXPECT_LT(looks::test::psnr(picked, frame), 30.0) << "the frame was changed";
}

// The rows cover a look alone, adjustments alone, and a look combined with the hue group. Hue
// itself keeps the clip's default, as the table has no column for it.
INSTANTIATE_TEST_SUITE_P(Table, ExportFrames,
                         ::testing::Values(FrameCase{"LookupLook", 16, false, false, 0, 0, 0, 0},
                                           FrameCase{"BrightnessAndContrast", 0, false, true, 0, 0, 40, -30},
                                           FrameCase{"LookWithHueGroup", 4, true, false, 50, -20, 0, 0}),
                         [](const ::testing::TestParamInfo<FrameCase> &row) { return std::string(row.param.name); });

TEST(ExportFrameChain, IsBuiltOncePerClipAndAgainOnlyWhenTheLookChanges)
{
    ClipExport project(16);
    const QImage first = pickWhenReady(project.decoder, 0);
    // A second frame of the same clip with unchanged settings must reuse the chain, so the build
    // count below stays at one.
    pickWhenReady(project.decoder, 1.0 / kFps);
    EXPECT_EQ(project.filter->chainsBuilt(), 1);
    // chainsBuilt() adds up over the filter's life, while chainCount() is what it holds now. After
    // clean() the second falls to zero.
    EXPECT_EQ(project.filter->chainCount(), 1);

    // Two setters run before the next pick, yet they cost one rebuild, since the settings are
    // compared when a frame is filtered.
    project.clip->parameter()->setIsSupportBrightness(true);
    project.clip->parameter()->setBrightness(50);
    const QImage brighter = pickWhenReady(project.decoder, 0);
    pickWhenReady(project.decoder, 1.0 / kFps);
    EXPECT_EQ(project.filter->chainsBuilt(), 2);
    // More than 8 steps of change shows that the rebuilt chain was really used. Pictures of
    // different sizes give -1 and fail here too.
    EXPECT_GT(looks::test::largestDifference(brighter, first), 8);

    project.decoder.clean();
    EXPECT_EQ(project.filter->chainCount(), 0);
}

TEST(ExportFrameChain, AClipWithoutLookOrAdjustmentNeverReachesIt)
{
    ClipExport project(0);
    const QImage picked = pickWhenReady(project.decoder, 0);
    // The limit is exactly zero: no GPU pass runs, so not even rounding may alter a component.
    EXPECT_EQ(looks::test::largestDifference(picked, mediaFrame(project.path, 0, kFps)), 0);
    EXPECT_EQ(project.filter->frames, 0);
    EXPECT_EQ(project.filter->chainsBuilt(), 0);
}

TEST(ExportFrameChain, APictureClipIsLookedUpOnce)
{
    QImage picture = looks::test::rampPicture().scaled(64, 48);
    const QString path = MediaSamples::folder() + QStringLiteral("/ramp.png");
    // PNG is lossless, so loading the file again below gives the CPU reference the same pixels as
    // the decoder's input.
    ASSERT_TRUE(picture.save(path));
    auto still = OVImageSource::init();
    still->setSourceType(OVSource::TypePicture);
    still->setFilePath(path);
    still->setParameter(OVSourceParameter::init());
    still->parameter()->setIsSupportFilter(true);
    still->parameter()->setFilterType(12);

    auto filter = std::make_shared<CountedGpuFilter>();
    SourceDecoder decoder(kFps, still, 0, 3, filter);
    // Starts as true so that the check below passes only if the decoder clears it.
    bool error = true;
    const QImage answer = decoder.pickThumbnailAtTime(1.0, &error, nullptr);
    EXPECT_FALSE(error);
    EXPECT_GE(looks::test::psnr(answer, lookedUpOnCpu(QImage(path), 12)), kSamePicturePsnr);
    // Another time within the same still picture must return the earlier result, so the picture
    // counter stays at one.
    decoder.pickThumbnailAtTime(2.0, &error, nullptr);
    EXPECT_EQ(filter->pictures, 1);
    EXPECT_EQ(filter->frames, 0);
}

} // namespace
