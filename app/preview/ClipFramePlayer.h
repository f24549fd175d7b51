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
// Every answered request is reported by seekFinished, sent on the player's
// thread from its event loop once the frame is drawn (or found missing).
// The frame shown comes the same way (askShownFrame): the main thread never
// waits for the decoder or the processing queue; the forms that wait
// (shownFrame, waitUntilAnswered) are for tests and checks.
//
// Made, asked and destroyed on one thread (the main thread in the preview).
// Destroying it returns at once: the decoding in progress is cancelled, the
// decoding thread ends on its own, a frame still on its way is not drawn,
// and nothing of it reaches the player afterwards (no seekFinished); asks
// for the frame shown are still answered.

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

class VAPixovaMovie;

class ClipFramePlayer : public QObject {
    Q_OBJECT
public:
    using FrameAnswer = std::function<void(QImage)>;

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
    // Asks for the frame drawn last, upright at its own size (a frame drawn
    // smaller is converted again at full size), once every request asked
    // so far is answered. Returns at once; `answer` gets the frame on the
    // main thread from its event loop (null when none was drawn: no request
    // yet, or a file that cannot be read). A player that goes first answers
    // with the frame it drew last: `answer` guards what it touches.
    void askShownFrame(FrameAnswer answer);
    // The same, waiting for the frame (tests and checks).
    QImage shownFrame() const;
    // Blocks until every request so far is answered (tests and checks).
    void waitUntilAnswered() const;

signals:
    // The request `serial` was answered (its frame drawn, or nothing to draw).
    void seekFinished(quint64 serial);

private:
    // The decoding thread's state, shared with it and with the frames on
    // their way to the processing queue, so either may outlive the player.
    struct Decoder;

    QString m_path;
    std::shared_ptr<VAPixovaMovie> m_movie;
    std::shared_ptr<Decoder> m_decoder;
};
