#pragma once
// The video frame streamer: reads the frames of a clip's first video track
// on a background thread and hands them to the main thread one thumbnail
// frame record at a time, until the frames run out or `cancelFetch`.
//
// Made with its plain constructor, one per thumbnail strip, and used on the
// main thread. The content callback always runs on the main thread, one
// record per call; it gets an error only when nothing will follow. Records
// queued for the main thread are dropped when the streamer is destroyed.

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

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
    ~VideoThumbnailGenerate() override;

    // Streams thumbnails of `filePath` between `startTime` and `endTime`
    // (media seconds at 1/100 s; an end of 0 or less is the end of the
    // file), about `frameRate` per second, scaled to `generateSize` pixels
    // unless `isTakeOriginal`, each turned upright. A missing file or one
    // that cannot be read calls `contentBlock` at once with an error.
    void exportFetchVideoThumbnailWithFilePath(const QString &filePath, float startTime, float endTime, qint64 frameRate,
                                               bool isTakeOriginal, QSize generateSize, ContentBlock contentBlock);

    // Stops the background reading before its next frame; records already
    // queued may still arrive.
    void cancelFetch();

private:
    ContentBlock m_contentBlock;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};
