#pragma once
// Writes what a box gesture gives into its source: the base frame or the
// rotation, the open project marked as needing to be saved, and the keyframe
// change record posted as the object of "KeyFrameChangeNotification"
// ({"type": "Position" | "Scale" | "Rotation", "value": ...}). No undo step.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

class OVSource;
class VideoDataManager;

namespace annotations {

class BoxWriter {
public:
    BoxWriter(OVSource &source, VideoDataManager *project);

    // The position a drag starts from at `time` (counted from the source's
    // keyframe start): the keyed position when the source has position keys,
    // else its base-frame origin.
    QPointF positionAt(double time) const;

    // Origin in project pixels, floored (so is the kept size).
    void writePosition(const QPointF &origin);
    // Size in project pixels; the base frame takes it only without scale keys.
    void writeSize(const QSizeF &size);
    void writeRotation(double angle);

private:
    void post(const char *type, const QVariant &value);

    OVSource &m_source;
    VideoDataManager *m_project;
};

} // namespace annotations
