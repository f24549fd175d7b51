#pragma once
// Writes the first audio track of a medium as AAC into a movie file whose
// index sits at the front (MP4 "faststart"), for playback while reading.
//
// The output is written under a temporary name beside the target and
// renamed onto it only when complete, so the target path never holds a
// half-written file. Blocking; run it on a background thread.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

#include <atomic>

namespace platform::media {

class AudioTranscoder {
public:
    // Transcodes the whole first audio track of `inputPath` to `outputPath`
    // (container chosen by the output's extension: .mp4, .m4a, .mov; MP4
    // when unknown). The output's folder must exist. Returns a null error on
    // success; a file without audio gives MediaErrorCode::NoAudioTrack and
    // writes nothing. `cancel`, when given, stops the work early (no file).
    static Error transcodeToAac(const QString &inputPath, const QString &outputPath,
                                const std::atomic_bool *cancel = nullptr);
};

} // namespace platform::media
