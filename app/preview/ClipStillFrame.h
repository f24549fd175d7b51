#pragma once
// The still frame the clip overlay shows for a selected clip: the clip's
// picture at the playhead with its look, upright. A video frame comes from
// the clip's own player (never from whichever player was built last, which
// in a cross-fade is the other clip's) and goes through the clip's look
// (type 0 without isSupportFilter) and adjustments, then is turned by the
// clip's orientation; a picture clip goes through its look only when it has
// isSupportFilter. Each frame is one pass through a temporary pipeline
// without a view; a video frame whose chain would change nothing (no look,
// no crop, adjustments at their neutral values) skips the pass. Main
// thread.

#include <QtGui/QImage>

#include <memory>

class OVSource;

class ClipStillFrame {
public:
    // Null for a null or zero-size frame.
    static QImage videoFrame(const QImage &frame, const std::shared_ptr<OVSource> &clip, qint32 orientation);
    static QImage pictureFrame(const QImage &image, const std::shared_ptr<OVSource> &clip);
};
