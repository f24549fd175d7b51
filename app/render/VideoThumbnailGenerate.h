#pragma once
// The video frame reader of a clip's first video track, in two uses:
//
// - the thumbnail stream: made with its plain constructor, one per strip,
//   and used on the main thread; it reads on a background thread and hands
//   the main thread one thumbnail frame record at a time, until the frames
//   run out or `cancelFetch`. The content callback always runs on the main
//   thread, one record per call; it gets an error only when nothing will
//   follow. Records queued for the main thread are dropped when the
//   streamer is destroyed.
// - single frames: made for a file and a frame rate, then asked for one
//   frame at a time with `fetchImageWithTiem`, synchronously, on one
//   worker thread at a time (the export frame decoder's). The file is
//   opened on the first read; `cancelFetch` may come from any thread.

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::media {
class VideoIntervalReader;
}

class VideoThumbnailGenerate : public QObject {
    Q_OBJECT
public:
    // A thumbnail frame record: "time" (presentation time in seconds),
    // "image" (QImage, 32-bit BGRA), "fps" (the nominal frame rate); an empty
    // record stands for none.
    using ContentBlock = std::function<void(const QVariantMap &record, const platform::Error &error)>;

    static constexpr const char *kErrorDomain = "get thumbnail image";
    static constexpr const char *kFileNotExist = "file not exist";

    explicit VideoThumbnailGenerate(QObject *parent = nullptr);
    // The single-frame reader of `filePath` for `rate` frames per second.
    VideoThumbnailGenerate(const QString &filePath, qint64 rate, QObject *parent = nullptr);
    ~VideoThumbnailGenerate() override;

    const QString &filePath() const { return m_filePath; }
    qint64 rate() const { return m_rate; }

    // The frame of media time `time` (seconds), upright, as 32-bit BGRA:
    // the last frame whose time lies in [floor(time x 100), + floor(100 / r))
    // hundredths of a second, r being the smaller of `rate` and the file's
    // nominal rate (the interval is one hundredth at least, so rates above
    // 100 still read). A null picture when the interval holds no frame, the
    // file is missing or unreadable, or after `cancelFetch`.
    QImage fetchImageWithTiem(double time);
    // Whether the file could not be opened for single frames (known after
    // the first read).
    bool isUnreadable() const;

    // The interval read for `time` at `rate` by a file of `nominal` frames
    // per second, in hundredths: {start, length}.
    static std::pair<qint64, qint64> intervalForTime(double time, qint64 rate, double nominal);

    // Streams thumbnails of `filePath` between `startTime` and `endTime`
    // (media seconds at 1/100 s; an end of 0 or less is the end of the
    // file), about `frameRate` per second, scaled to `generateSize` pixels
    // unless `isTakeOriginal`, each turned upright. A missing file or one
    // that cannot be read calls `contentBlock` at once with an error.
    void exportFetchVideoThumbnailWithFilePath(const QString &filePath, float startTime, float endTime, qint64 frameRate,
                                               bool isTakeOriginal, QSize generateSize, ContentBlock contentBlock);

    // Stops the background reading before its next frame; records already
    // queued may still arrive. Every later single-frame read gives none.
    void cancelFetch();

private:
    ContentBlock m_contentBlock;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);

    QString m_filePath;
    qint64 m_rate = 0;
    mutable std::mutex m_readerLock; // guards the reader's creation against cancelFetch
    std::unique_ptr<platform::media::VideoIntervalReader> m_reader;
    bool m_opened = false;
    bool m_unreadable = false;
    std::atomic_bool m_singleCancelled{false};
};
