/*
 * Drives a movie export one frame at a time through timer steps on this object's thread. Each step
 * asks the delegate for the picture at the current frame's time, appends the answer to the encoder
 * and schedules the next step, until the end index is reached and the encoder is told to finish.
 * The state decides which callbacks may act, and a generation number, raised at each start, cancel
 * and failure, makes timers and replies of an earlier export do nothing.
 */
#include "app/render/VideoManager.h"

#include "platform/media/MediaProbe.h"
#include "platform/media/MovieEncoder.h"
#include "platform/media/VideoFrameReader.h"

#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

using platform::media::MovieEncoder;

namespace {

// Used both while the encoder takes no more data and while the delegate has no picture yet.
constexpr int kRetryMs = 10;
constexpr int kSuccessDelayMs = 100;
constexpr double kDefaultFrameTime = 2.0;

} // namespace

VideoManager::VideoManager(QObject *parent) : QObject(parent) {}

VideoManager::~VideoManager()
{
    // The encoder's thread may still post its end to this object: stop it
    // while the object is whole.
    m_encoder.reset();
}

void VideoManager::generateVideoToPath(const QString &path, double fps, QSizeF exportSize, double startTime,
                                       double endTime)
{
    if (QFile::exists(path)) QFile::remove(path);
    // Cleared here and not in the queued start below, so a cancel that arrives between the two
    // still holds at the first step.
    m_cancelGenerate.store(false);
    MovieEncoder::Settings settings;
    // Fractions are cut off, not rounded: a width of 1079.9 becomes 1079.
    settings.size = QSize(static_cast<int>(exportSize.width()), static_cast<int>(exportSize.height()));
    settings.fps = fps;
    auto made = MovieEncoder::create(path, settings);
    const platform::Error failure = made ? platform::Error{} : made.error();
    // Handed to the main thread, which owns the encoder from the first step.
    auto encoder = std::make_shared<std::unique_ptr<MovieEncoder>>(made ? made.take() : nullptr);
    QMetaObject::invokeMethod(
        this,
        [this, encoder, failure, path, fps, startTime, endTime] {
            ++m_generation;
            m_path = path;
            m_fps = fps;
            // Despite the names, start and end count frames, not seconds: 30 to 90 at 30 fps asks
            // for the times 1.0 to 89 / 30 s. `m_i` numbers the appended frames from 0, so the
            // movie begins at its own start whatever the first index is.
            m_index = static_cast<qint32>(startTime);
            m_endTime = endTime;
            m_i = 0;
            m_asked = false;
            m_encoder = std::move(*encoder);
            if (!m_encoder) {
                fail(failure);
                return;
            }
            m_state = State::Writing;
            processNextTime();
        },
        Qt::QueuedConnection);
}

void VideoManager::cancelGenerate()
{
    m_cancelGenerate.store(true);
}

void VideoManager::schedule(int milliseconds)
{
    const quint64 generation = m_generation;
    QTimer::singleShot(milliseconds, this, [this, generation] {
        if (generation == m_generation) processNextTime();
    });
}

void VideoManager::processNextTime()
{
    if (m_state != State::Writing) return;
    // The end is exclusive and tested before the cancel flag, so a cancel that comes after the
    // last append still lets the movie finish.
    if (!(m_endTime > double(m_index))) {
        finishSession();
        return;
    }
    // A cancelled export ends without a success or failure call to the delegate.
    if (m_cancelGenerate.load()) {
        ++m_generation;
        m_state = State::Done;
        m_encoder.reset(); // abandons the movie: nothing is left at the path
        return;
    }
    const platform::Error failure = m_encoder->error();
    if (!failure.isNull()) {
        fail(failure);
        return;
    }
    if (!m_encoder->isReadyForMoreMediaData()) {
        schedule(kRetryMs);
        return;
    }
    // The clock starts at the first request for a frame and keeps running over its retries, so the
    // budget covers the whole wait for that frame.
    if (!m_asked) {
        m_asked = true;
        m_waiting.start();
    }
    const quint64 generation = m_generation;
    if (!m_delegate) {
        frameCompleted(generation, QImage());
        return;
    }
    // The reply may come late or more than once. The pointer covers a destroyed manager, and the
    // shared flag lets one reply per request through; the generation alone would not stop a second
    // one, as it stays the same from frame to frame.
    QPointer<VideoManager> self(this);
    auto answered = std::make_shared<bool>(false);
    m_delegate->videoManagerRequestImageForTime(this, double(m_index) / m_fps,
                                                [self, generation, answered](const QImage &image) {
                                                    if (!self || *answered) return;
                                                    *answered = true;
                                                    self->frameCompleted(generation, image);
                                                });
}

void VideoManager::frameCompleted(quint64 generation, const QImage &image)
{
    if (generation != m_generation || m_state != State::Writing) return;
    if (image.isNull()) {
        if (m_waiting.elapsed() > m_frameTimeBudgetMs) {
            platform::Error error;
            error.domain = QString::fromLatin1(kErrorDomain);
            error.code = FrameTimedOut;
            error.userInfo.insert(QStringLiteral("message"),
                                  QStringLiteral("no frame for %1 s within %2 ms")
                                      .arg(double(m_index) / m_fps)
                                      .arg(m_frameTimeBudgetMs));
            fail(error);
            return;
        }
        schedule(kRetryMs); // the same time is asked for again
        return;
    }
    m_asked = false;
    if (!m_encoder->append(image, m_i++)) {
        fail(m_encoder->error());
        return;
    }
    ++m_index;
    // Goes through the event loop even with no delay: a delegate that answers at once would
    // otherwise nest the calls deeper with each frame.
    schedule(0);
}

void VideoManager::finishSession()
{
    m_state = State::Finishing;
    const quint64 generation = m_generation;
    // Called on the encoder's thread; this object outlives the encoder.
    m_encoder->finish([this, generation](const platform::Error &error) {
        // The state and the encoder belong to this object's thread, so the result is queued to it
        // before anything is touched.
        QMetaObject::invokeMethod(this, [this, generation, error] { finished(generation, error); },
                                  Qt::QueuedConnection);
    });
}

void VideoManager::finished(quint64 generation, const platform::Error &error)
{
    if (generation != m_generation || m_state != State::Finishing) return;
    m_encoder.reset();
    if (!error.isNull()) {
        fail(error);
        return;
    }
    m_state = State::Done;
    QTimer::singleShot(kSuccessDelayMs, this, [this, generation] {
        // A new export begun during the delay raises the generation, and the earlier success is
        // then not reported.
        if (generation == m_generation && m_delegate) m_delegate->videoDidExportSuccess(this);
    });
}

void VideoManager::fail(const platform::Error &error)
{
    ++m_generation;
    m_state = State::Done;
    m_encoder.reset(); // an unfinished movie never reaches the path
    // Called last, when the state is settled and the encoder gone, so the delegate finds no export
    // half torn down.
    if (m_delegate) m_delegate->videoDidExportFaile(this, error);
}

QSizeF VideoManager::getImageSizeFromVideoPath(const QString &path)
{
    const auto info = platform::media::MediaProbe::probe(path);
    // An unreadable file and one without a video track both give the size (0, 0).
    if (!info || !info->hasVideo) return QSizeF(0, 0);
    return QSizeF(info->displaySize);
}

QImage VideoManager::getImageFromVideoPath(const QString &path, double time)
{
    auto image = platform::media::VideoFrameReader::imageAt(path, time);
    // The reader's error is dropped; callers see a failure as a null image.
    return image ? image.take() : QImage();
}

QImage VideoManager::getImageFromVideoPath(const QString &path)
{
    return getImageFromVideoPath(path, kDefaultFrameTime);
}
