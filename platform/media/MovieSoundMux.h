#pragma once
// Puts a sound mix into a silent movie: the movie's video packets copied
// unchanged, plus the mix encoded by FFmpeg's native AAC encoder (AAC LC,
// 48 kHz, stereo, 192 kb/s) over the mix's whole length, interleaved, in a
// QuickTime container (brand "qt  ") whatever the output's extension. The
// encoder's priming is left to the container's edit list, so the sound
// starts at 0. Blocking; run it on a background thread.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>

namespace platform::media {

class AudioMix;

class MovieSoundMux {
public:
    // Writes `outputPath` (its folder must exist; an existing file is
    // replaced) from the video of `moviePath` and `mix`. `progress` gets the
    // share of the mix written (0 to 1) from this thread; `stop`, when set,
    // ends the work within one packet. On failure or stop the output is
    // removed and the error returned (MediaErrorCode::Cancelled for a stop).
    static Error mux(const QString &moviePath, AudioMix &mix, const QString &outputPath,
                     const std::atomic_bool *stop = nullptr, const std::function<void(double)> &progress = {});
};

} // namespace platform::media
