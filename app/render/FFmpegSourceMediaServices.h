#pragma once
// The source kinds' media on FFmpeg: durations, display sizes and
// orientations from the media layer, first-frame pictures and thumbnail
// strips through the frame composition's streamer, clip sound through the
// audio export service, and GIF frames and delays read as FFmpeg reads them.
//
// Installed once at start-up (and by tests) with install(). The queries may
// run on any thread; callbacks arrive on the main thread and are dropped
// when their context object is gone.

#include "app/model/sources/SourceMediaServices.h"

class FFmpegSourceMediaServices : public SourceMediaServices {
public:
    // Makes an instance the shared SourceMediaServices.
    static void install();

    double videoDuration(const QString &path) override;
    QSizeF videoDisplaySize(const QString &path) override;
    int videoOrientation(const QString &path) override;
    void videoFrameImage(const QString &path, double seconds, const QSize &maxSize, QObject *context,
                         std::function<void(QImage)> done) override;
    std::shared_ptr<ThumbnailStream> startThumbnailStream(const QString &path, float startTime, float endTime,
                                                          qint64 frameRate, bool isTakeOriginal,
                                                          const QSize &generateSize, QObject *context,
                                                          ThumbnailContent content) override;
    void extractAudio(const QString &videoPath, const QString &exportPath, QObject *context,
                      std::function<void()> finished) override;

    double audioDuration(const QString &path) override;

    qint64 gifFrameCount(const QString &path) override;
    double gifFrameDelay(const QString &path, qint64 index) override;
    QList<double> gifFrameDelays(const QString &path) override;
    QList<QImage> gifFrames(const QString &path) override;
};
