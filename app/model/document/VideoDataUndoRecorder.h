#pragma once
// What the project document asks of the undo manager: it records the
// inverse of an insertion and of a cut itself. Each document has its own
// recorder (VideoDataManager::setUndoRecorder), which the undo manager
// gives to the open project; without one nothing is recorded. Main thread
// only.

#include <memory>

class OVSource;

class VideoDataUndoRecorder {
public:
    virtual ~VideoDataUndoRecorder() = default;
    // A source was inserted into the document.
    virtual void backupAddSource(const std::shared_ptr<OVSource> &source) = 0;
    // The source was cut at `time` seconds from its start.
    virtual void backupBladeSource(const std::shared_ptr<OVSource> &source, double time) = 0;
};
