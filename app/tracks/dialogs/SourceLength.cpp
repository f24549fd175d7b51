/*
 * Sets a source's length, capped for audio, and passes the change on to its project if there is
 * one.
 */
#include "app/tracks/dialogs/SourceLength.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceProjectContext.h"

#include <algorithm>

namespace tracks {

void applySourceLength(OVSource &source, double seconds)
{
    if (source.sourceType() == OVSource::TypeAudio) {
        const double available = source.originalDuration() - source.trimLocation();
        // 10 s of audio trimmed at 4 leaves 6, so a request for 8 becomes 6.
        if (available > 0) seconds = std::min(seconds, available);
    }
    source.setDuration(seconds);
    const auto context = source.projectContext();
    if (VideoDataManager *project = context ? context->currentProject() : nullptr) {
        project->markModified();
        project->resetPlayDuration();
    }
}

} // namespace tracks
