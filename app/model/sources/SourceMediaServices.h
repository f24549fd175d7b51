#pragma once
// What the source kinds need of media files, behind one process-wide
// instance. The base class answers as if no media backend were present:
// videos and audio have no duration, no size, no frames and no sound to
// extract. Pictures (size, GIF frames and delays) are read with Qt's image
// readers. The FFmpeg-backed implementation installs itself at start-up
// with setShared().
//
// Threads: the synchronous queries may run on any thread; callbacks are
// delivered on the main thread unless noted.

#include "platform/foundation/Error.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class QObject;

class SourceMediaServices {
public:
    virtual ~SourceMediaServices();

    // The instance in use; never null (a plain SourceMediaServices until an
    // implementation is installed). setShared(nullptr) restores the plain one.
    static SourceMediaServices &shared();
    static void setShared(std::unique_ptr<SourceMediaServices> services);

    // --- Video -----------------------------------------------------------
    // Full duration of the first video track's movie in seconds; 0 when the
    // file is missing or unreadable.
    virtual double videoDuration(const QString &path);
    // Display size in pixels (natural size after the track's transform);
    // zero without a readable video track.
    virtual QSizeF videoDisplaySize(const QString &path);
    // Orientation code of the first video track: 3 upright, 1 turned 90,
    // 4 turned 180, 2 turned -90, 0 unknown or no video track.
    virtual int videoOrientation(const QString &path);
    // The upright frame at `seconds` of media time, scaled to fit `maxSize`
    // (pixels). `done` runs on the main thread with the picture, or with a
    // null picture on failure; it is dropped when `context` is destroyed.
    virtual void videoFrameImage(const QString &path, double seconds, const QSize &maxSize,
                                 QObject *context, std::function<void(QImage)> done);

    // A running thumbnail strip; cancelFetch stops it before its next frame
    // (records already queued may still arrive).
    class ThumbnailStream {
    public:
        virtual ~ThumbnailStream();
        virtual void cancelFetch() = 0;
    };
    // Thumbnail frame record: {"time": seconds, "image": QImage, "fps": number}.
    // `content` gets one record per call with a null error, or, once and
    // last, an empty record with an error. Start and end are media seconds
    // (end <= 0: the end of the file).
    using ThumbnailContent = std::function<void(const QVariantMap &record, const platform::Error &error)>;
    virtual std::shared_ptr<ThumbnailStream> startThumbnailStream(
        const QString &path, float startTime, float endTime, qint64 frameRate,
        bool isTakeOriginal, const QSize &generateSize, QObject *context,
        ThumbnailContent content);

    // Starts extracting the sound of `videoPath` into `exportPath` (whose
    // folder exists) and returns at once. `finished` runs on the main thread
    // when the work is over, whether a file was written or not.
    virtual void extractAudio(const QString &videoPath, const QString &exportPath,
                              QObject *context, std::function<void()> finished);

    // --- Audio -----------------------------------------------------------
    // Duration of the audio file in seconds; 0 when missing or unreadable.
    virtual double audioDuration(const QString &path);

    // --- Pictures (Qt image readers by default) ---------------------------
    // The picture of a file as the records keep it (upright; `size` is the
    // size asked for, which the default reader does not shrink to); null
    // when missing or unreadable.
    virtual QImage pictureImage(const QString &path, const QSizeF &size);
    // Pixel size of the first image of a picture file; zero when unreadable.
    virtual QSize pictureSize(const QString &path);
    // Number of frames of an animated picture; 0 when unreadable.
    virtual qint64 gifFrameCount(const QString &path);
    // Delay of one frame in seconds; 0 for a frame without a delay.
    virtual double gifFrameDelay(const QString &path, qint64 index);
    // The delays of all frames in file order, in seconds.
    virtual QList<double> gifFrameDelays(const QString &path);
    // Every frame in file order at its pixel size; empty when unreadable or
    // beyond the picture size limits (platform::isPictureSizeAcceptable).
    virtual QList<QImage> gifFrames(const QString &path);
};
