#pragma once
// The movie writer: turns the frames its delegate renders into an H.264
// movie in a QuickTime file, one frame at a time, and the video helpers of
// the frame composition.
//
// The writer asks its delegate for the picture of frame n at time n / fps,
// n running from the start frame while it is below the end frame; a picture
// is stretched to the export size (alpha dropped) and appended with
// presentation time i / fps, i counting from 0. The frame steps run on the
// main thread, one at a time, a main-queue hop apart; a refused frame is
// asked for again after 0.01 s, as is a step the encoder has no room for.
// Encoding runs on the encoder's own threads, so the delegate composes the
// next frames while the earlier ones are encoded.
//
// The end is reported once: success when the movie is complete at its path,
// failure (with the error) when the writer could not be made, a picture
// could not be appended or encoded, the movie could not be completed, or one
// time went unanswered for longer than the frame time budget; a failed or
// cancelled writing leaves no file at the path. A cancel reports nothing.
//
// Lives on the main thread; `generateVideoToPath` may be called from any
// thread (the steps and every delegate call run on the main thread), and
// `cancelGenerate` too.

#include "app/render/VideoManagerDelegate.h"
#include "platform/foundation/Error.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>
#include <memory>

namespace platform::media {
class MovieEncoder;
}

class VideoManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kErrorDomain = "VideoManager";
    enum ErrorCode { FrameTimedOut = 1 };
    static constexpr int kDefaultFrameTimeBudgetMs = 10000;

    explicit VideoManager(QObject *parent = nullptr);
    ~VideoManager() override;

    VideoManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VideoManagerDelegate *delegate) { m_delegate = delegate; }

    // Replaces any file at `path` with the movie of frames `startTime` up to
    // `endTime` (frame numbers: seconds times `fps`) at `exportSize` (whole
    // pixels, odd sides rounded up to even; an empty size fails). Returns at
    // once; a cancel asked before this call has no effect.
    void generateVideoToPath(const QString &path, double fps, QSizeF exportSize, double startTime, double endTime);
    // Stops the writing at its next step; nothing is reported.
    void cancelGenerate();

    // How long one time may go without a picture before the writing fails.
    int frameTimeBudget() const { return m_frameTimeBudgetMs; }
    void setFrameTimeBudget(int milliseconds) { m_frameTimeBudgetMs = milliseconds; }

    // The display size of the video in pixels: the first video track's size
    // turned by its display rotation; zero for a file without a readable
    // video track. Reads the file's header only; no side effects.
    static QSizeF getImageSizeFromVideoPath(const QString &path);
    // The upright frame of the file at `time` seconds (the first frame at or
    // after it, else the last), or a null picture.
    static QImage getImageFromVideoPath(const QString &path, double time);
    // The frame at 2.0 s.
    static QImage getImageFromVideoPath(const QString &path);

private:
    enum class State { Idle, Writing, Finishing, Done };

    void processNextTime();
    void frameCompleted(quint64 generation, const QImage &image);
    void finishSession();
    void finished(quint64 generation, const platform::Error &error);
    void fail(const platform::Error &error);
    void schedule(int milliseconds);

    VideoManagerDelegate *m_delegate = nullptr;
    std::unique_ptr<platform::media::MovieEncoder> m_encoder;
    QString m_path;
    double m_fps = 0;
    qint32 m_index = 0;
    qint32 m_i = 0;
    double m_endTime = 0;
    std::atomic_bool m_cancelGenerate{false};
    State m_state = State::Idle;
    quint64 m_generation = 0;
    QElapsedTimer m_waiting; // since the current time was first asked for
    bool m_asked = false;
    int m_frameTimeBudgetMs = kDefaultFrameTimeBudgetMs;
};
