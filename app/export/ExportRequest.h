#pragma once
// What one export is asked for: the frame range (frame numbers, seconds x
// frame rate; frames n / fps for begin <= n < end), the movie format, the
// export size and the frame rate, checked before anything is made, and the
// progress of the frame pass at a requested time. A plain value; any thread.

#include "platform/foundation/Error.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct ExportRequest {
    static constexpr const char *kErrorDomain = "VideoExport";
    enum ErrorCode { InvalidRequest = 1, UnreadableClip = 2 };
    // The share of the whole export the frame pass reports.
    static constexpr double kFramePassShare = 0.98;

    double begin = 0;
    double end = 0;
    qint32 format = 0;
    QSizeF size;
    double fps = 0;

    // The refusal of a request that cannot make a movie: a format other
    // than 0 (".mp4") or 1 (".mov"), an empty range (end <= begin), a frame
    // rate that is not positive, or an export or project size below one
    // pixel; a null error when it can.
    platform::Error check(QSizeF projectSize) const;
    // `path` with the format's extension; empty for an unknown format.
    static QString pathWithExtension(const QString &path, qint32 format);
    // ((t - begin / fps) / ((end - begin) / fps)) x 0.98 at requested time
    // `time`, never below 0 (a fractional begin puts the first time before
    // begin / fps).
    double progressAt(double time) const;

    // An error of this domain with `message` (and `filePath` when given).
    static platform::Error error(ErrorCode code, const QString &message, const QString &filePath = {});
};
