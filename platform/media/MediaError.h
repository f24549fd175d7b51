#pragma once
// The errors of the media layer, as the one error value of the foundation
// (platform::Error): domain "platform.media", one of the codes below, and
// the detail "message" with FFmpeg's text for the failure where there is one.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

namespace platform::media {

inline constexpr const char *kMediaErrorDomain = "platform.media";

enum class MediaErrorCode {
    FileNotFound = 1,   // no regular file at the path
    OpenFailed = 2,     // not a medium FFmpeg can read (or reading its header failed)
    NoVideoTrack = 3,
    NoAudioTrack = 4,
    DecodeFailed = 5,   // no frame could be decoded
    WriteFailed = 6,    // the output could not be written
    Cancelled = 7,
};

// An error value with `code` and the message `what`, followed by FFmpeg's
// description of `averror` when it is a libav error code (negative).
Error mediaError(MediaErrorCode code, const QString &what, int averror = 0);

// Whether `error` is of the media layer with `code`.
bool isMediaError(const Error &error, MediaErrorCode code);

// Silences FFmpeg's console messages (once per process): failures reach
// callers as error values, and the libraries' own words would only repeat
// them. Every entry point into FFmpeg calls it first.
void quietLibraries();

} // namespace platform::media
