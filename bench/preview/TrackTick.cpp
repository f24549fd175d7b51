/*
 * Plays a generated movie through one PlayPixovaView and times how long each frame takes to
 * appear. The constructor builds the window, the view and a single clip that fills it. tick() then
 * moves the view's time on by one frame and blocks until the view reports its frames drawn, and
 * measure() averages a run of such ticks. The frame index carries over between calls, so a later
 * measurement goes on where the last one stopped.
 */
#include "bench/preview/TrackTick.h"

#include "app/model/sources/OVVideoSource.h"
#include "app/preview/PlayPixovaView.h"
#include "bench/preview/BenchApplication.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

const QString &sampleMovie()
{
    // Declared before the path, whose initialiser needs the folder; being static, it keeps the
    // movie on disk until the process exits.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString movie = folder.path() + QStringLiteral("/movie.mp4");
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(kMovieFps).arg(kMovieSeconds),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-g"), QString::number(kMovieFps),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie});
        return movie;
    }();
    return path;
}

TrackTick::TrackTick()
{
    // Qt needs the application object before the first widget is created.
    ensureBenchApplication();
    m_window = std::make_unique<QWidget>();
    m_window->resize(960, 540);
    // The window is the view's parent and deletes it, so m_track is never deleted here.
    m_track = new PlayPixovaView(m_window.get());
    m_track->setGeometry(m_window->rect());
    m_window->show();
    m_track->resetFrame(QRectF(m_window->rect()));
    auto clip = OVVideoSource::init();
    clip->setFilePath(sampleMovie());
    clip->setSourceType(OVSource::TypeVideo);
    clip->setDuration(kMovieSeconds);
    clip->setBaseFrame(QRectF(0, 0, 960, 540));
    clip->setOpacity(1);
    m_track->setVideoDataArray({clip});
}

// Defined here because the header only forward-declares QWidget, and unique_ptr needs the complete
// type to delete it.
TrackTick::~TrackTick() = default;

void TrackTick::tick()
{
    QEventLoop loop;
    // The connection dies with the local loop, so repeated ticks don't pile up connections.
    QObject::connect(m_track, &PlayPixovaView::framesDrawn, &loop, &QEventLoop::quit);
    // Wraps after 180 frames: index 179 shows 5.967 s, index 180 shows 0 s again.
    m_track->setCurrentTime(double(m_index++ % kMovieFrames) / kMovieFps);
    loop.exec();
}

double TrackTick::measure(int ticks)
{
    tick(); // the first frame opens the player
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ticks; ++i) tick();
    return double(timer.nsecsElapsed()) / ticks;
}
