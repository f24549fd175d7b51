#pragma once
// Encodes pictures into an H.264 movie (libx264, 4:2:0) in a QuickTime
// container, whatever the file's extension, without sound.
//
// Pictures are queued by `append`, converted (stretched to the movie's
// size, alpha dropped: the colour is taken as premultiplied over black;
// PictureFrameConverter) on one thread of the encoder's and encoded on
// another, so a picture is converted while the one before it is encoded,
// x264 runs its own threads, and the caller composes the next picture
// meanwhile. The movie is written
// under a temporary name beside the path and renamed onto it only when it
// is complete, so a failed or abandoned movie leaves no file behind.
//
// Made, fed and finished by one thread; the `finish` callback runs on the
// encoder's thread. Destroying an unfinished encoder abandons the movie.

#include "platform/foundation/Error.h"
#include "platform/media/MediaResult.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::media {

class MovieEncoder {
public:
    struct Settings {
        QSize size;         // the movie's size in pixels (odd sides are rounded up to even)
        double fps = 30;    // presentation times are i / fps
        QString preset = QStringLiteral("medium");
        int crf = 23;
        int queueLength = 8; // pictures waiting for the encoder at most
    };

    // The size the encoder takes for `size`: odd sides rounded up to even;
    // empty when a side is not positive.
    static QSize encodableSize(QSize size);

    // Opens the encoder and the movie at `path` (its folder must exist).
    // Fails for an empty size, a frame rate that is not positive, or a
    // destination that cannot be written.
    static MediaResult<std::unique_ptr<MovieEncoder>> create(const QString &path, const Settings &settings);
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder &) = delete;
    MovieEncoder &operator=(const MovieEncoder &) = delete;

    QSize size() const;

    // Whether a picture can be queued now (the queue has room and nothing
    // has failed).
    bool isReadyForMoreMediaData() const;
    // Queues `picture` as frame `index` (presentation time index / fps).
    // False once the encoder has failed or finished; the picture is then dropped.
    bool append(const QImage &picture, int64_t index);
    // Encodes what is queued, completes the movie and renames it onto the
    // path; `done` gets a null error on success (on the encoder's thread).
    void finish(std::function<void(const Error &)> done);
    // The first failure, or a null error.
    Error error() const;

private:
    MovieEncoder();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::media
