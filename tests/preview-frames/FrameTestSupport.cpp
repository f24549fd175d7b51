/*
 * Builds what the track tests play and drives the window that shows it. Sample clips come from
 * ffmpeg and are kept on disk for reuse, while clip records are filled in directly, sharing one
 * routine for their place on the track. A window then takes the clips, moves its tracks to a time,
 * waits for their drawing reports and renders its widgets into an image. Clips have to be set
 * before a time is shown, and the image taken after that, or it holds an earlier state.
 */
#include "tests/preview-frames/FrameTestSupport.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/render/gpu/VAPixovaView.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace preview_frames_test {

using quiblet::test::MediaSamples;

QString makeClip(int fps, double seconds)
{
    // The name carries only rate and length, so makeClip(24) gives clip_24fps_3s.mp4, and a
    // changed canvas or encoder setting does not remake a file that is already there.
    const QString path = MediaSamples::folder() + QStringLiteral("/clip_%1fps_%2s.mp4").arg(fps).arg(seconds);
    if (QFile::exists(path)) return path;
    // The yuv420p format halves the colour planes both ways, so the canvas needs an even width and
    // height.
    const bool made = MediaSamples::ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4").arg(kCanvas.width()).arg(kCanvas.height()).arg(fps).arg(seconds),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("12"), QStringLiteral("-g"),
         QStringLiteral("12"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return made ? path : QString();
}

namespace {

// Both start times get the same value. For a clip that overlaps its predecessor, callers pass the
// overlapped start and then call setStartTime: built at 3 and set to 4, it keeps 3 as its
// transition start.
void placeOnTrack(OVSource &clip, double start, double duration, QRectF frame)
{
    clip.setStartTime(start);
    clip.setTranstionStartTime(start);
    clip.setDuration(duration);
    clip.setBaseFrame(frame);
    clip.setOpacity(1);
    // Tests dereference the parameter to add keys, so one must exist.
    if (!clip.parameter()) clip.setParameter(OVSourceParameter::init());
}

} // namespace

std::shared_ptr<OVVideoSource> videoClip(const QString &path, double start, double duration, double speed, double trim,
                                         bool reversed)
{
    auto clip = OVVideoSource::init();
    clip->setFilePath(path);
    clip->setSourceType(OVSource::TypeVideo);
    placeOnTrack(*clip, start, duration, QRectF(QPointF(), QSizeF(kCanvas)));
    clip->setSpeed(speed);
    clip->setTrimLocation(trim);
    clip->setIsRewind(reversed);
    return clip;
}

std::shared_ptr<OVImageSource> pictureClip(const QImage &picture, double start, double duration, QRectF frame)
{
    auto clip = OVImageSource::init();
    clip->setSourceType(OVSource::TypePicture);
    clip->setImageType(2);
    clip->setImage(picture);
    placeOnTrack(*clip, start, duration, frame);
    return clip;
}

QImage solid(QColor color, QSize size)
{
    // Straight alpha keeps a half-transparent white at 255 per channel with alpha 128.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Scale keys use this too, with the width as x and the height as y.
QVariantMap pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

QVariantMap valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

void setTransition(OVSource &clip, const char *end, int type, double duration)
{
    // Starting from the present summary keeps the other end's transition; the same end is
    // replaced.
    QVariantMap summary = clip.transitionInfo();
    summary.insert(QString::fromLatin1(end),
                   QVariantMap{{QStringLiteral("location"), QString::fromLatin1(end) == QStringLiteral("first") ? 1 : 2},
                               {QStringLiteral("type"), type},
                               {QStringLiteral("duration"), duration}});
    clip.setTransitionInfo(summary);
}

TrackWindow::TrackWindow(int tracks, SoundEngine *engine, QSize size, QRect canvas)
{
    m_window.resize(size);
    for (int i = 0; i < tracks; ++i) {
        // The window owns the views through Qt's parent link, so m_tracks holds plain pointers.
        // Later children stack above earlier ones.
        auto *track = new PlayPixovaView(&m_window, engine);
        track->setOrbitIndex(i);
        track->setGeometry(QRect(QPoint(), size));
        m_tracks.push_back(track);
    }
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    for (PlayPixovaView *track : m_tracks) {
        track->resetFrame(QRectF(canvas));
        // The views draw at their widgets' size once these are laid out.
        for (const PixovaViewSet *set : {&track->firstSet(), &track->secondSet()})
            EXPECT_TRUE(set->view() && MediaSamples::waitUntil([set, canvas] {
                            return set->view()->sizeInPixels().toSize() == canvas.size();
                        }, 5000));
    }
}

TrackWindow::~TrackWindow() = default;

void TrackWindow::setClips(int track, std::vector<std::shared_ptr<OVSource>> clips)
{
    m_tracks.at(size_t(track))->setVideoDataArray(std::move(clips));
}

bool TrackWindow::showAt(double time)
{
    bool all = true;
    for (PlayPixovaView *track : m_tracks) {
        // The spy must exist before the time is set, or a report sent during that call would be
        // missed.
        QSignalSpy drawn(track, &PlayPixovaView::framesDrawn);
        track->setCurrentTime(time);
        const bool reported = MediaSamples::waitUntil(
            [&] {
                // Exact comparison skips reports for other times.
                for (const QList<QVariant> &signal : drawn)
                    if (signal.at(0).toDouble() == time) return true;
                return false;
            },
            10000);
        // A track that times out does not keep the remaining ones from being moved.
        all = all && reported;
    }
    return all;
}

QImage TrackWindow::composite()
{
    QImage image(m_window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out the window background keeps uncovered pixels at alpha 0, which tests check past
    // the canvas.
    m_window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool TrackWindow::saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR");
    return QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QColor pixelAt(const QImage &image, QPointF fraction)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Fractions run from 0 to 1, the latter meaning the last pixel; 0.5 of 160 columns gives 79.
    const QRgb p = premultiplied.pixel(int(fraction.x() * (image.width() - 1)), int(fraction.y() * (image.height() - 1)));
    return QColor(qRed(p), qGreen(p), qBlue(p), qAlpha(p));
}

} // namespace preview_frames_test
