#pragma once
// The still frame the clip overlay shows for a selected clip: the clip's
// picture at the playhead with its look, upright. A video frame comes from
// the clip's own player (never from whichever player was built last, which
// in a cross-fade is the other clip's) and goes through the clip's look
// (type 0 without isSupportFilter) and adjustments, then is turned by the
// clip's orientation; a picture clip goes through its look only when it has
// isSupportFilter. Each frame is one pass through a temporary pipeline
// without a view; a video frame whose chain would change nothing (no look,
// no crop, adjustments at their neutral values) skips the pass. The
// preview asks through the ...Async forms, which never wait for the
// processing queue: the answer comes on the main thread from its event
// loop; `videoFrame` waits, for tests. Main thread.

#include <QtGui/QImage>

#include <functional>
#include <memory>

class OVSource;

class ClipStillFrame {
public:
    using Answer = std::function<void(QImage)>;

    // A video frame's still frame, waiting for the pass; null for a null
    // or zero-size frame.
    static QImage videoFrame(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation);
    // The same, returning at once: `answer` gets the still frame on the
    // main thread from its event loop (also when no pass is needed).
    static void videoFrameAsync(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation,
                                Answer answer);
    // A picture clip's still frame, answered the same way.
    static void pictureFrameAsync(const QImage &image, const std::shared_ptr<OVSource> &clip, Answer answer);
};
