/*
 * Serves frame requests through a single slot shared between callers and one decoding thread. A
 * caller writes the wanted clip time under m_mutex and wakes the thread, which empties the slot,
 * decodes outside the lock, pushes the frame down the chain and reports itself idle on its next
 * turn. The last frame and its times are kept under the same mutex, so other threads can read or
 * resend them.
 */
#include "app/render/gpu/VAPixovaMovie.h"

#include "app/render/gpu/LookResources.h"

#include "platform/gpu/ProcessingQueue.h"
#include "platform/media/MediaOrientation.h"
#include "platform/media/VideoFrameReader.h"

using platform::media::MediaFile;
using platform::media::MediaOrientation;
using platform::media::VideoFrameReader;

VAPixovaMovie::VAPixovaMovie(QString path, MovieClipTiming timing, std::shared_ptr<platform::gpu::PixovaOpenGLContext> context)
    : PixovaMovie(std::move(context)), m_path(std::move(path)), m_timing(timing)
{
    // Starting out as stopped makes showFrameAtTime return early and waitUntilShown pass at once
    // when there is no thread to serve them.
    if (m_path.isEmpty()) m_stopping = true;
    else m_thread = std::thread([this] { decodeLoop(); });
}

VAPixovaMovie::~VAPixovaMovie() { stop(); }

void VAPixovaMovie::showFrameAtTime(double clipTime)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_pendingClipTime = clipTime;
    }
    // The decoding thread and the callers of waitUntilShown share this condition, so waking just
    // one could wake the wrong one.
    m_condition.notify_all();
}

void VAPixovaMovie::waitUntilShown()
{
    std::unique_lock lock(m_mutex);
    // An empty slot is not enough: the thread clears it before decoding, and m_busy covers the
    // time until the frame has been pushed.
    m_condition.wait(lock, [this] { return m_stopping || (!m_pendingClipTime && !m_busy); });
}

std::optional<double> VAPixovaMovie::shownMediaTime() const
{
    std::lock_guard lock(m_mutex);
    return m_shownMediaTime;
}

void VAPixovaMovie::reprocessLastFrame()
{
    QImage frame;
    double frameTime = 0.0;
    {
        std::lock_guard lock(m_mutex);
        // Copying a QImage shares its pixels, so the lock is held briefly and the drawing below
        // runs without it.
        frame = m_lastFrame;
        frameTime = m_lastFrameTime;
    }
    if (!frame.isNull()) processFrameInTargetContext(frame, frameTime);
}

void VAPixovaMovie::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pendingClipTime.reset();
    }
    m_condition.notify_all();
    // The joinable test lets stop run again from the destructor and covers a movie without a
    // thread. It must not be called on the decoding thread, which cannot join itself.
    if (m_thread.joinable()) m_thread.join();
}

void VAPixovaMovie::processFrameInTargetContext(const QImage &frame, double frameTime)
{
    // The binding step takes the first target's context.
    processMovieFrame(frame, frameTime);
}

void VAPixovaMovie::decodeLoop()
{
    std::unique_ptr<VideoFrameReader> reader;
    int orientation = MediaOrientation::Up;
    auto file = MediaFile::open(m_path);
    if (file) {
        orientation = MediaOrientation::codeForRotation(file.value()->rotation());
        auto created = VideoFrameReader::create(std::move(file.value()), 1);
        if (created) reader = std::move(created.value());
    }
    if (!reader) qCWarning(lcLooks) << "movie cannot be decoded:" << m_path;

    for (;;) {
        double clipTime = 0.0;
        {
            std::unique_lock lock(m_mutex);
            // Clearing the flag at the head of the loop means that each continue below also
            // reports its request as finished.
            m_busy = false;
            m_condition.notify_all();
            m_condition.wait(lock, [this] { return m_stopping || m_pendingClipTime.has_value(); });
            if (m_stopping) return;
            clipTime = *m_pendingClipTime;
            m_pendingClipTime.reset();
            m_busy = true;
        }
        // With no reader, requests are still taken and dropped, so waitUntilShown does not hang on
        // a file that failed to open.
        if (!reader) continue;
        const double mediaTime = m_timing.mediaTime(clipTime);
        // Going back, or far ahead, starts again from the key frame before the time.
        if (!reader->hasFrame() || mediaTime < reader->frameTime() || mediaTime > reader->frameTime() + 2.0)
            reader->seek(mediaTime);
        // After a frame at 10.0 a request for 11.5 decodes onward from there, while 9.9 or 12.5
        // has sought first.
        reader->decodeUntil(mediaTime);
        if (!reader->hasFrame()) continue;
        // Converted straight into the chain's format (video frames are opaque).
        QImage frame;
        if (!reader->convertInto(reader->frame(), frame, QImage::Format_RGBA8888_Premultiplied)) frame = QImage();
        if (orientation == MediaOrientation::Right || orientation == MediaOrientation::Left)
            frame = MediaOrientation::turned(frame, orientation).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        {
            std::lock_guard lock(m_mutex);
            m_lastFrame = frame;
            // This is clip time, whereas m_shownMediaTime holds the reader's media time.
            m_lastFrameTime = clipTime;
        }
        processFrameInTargetContext(frame, clipTime);
        std::lock_guard lock(m_mutex);
        m_shownMediaTime = reader->frameTime();
    }
}
