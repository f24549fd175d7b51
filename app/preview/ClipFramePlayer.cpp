#include "app/preview/ClipFramePlayer.h"

#include "app/render/gpu/VAPixovaMovie.h"

#include "platform/foundation/ThreadPriority.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/media/VideoFrameSeeker.h"

#include <QtCore/QPointer>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using platform::media::VideoFrameSeeker;

namespace {

// Frames decoded ahead of the one shown while nothing is asked.
constexpr int kFramesAhead = 2;
// How much lower than the drawing the decoding runs (nice levels): it
// works ahead, so the frame being drawn gets the processors first.
constexpr int kDecodingPriorityDrop = 12;

} // namespace

struct ClipFramePlayer::Decoder : std::enable_shared_from_this<Decoder> {
    struct Request {
        quint64 serial = 0;
        double mediaTime = 0;
        QSize drawnSize;
    };

    Decoder(QString file, std::shared_ptr<VAPixovaMovie> drawnInto, QPointer<ClipFramePlayer> owner)
        : path(std::move(file)), movie(std::move(drawnInto)), player(std::move(owner))
    {
    }

    // Starts the decoding thread, which keeps the decoder alive until it ends.
    void start()
    {
        std::thread([self = shared_from_this()] { self->decodeLoop(); }).detach();
    }

    // Called by the player as it goes: returns at once.
    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            pending.reset();
            // The owner's chain lets go of the movie; the decoding thread,
            // ending later, must not be the one that holds it last.
            movie.reset();
            if (seeker) seeker->cancel();
        }
        condition.notify_all();
    }

    void decodeLoop();
    // Decoding thread: hands the frame shown, at its own size, to every ask.
    void answerFrameAsks(VideoFrameSeeker *seeker);
    // Decoding thread: frames ahead while nothing waits.
    void decodeAhead(VideoFrameSeeker *seeker);
    // Decoding thread: waits until the frame on its way is drawn; false
    // when the player stops instead.
    bool waitUntilDrawn();
    // Decoding thread: sends the frame of request `serial` to be drawn
    // (none: nothing to draw) and answers the request once it is.
    void drawAndAnswer(quint64 serial, double mediaTime, QImage frame, std::optional<double> shown, bool reduced);
    // Records the answer to request `serial` and reports it to the player.
    void answer(quint64 serial, const QImage &frame, std::optional<double> shown, bool reduced);
    bool hasWork() const { return stopping || pending.has_value() || !frameAsks.empty(); }

    const QString path;
    // Drawn into by the frames on their way; let go of on stopping.
    std::shared_ptr<VAPixovaMovie> movie;
    // Made on the player's thread; copied elsewhere, tested only there.
    const QPointer<ClipFramePlayer> player;

    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    std::optional<Request> pending;
    quint64 requested = 0;
    quint64 answered = 0;
    std::optional<double> shownFrameTime;
    QImage shownFrame;
    // The shown frame went in smaller than its own size.
    bool shownReduced = false;
    // Asks for the shown frame, answered on the decoding thread.
    std::vector<FrameAnswer> frameAsks;
    bool stopping = false;
    // A frame is on its way to the processing queue.
    bool drawing = false;
    VideoFrameSeeker *seeker = nullptr; // owned by the decoding thread
};

void ClipFramePlayer::Decoder::decodeLoop()
{
    // Before the decoder starts its own threads, which inherit the priority.
    platform::lowerCurrentThreadPriority(kDecodingPriorityDrop);
    // Opened here, so a slow or unreadable file never holds up the caller.
    // Two decoding threads: a 1080p frame decodes in step with the drawing
    // of the one before.
    auto opened = VideoFrameSeeker::open(path, 2);
    std::unique_ptr<VideoFrameSeeker> owned = opened ? std::move(opened.value()) : nullptr;
    {
        std::lock_guard lock(mutex);
        if (!stopping) seeker = owned.get();
    }
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex);
            condition.wait(lock, [this] { return hasWork(); });
            if (stopping) {
                seeker = nullptr;
                lock.unlock();
                // Asks still waiting get the frame shown last.
                answerFrameAsks(owned.get());
                return;
            }
            if (!pending) {
                lock.unlock();
                answerFrameAsks(owned.get());
                continue;
            }
            request = *pending;
            pending.reset();
        }
        std::optional<double> shown;
        QImage frame;
        bool reduced = false;
        if (owned && owned->moveTo(request.mediaTime)) {
            frame = owned->image(request.drawnSize);
            reduced = frame.size() != owned->imageSize();
            shown = owned->frameTime();
        }
        // Decoded while the frame before was drawing; drawn after it.
        if (!waitUntilDrawn()) continue;
        drawAndAnswer(request.serial, request.mediaTime, std::move(frame), shown, reduced);
        decodeAhead(owned.get());
    }
}

bool ClipFramePlayer::Decoder::waitUntilDrawn()
{
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return stopping || !drawing; });
    return !stopping;
}

void ClipFramePlayer::Decoder::drawAndAnswer(quint64 serial, double mediaTime, QImage frame,
                                             std::optional<double> shown, bool reduced)
{
    std::unique_lock lock(mutex);
    if (stopping) return;
    if (!shown || !movie) {
        lock.unlock();
        answer(serial, frame, shown, reduced);
        return;
    }
    // Queued under the lock: once the player has stopped, no frame of it
    // joins the queue behind what its owner queues next.
    drawing = true;
    platform::gpu::performOnProcessingQueueAsync(
        [self = shared_from_this(), drawn = movie, serial, mediaTime, frame = std::move(frame), shown, reduced] {
            {
                std::lock_guard stopped(self->mutex);
                if (self->stopping) return;
            }
            drawn->processFrameInTargetContext(frame, mediaTime);
            self->answer(serial, frame, shown, reduced);
        });
}

void ClipFramePlayer::Decoder::answer(quint64 serial, const QImage &frame, std::optional<double> shown, bool reduced)
{
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        answered = serial;
        drawing = false;
        if (shown) {
            shownFrameTime = shown;
            shownFrame = frame;
            shownReduced = reduced;
        }
    }
    condition.notify_all();
    platform::gpu::performOnMainQueueAsync([player = player, serial] {
        if (player) emit player->seekFinished(serial);
    });
}

void ClipFramePlayer::Decoder::answerFrameAsks(VideoFrameSeeker *owned)
{
    // Once the frame on its way is drawn, the shown frame is the one the
    // seeker holds: no request was taken since. A stopped player does not
    // wait for a frame on its way (it is not drawn).
    waitUntilDrawn();
    std::vector<FrameAnswer> asks;
    bool reduced = false;
    {
        std::lock_guard lock(mutex);
        asks.swap(frameAsks);
        reduced = shownReduced;
    }
    const QImage full = reduced && owned ? owned->image() : QImage();
    QImage frame;
    {
        std::lock_guard lock(mutex);
        if (!full.isNull()) {
            shownFrame = full;
            shownReduced = false;
        }
        frame = shownFrame;
    }
    for (const FrameAnswer &ask : asks) ask(frame);
}

void ClipFramePlayer::Decoder::decodeAhead(VideoFrameSeeker *owned)
{
    if (!owned) return;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (hasWork()) return;
        }
        if (!owned->decodeAhead(kFramesAhead)) return;
    }
}

ClipFramePlayer::ClipFramePlayer(QString path, std::shared_ptr<VAPixovaMovie> movie, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_movie(std::move(movie))
    , m_decoder(std::make_shared<Decoder>(m_path, m_movie, QPointer<ClipFramePlayer>(this)))
{
    m_decoder->start();
}

ClipFramePlayer::~ClipFramePlayer() { m_decoder->stop(); }

quint64 ClipFramePlayer::seekToTime(double mediaTime, QSize drawnSize)
{
    quint64 serial = 0;
    {
        std::lock_guard lock(m_decoder->mutex);
        serial = ++m_decoder->requested;
        m_decoder->pending = Decoder::Request{serial, mediaTime, drawnSize};
    }
    m_decoder->condition.notify_all();
    return serial;
}

quint64 ClipFramePlayer::answeredSeek() const
{
    std::lock_guard lock(m_decoder->mutex);
    return m_decoder->answered;
}

std::optional<double> ClipFramePlayer::shownFrameTime() const
{
    std::lock_guard lock(m_decoder->mutex);
    return m_decoder->shownFrameTime;
}

void ClipFramePlayer::askShownFrame(FrameAnswer answer)
{
    {
        std::lock_guard lock(m_decoder->mutex);
        m_decoder->frameAsks.push_back([answer = std::move(answer)](QImage frame) {
            platform::gpu::performOnMainQueueAsync([answer, frame = std::move(frame)] { answer(frame); });
        });
    }
    m_decoder->condition.notify_all();
}

QImage ClipFramePlayer::shownFrame() const
{
    auto given = std::make_shared<std::promise<QImage>>();
    std::future<QImage> frame = given->get_future();
    {
        std::lock_guard lock(m_decoder->mutex);
        m_decoder->frameAsks.push_back([given](QImage shown) { given->set_value(std::move(shown)); });
    }
    m_decoder->condition.notify_all();
    return frame.get();
}

void ClipFramePlayer::waitUntilAnswered() const
{
    std::unique_lock lock(m_decoder->mutex);
    m_decoder->condition.wait(lock, [this] { return m_decoder->answered == m_decoder->requested; });
}
