// The composed track against composites worked out on the CPU from the
// transition formulas: the cross-fade is the dissolve (1 - x) A + x B, a
// fade into black subtracts x, the right wipe opens onto the incoming clip,
// a half-transparent picture covers half of what lies below (alpha applied
// once), and keyframed position and opacity place and weaken the picture.

#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/sources/OVSourceParameter.h"

#include <gtest/gtest.h>

namespace preview_frames_test {
namespace {

struct Probe {
    QPointF at; // fraction of the canvas, y down
    QColor expected; // premultiplied
};

void expectProbes(const QImage &shown, std::initializer_list<Probe> probes, int tolerance = 3)
{
    for (const Probe &probe : probes) {
        const QColor actual = pixelAt(shown, probe.at);
        SCOPED_TRACE(testing::Message() << "at " << probe.at.x() << "," << probe.at.y());
        EXPECT_NEAR(actual.red(), probe.expected.red(), tolerance);
        EXPECT_NEAR(actual.green(), probe.expected.green(), tolerance);
        EXPECT_NEAR(actual.blue(), probe.expected.blue(), tolerance);
        EXPECT_NEAR(actual.alpha(), probe.expected.alpha(), tolerance);
    }
}

// (1 - x) a + x b per channel, rounded.
QColor mix(QColor a, QColor b, double x)
{
    const auto channel = [x](int p, int q) { return int(std::lround((1 - x) * p + x * q)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

const QColor kRed(220, 40, 0);
const QColor kBlue(0, 60, 200);

// A (0-4 s) and B (4-8 s) with a 1 s transition between them: B's running
// start is 3 s, and from 3 s to 4 s A is current with B coming in.
std::vector<std::shared_ptr<OVSource>> blendPair(int type)
{
    auto a = pictureClip(solid(kRed), 0, 4);
    auto b = pictureClip(solid(kBlue), 3, 5);
    b->setStartTime(4);
    setTransition(*a, "tail", type, 1);
    setTransition(*b, "first", type, 1);
    return {a, b};
}

TEST(TrackComposite, CrossFadeIsAPlainDissolve)
{
    TrackWindow window;
    window.setClips(0, blendPair(3));
    for (double x : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(window.showAt(3 + x));
        const QImage shown = window.composite();
        expectProbes(shown, {{{0.5, 0.5}, mix(kRed, kBlue, x)}, {{0.05, 0.9}, mix(kRed, kBlue, x)}});
        if (x == 0.5) {
            EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("cross-fade-half")));
        }
    }
    // Past the transition B shows alone, at once without a head effect.
    ASSERT_TRUE(window.showAt(4.2));
    expectProbes(window.composite(), {{{0.5, 0.5}, kBlue}});
}

TEST(TrackComposite, FadeIntoBlackSubtractsTheProgress)
{
    const QColor colour(200, 120, 60);
    TrackWindow window;
    auto clip = pictureClip(solid(colour), 0, 4);
    setTransition(*clip, "tail", 2, 2);
    window.setClips(0, {clip});
    for (double x : {0.25, 0.5}) {
        SCOPED_TRACE(x);
        ASSERT_TRUE(window.showAt(2 + 2 * x));
        const int down = int(std::lround(255 * x));
        expectProbes(window.composite(), {{{0.5, 0.5},
                                           QColor(std::max(0, colour.red() - down), std::max(0, colour.green() - down),
                                                  std::max(0, colour.blue() - down))}});
    }
    ASSERT_TRUE(window.showAt(1));
    expectProbes(window.composite(), {{{0.5, 0.5}, colour}});
}

TEST(TrackComposite, RightWipeOpensOntoTheIncomingClip)
{
    TrackWindow window;
    window.setClips(0, blendPair(5));
    ASSERT_TRUE(window.showAt(3.5));
    const QImage shown = window.composite();
    // Progress 0.5: the outgoing clip whole up to 0.4 of the width, fading
    // out up to 0.5, the incoming clip beyond.
    expectProbes(shown, {{{0.1, 0.5}, kRed}, {{0.35, 0.2}, kRed}, {{0.45, 0.5}, mix(kBlue, kRed, 0.5)},
                         {{0.6, 0.5}, kBlue}, {{0.95, 0.9}, kBlue}},
                 8);
    EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("right-wipe-half")));
}

TEST(TrackComposite, AHalfTransparentPictureCoversHalfOfTheTrackBelow)
{
    TrackWindow window(2);
    window.setClips(0, {pictureClip(solid(kBlue), 0, 4)});
    window.setClips(1, {pictureClip(solid(QColor(255, 255, 255, 128)), 0, 4)});
    ASSERT_TRUE(window.showAt(1));
    const QImage shown = window.composite();
    const double cover = 128 / 255.0;
    expectProbes(shown, {{{0.5, 0.5}, mix(kBlue, Qt::white, cover)}, {{0.9, 0.1}, mix(kBlue, Qt::white, cover)}});
    EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("half-transparent-over-clip")));
}

TEST(TrackComposite, KeyframedPositionAndOpacityPlaceThePicture)
{
    // A 40 x 30 picture starting at 10 s; keyframe times count from there.
    auto clip = pictureClip(solid(kRed, QSize(40, 30)), 10, 4, QRectF(0, 0, 40, 30));
    OVSourceParameter &parameter = *clip->parameter();
    parameter.setIsSupportTransform(true);
    parameter.setPositionArray({pointKey(0, QPointF(0, 0)), pointKey(2, QPointF(80, 60))});
    parameter.setOpacityAry({valueKey(0, 1.0), valueKey(2, 0.5)});
    TrackWindow window;
    window.setClips(0, {clip});

    // 1 s in: at (40, 30) y up, so x 40..80 and y 60..90 from the top, at 0.75.
    ASSERT_TRUE(window.showAt(11));
    const QImage shown = window.composite();
    const QColor weakened = mix(Qt::transparent, kRed, 0.75);
    const auto at = [](double x, double y) { return QPointF(x / (kCanvas.width() - 1), y / (kCanvas.height() - 1)); };
    expectProbes(shown, {{at(45, 65), weakened}, {at(75, 85), weakened}, {at(35, 75), Qt::transparent},
                         {at(60, 55), Qt::transparent}, {at(85, 75), Qt::transparent}, {at(60, 95), Qt::transparent}});
    EXPECT_TRUE(TrackWindow::saveScreenshot(shown, QStringLiteral("keyframed-position-opacity")));
}

} // namespace
} // namespace preview_frames_test
