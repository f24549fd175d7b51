#pragma once
// An image view that plays animated GIF files with a timer of its own: every
// frame is shown for `timeInterval` seconds (the delays stored in the file
// are not used). Only a path ending in ".gif" (lower case) animates; any
// other path, "X.GIF" included, is shown as a still picture and drops the
// animation. A new GIF path keeps the frame index and a running timer, so an
// animation can be swapped for another mid-play. "SuspendedTimer" freezes
// every playing view, "RestoreTimer" shows the next frame at once and plays
// on. `setPath` decodes the frames at once, as whole pictures, up to a cap
// on their decoded size; `setPathInBackground` decodes them (and any still
// picture) on the pool, optionally scaled down to fit a size, showing a
// still picture meanwhile, and drops results that a newer path has
// overtaken. Main thread.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

class QTimer;

class GIFImageView : public QWidget {
public:
    static constexpr double kDefaultInterval = 0.1;
    static constexpr double kMinimumInterval = 0.01;
    static constexpr qint64 kMaxDecodedBytes = 256LL * 1024 * 1024;
    static const QString kSuspendedTimerNotification; // "SuspendedTimer"
    static const QString kRestoreTimerNotification;   // "RestoreTimer"

    explicit GIFImageView(QWidget *parent = nullptr);
    ~GIFImageView() override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    // Decodes `path` on the pool. A GIF shows the picture at `stillPath`
    // (decoded on the pool as well) until its frames arrive; a still path
    // is itself decoded there. A valid `fitSize` scales the pictures down
    // to fit it.
    void setPathInBackground(const QString &path, const QString &stillPath = {}, const QSize &fitSize = {});
    // Whether a background decode of the current path is still running.
    bool isDecoding() const { return m_decoding; }
    // Starts the frame timer (a second call leaves a running one alone), or
    // shows the still picture of a non-GIF path.
    void startPlay();
    // The timer's tick: the next frame, or nothing at the end of a one-shot
    // animation and without frames.
    void play();
    void stopPlay();
    void suspended();
    void restore();
    // Shows the frame at `fraction` of the animation (round(count x f),
    // limited to the frames), handed over from a background thread; a result
    // that a newer path or request has overtaken is dropped.
    void gifImageAtPlayAspect(double fraction);

    bool repeat() const { return m_repeat; }
    void setRepeat(bool repeat) { m_repeat = repeat; }
    double timeInterval() const { return m_timeInterval; }
    void setTimeInterval(double seconds) { m_timeInterval = seconds; }
    qint64 maxDecodedBytes() const { return m_maxDecodedBytes; }
    void setMaxDecodedBytes(qint64 bytes) { m_maxDecodedBytes = bytes; }

    bool isGif() const { return m_isGif; }
    quint64 count() const { return quint64(m_frames ? m_frames->size() : 0); }
    quint64 index() const { return m_index; }
    bool hasTimer() const { return m_timer != nullptr; }
    bool isSuspended() const { return m_suspended; }
    // The timer's period in milliseconds (0 without a timer).
    int timerInterval() const;
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showImage(const QImage &image);
    void loadStill();
    void receiveFrames(quint64 generation, std::shared_ptr<const QList<QImage>> frames);

    QString m_path;
    bool m_isGif = false;
    std::shared_ptr<const QList<QImage>> m_frames;
    quint64 m_index = 0;
    QTimer *m_timer = nullptr;
    bool m_suspended = false;
    double m_timeInterval = 0;
    bool m_repeat = true;
    qint64 m_maxDecodedBytes = kMaxDecodedBytes;
    quint64 m_generation = 0;
    bool m_background = false;
    bool m_decoding = false;
    QImage m_image;
};
