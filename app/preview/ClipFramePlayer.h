#pragma once
// The frame source of one clip shown by a track view: it decodes the clip's
// medium on a thread of its own and feeds each frame asked for into the
// clip's movie input (VAPixovaMovie, made without a path), which draws it
// through the clip's chain into the output view.
//
// seekToTime(m) shows the frame with the largest presentation time <= m
// (VideoFrameSeeker). Seeks never wait: a request replaces the one still
// waiting (the newest wins), a time just ahead decodes forward, and the
// same time again draws the same frame again. A missing or unreadable file
// shows nothing; its requests are answered at once.
//
// A request may carry the size the frame is drawn at: the frame then goes
// into the chain scaled down to about that size (VideoFrameSeeker::image),
// so the upload and every filter work on the pixels that show. While no
// request waits the thread decodes a couple of frames ahead, so playing
// forward finds its next frame decoded.
//
// A frame draws on the processing queue while the thread goes on decoding
// the next ones, so in play the decoding of one frame overlaps the drawing
// of the one before; one frame at a time is on its way to the queue. The
// decoding threads run at a lower priority than the rest: they work ahead,
// and the drawing a frame waits for comes first.
//
// Every answered request is reported by seekFinished, sent from the
// processing queue once its frame is drawn, or from the decoding thread when
// there is nothing to draw (queued to receivers on other threads). Made,
// asked and destroyed on one thread (the main thread in the preview);
// destroying it cancels the decoding in progress and waits for a frame on
// its way.

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class VAPixovaMovie;

namespace platform::media {
class VideoFrameSeeker;
}

class ClipFramePlayer : public QObject {
    Q_OBJECT
public:
    ClipFramePlayer(QString path, std::shared_ptr<VAPixovaMovie> movie, QObject *parent = nullptr);
    ~ClipFramePlayer() override;
    ClipFramePlayer(const ClipFramePlayer &) = delete;
    ClipFramePlayer &operator=(const ClipFramePlayer &) = delete;

    const QString &path() const { return m_path; }
    const std::shared_ptr<VAPixovaMovie> &movie() const { return m_movie; }

    // Asks for the frame at media time `mediaTime` (s), drawn scaled down to
    // fit `drawnSize` (pixels, upright; empty: at its own size); returns
    // the request's number (counting from 1) at once.
    quint64 seekToTime(double mediaTime, QSize drawnSize = {});
    // The number of the request answered last (0 before the first).
    quint64 answeredSeek() const;
    // The presentation time of the frame drawn last; none before the first
    // and for a file that cannot be read.
    std::optional<double> shownFrameTime() const;
    // The frame drawn last, upright at its own size (a frame drawn smaller
    // is converted again at full size); null before the first.
    QImage shownFrame() const;
    // Blocks until every request so far is answered.
    void waitUntilAnswered() const;

signals:
    // The request `serial` was answered (its frame drawn, or nothing to draw).
    void seekFinished(quint64 serial);

private:
    struct Request {
        quint64 serial = 0;
        double mediaTime = 0;
        QSize drawnSize;
    };

    void decodeLoop();
    // Decoding thread: the frame shown, at its own size, for shownFrame.
    void convertShownAtFullSize(platform::media::VideoFrameSeeker *seeker);
    // Decoding thread: frames ahead while no request waits.
    void decodeAhead(platform::media::VideoFrameSeeker *seeker);
    // Decoding thread: waits until the frame on its way is drawn; false
    // when the player stops instead.
    bool waitUntilDrawn();
    // Decoding thread: sends the frame of request `serial` to be drawn
    // (none: nothing to draw) and answers the request once it is.
    void drawAndAnswer(quint64 serial, double mediaTime, QImage frame, std::optional<double> shown, bool reduced);
    // Records the answer to request `serial` and reports it.
    void answer(quint64 serial, const QImage &frame, std::optional<double> shown, bool reduced);

    QString m_path;
    std::shared_ptr<VAPixovaMovie> m_movie;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_condition;
    std::optional<Request> m_pending;
    quint64 m_requested = 0;
    quint64 m_answered = 0;
    std::optional<double> m_shownFrameTime;
    QImage m_shownFrame;
    // The shown frame went in smaller than its own size.
    bool m_shownReduced = false;
    // shownFrame waits for the shown frame at its own size.
    mutable bool m_fullFrameWanted = false;
    bool m_stopping = false;
    // A frame is on its way to the processing queue.
    bool m_drawing = false;
    platform::media::VideoFrameSeeker *m_seeker = nullptr; // owned by the decoding thread
    std::thread m_thread;
};
