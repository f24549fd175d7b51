#pragma once
// One track view's tick at 960 x 540 during playback, as the preview pays
// it: the walk, the seek of the shown clip's player, its frame drawn into
// the output view and the report that the frame is drawn. The clip is six
// seconds of 1080p30 H.264 made once with the ffmpeg tool. Needs a display
// (Xvfb). Other benchmarks compare their own costs with it.

#include <QtCore/QString>

#include <memory>

class PlayPixovaView;
class QWidget;

// The sample movie (made on first use).
const QString &sampleMovie();
inline constexpr int kMovieFps = 30;
inline constexpr double kMovieSeconds = 6;
inline constexpr int kMovieFrames = int(kMovieSeconds * kMovieFps);

class TrackTick {
public:
    TrackTick();
    ~TrackTick();
    // Shows the next frame and waits until it is drawn.
    void tick();
    // Nanoseconds per tick over `ticks` ticks.
    double measure(int ticks);

private:
    std::unique_ptr<QWidget> m_window;
    PlayPixovaView *m_track = nullptr;
    int m_index = 0;
};
