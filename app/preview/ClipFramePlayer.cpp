#include "app/preview/ClipFramePlayer.h"

#include "app/render/gpu/VAPixovaMovie.h"

#include "platform/foundation/ThreadPriority.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/media/VideoFrameSeeker.h"

using platform::media::VideoFrameSeeker;

namespace {

// Frames decoded ahead of the one shown while nothing is asked.
constexpr int kFramesAhead = 2;
// How much lower than the drawing the decoding runs (nice levels): it
// works ahead, so the frame being drawn gets the processors first.
constexpr int kDecodingPriorityDrop = 12;

} // namespace

ClipFramePlayer::ClipFramePlayer(QString path, std::shared_ptr<VAPixovaMovie> movie, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_movie(std::move(movie))
{
    m_thread = std::thread([this] { decodeLoop(); });
}

ClipFramePlayer::~ClipFramePlayer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
        if (m_seeker) m_seeker->cancel();
    }
    m_condition.notify_all();
    m_thread.join();
    // A frame still on its way answers into this player: it finishes first
    // (the queue runs its blocks in order).
    platform::gpu::performOnProcessingQueueSync([] {});
}

quint64 ClipFramePlayer::seekToTime(double mediaTime, QSize drawnSize)
{
    quint64 serial = 0;
    {
        std::lock_guard lock(m_mutex);
        serial = ++m_requested;
        m_pending = Request{serial, mediaTime, drawnSize};
    }
    m_condition.notify_all();
    return serial;
}

quint64 ClipFramePlayer::answeredSeek() const
{
    std::lock_guard lock(m_mutex);
    return m_answered;
}

std::optional<double> ClipFramePlayer::shownFrameTime() const
{
    std::lock_guard lock(m_mutex);
    return m_shownFrameTime;
}

QImage ClipFramePlayer::shownFrame() const
{
    std::unique_lock lock(m_mutex);
    if (m_shownReduced && !m_stopping) {
        // The decoding thread holds the frame: it converts it again.
        m_fullFrameWanted = true;
        m_condition.notify_all();
        m_condition.wait(lock, [this] { return m_stopping || !m_fullFrameWanted; });
    }
    return m_shownFrame;
}

void ClipFramePlayer::waitUntilAnswered() const
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_stopping || m_answered == m_requested; });
}

void ClipFramePlayer::decodeLoop()
{
    // Before the decoder starts its own threads, which inherit the priority.
    platform::lowerCurrentThreadPriority(kDecodingPriorityDrop);
    // Opened here, so a slow or unreadable file never holds up the caller.
    // Two decoding threads: a 1080p frame decodes in step with the drawing
    // of the one before.
    auto opened = VideoFrameSeeker::open(m_path, 2);
    std::unique_ptr<VideoFrameSeeker> seeker = opened ? std::move(opened.value()) : nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_seeker = seeker.get();
    }
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_condition.wait(lock, [this] { return m_stopping || m_pending.has_value() || m_fullFrameWanted; });
            if (m_stopping) {
                m_seeker = nullptr;
                return;
            }
            if (m_fullFrameWanted) {
                lock.unlock();
                convertShownAtFullSize(seeker.get());
                continue;
            }
            request = *m_pending;
            m_pending.reset();
        }
        std::optional<double> shown;
        QImage frame;
        bool reduced = false;
        if (seeker && seeker->moveTo(request.mediaTime)) {
            frame = seeker->image(request.drawnSize);
            reduced = frame.size() != seeker->imageSize();
            shown = seeker->frameTime();
        }
        // Decoded while the frame before was drawing; drawn after it.
        if (!waitUntilDrawn()) continue;
        drawAndAnswer(request.serial, request.mediaTime, std::move(frame), shown, reduced);
        decodeAhead(seeker.get());
    }
}

bool ClipFramePlayer::waitUntilDrawn()
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_stopping || !m_drawing; });
    return !m_stopping;
}

void ClipFramePlayer::drawAndAnswer(quint64 serial, double mediaTime, QImage frame, std::optional<double> shown,
                                    bool reduced)
{
    if (!shown || !m_movie) {
        answer(serial, frame, shown, reduced);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_drawing = true;
    }
    platform::gpu::performOnProcessingQueueAsync([this, serial, mediaTime, frame = std::move(frame), shown, reduced] {
        m_movie->processFrameInTargetContext(frame, mediaTime);
        answer(serial, frame, shown, reduced);
    });
}

void ClipFramePlayer::answer(quint64 serial, const QImage &frame, std::optional<double> shown, bool reduced)
{
    {
        std::lock_guard lock(m_mutex);
        m_answered = serial;
        m_drawing = false;
        if (shown) {
            m_shownFrameTime = shown;
            m_shownFrame = frame;
            m_shownReduced = reduced;
        }
    }
    m_condition.notify_all();
    emit seekFinished(serial);
}

void ClipFramePlayer::convertShownAtFullSize(VideoFrameSeeker *seeker)
{
    // Once the frame on its way is drawn, the shown frame is the one the
    // seeker holds: no request was taken since.
    waitUntilDrawn();
    const QImage frame = seeker ? seeker->image() : QImage();
    {
        std::lock_guard lock(m_mutex);
        if (!frame.isNull()) {
            m_shownFrame = frame;
            m_shownReduced = false;
        }
        m_fullFrameWanted = false;
    }
    m_condition.notify_all();
}

void ClipFramePlayer::decodeAhead(VideoFrameSeeker *seeker)
{
    if (!seeker) return;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_pending || m_fullFrameWanted) return;
        }
        if (!seeker->decodeAhead(kFramesAhead)) return;
    }
}
