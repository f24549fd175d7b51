#pragma once
// The rows of a keyframe panel: which animated properties a source shows,
// from the bottom row up, and how a row's title maps to the keyframe name
// of its list in the parameter record.

#include <QtCore/QList>
#include <QtCore/QString>

class OVSource;

namespace timeline {

inline constexpr int kKeyFrameRowHeight = 20;

struct KeyFrameRow {
    QString title;        // "Opacity", "Anchor Points", ...
    QString keyFrameName; // "Opacity", "Anchor", ...
};

// Audio: "Audio Levels". A track clip (a video, or a picture on a track):
// "Opacity", "Scale", "Position", "Anchor Points". Any other source adds
// "Rotation" between "Scale" and "Position".
QList<KeyFrameRow> keyFrameRowsForSource(const OVSource &source);

// The keyframe name of a row title, or an empty string.
QString keyFrameNameWithTitle(const QString &title);
// The row title of a keyframe name, or an empty string.
QString rowTitleWithKeyFrameName(const QString &name);

} // namespace timeline
