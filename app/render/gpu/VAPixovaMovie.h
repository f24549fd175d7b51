#pragma once
// A clip's movie as the start of a chain, bound to the context of the
// output it feeds: every frame is uploaded and drawn in the movie's first
// target's context (else the one it was made for), on the processing queue.
//
// Playing. showFrameAtTime(e) asks for the clip's frame at e seconds into
// the clip (MovieClipTiming maps it to media time: trim, speed, reversed).
// A decoding thread of the movie's own reads it with FFmpeg, turns it
// upright once (tracks turned a quarter turn, orientation codes 1 and 2)
// and pushes it through the chain. A request replaces the one still
// waiting, and the thread decodes only what was asked for, so no more than
// one decoded frame is ever ahead of the one shown.
//
// Fed from outside. A movie made without a path starts no thread: its
// owner decodes and pushes frames with processFrameInTargetContext, and
// showFrameAtTime does nothing.
//
// Make it with std::make_shared; stop() (or the destructor) ends the thread.

#include "app/render/gpu/MovieClipTiming.h"

#include "platform/gpu/PixovaMovie.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class VAPixovaMovie : public platform::gpu::PixovaMovie {
public:
    VAPixovaMovie(QString path, MovieClipTiming timing, std::shared_ptr<platform::gpu::PixovaOpenGLContext> context = nullptr);
    ~VAPixovaMovie() override;

    const QString &path() const { return m_path; }
    const MovieClipTiming &timing() const { return m_timing; }

    // Asks for the frame at e seconds into the clip; returns at once.
    void showFrameAtTime(double clipTime);
    // Waits until every request so far has been shown (or failed).
    void waitUntilShown();
    // The media time of the last frame shown; none before the first.
    std::optional<double> shownMediaTime() const;
    // Sends the frame last shown through the chain again (processing queue
    // or any thread); nothing before the first frame.
    void reprocessLastFrame();
    // Ends the decoding thread; requests after it are ignored.
    void stop();

    // Draws a frame (premultiplied RGBA, first row at the top) in the first
    // target's context.
    void processFrameInTargetContext(const QImage &frame, double frameTime);

private:
    void decodeLoop();

    QString m_path;
    MovieClipTiming m_timing;

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::optional<double> m_pendingClipTime;
    bool m_busy = false;
    bool m_stopping = false;
    QImage m_lastFrame;
    double m_lastFrameTime = 0.0;
    std::optional<double> m_shownMediaTime;
    std::thread m_thread;
};
