#pragma once
// One opened medium: the FFmpeg demuxer of a local file, opened with the
// protocol whitelist "file", with its header and stream parameters read.
//
// Opening reads only the header (and what FFmpeg needs to know the streams);
// decoding is left to VideoFrameReader, GifReader and AudioTranscoder. A
// MediaFile may be opened on one thread and handed to another, but is used by
// one thread at a time; `cancel` may be called from any thread and makes
// every further read fail, so a reader stops before its next packet.

#include "platform/media/MediaHandles.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace platform::media {

class MediaFile {
public:
    // Opens the regular file at `path`. `demuxerOptions` are passed to the
    // demuxer (FFmpeg's options of the detected format).
    static MediaResult<std::unique_ptr<MediaFile>> open(
        const QString &path, const std::map<std::string, std::string> &demuxerOptions = {});

    ~MediaFile();
    MediaFile(const MediaFile &) = delete;
    MediaFile &operator=(const MediaFile &) = delete;

    const QString &path() const { return m_path; }
    AVFormatContext *format() const { return m_format.get(); }

    // The first video stream that is not an attached picture, or -1.
    int videoStreamIndex() const { return m_videoStream; }
    // The first audio stream, or -1.
    int audioStreamIndex() const { return m_audioStream; }
    AVStream *videoStream() const;
    AVStream *audioStream() const;
    bool hasVideo() const { return m_videoStream >= 0; }
    bool hasAudio() const { return m_audioStream >= 0; }

    // The whole medium's duration in seconds (the container's, else the
    // longest stream's); 0 when unknown.
    double duration() const;

    // The video's stored size in pixels (empty without video).
    QSize naturalSize() const;
    // The video's clockwise display rotation in whole degrees, in
    // (-180, 180], from the stream's display matrix (0 without one).
    int rotation() const;
    // The stored size turned by the rotation: the upright picture's size.
    QSize displaySize() const;
    // The nominal frame rate of the video (frames per second), 0 when unknown.
    double nominalFrameRate() const;

    // Makes every further read of this file fail (thread-safe).
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    MediaFile() = default;
    static int interruptCallback(void *opaque);

    QString m_path;
    InputFormatPtr m_format;
    int m_videoStream = -1;
    int m_audioStream = -1;
    std::atomic_bool m_cancelled{false};
};

} // namespace platform::media
