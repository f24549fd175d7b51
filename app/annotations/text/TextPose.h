#pragma once
// Where a text annotation lies at a time, the one rule the annotation layer
// and the export draw by: the keyed box r (position - anchor, size "scale",
// keyframe time from `keyFrameStartTime()`), and how the drawing is turned
// and faded by the layer's text-style rule:
//   style 0: the keyed angle about the keyed anchor and the keyed opacity,
//            like a picture;
//   styles 5, 6 (the spins turn themselves): neither;
//   every other style: the stored angle about the bottom left of the box's
//            frame (r widened by the box inset), opacity 1.
// Values are y-up project pixels; angles degrees clockwise as drawn
// (`displayAngle`).

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QTransform>

class OVSource;

namespace annotations {

struct TextPose {
    // The keyed box the text is laid out in.
    QRectF frame;
    // Seconds since the source's keyframes start.
    double t = 0;
    double angle = 0;
    // The pivot in project pixels, then moved by `pivotShift` in drawn
    // pixels (the box inset does not scale with the project).
    QPointF pivot;
    QPointF pivotShift;
    double opacity = 1;
    bool turned = false;

    // The turn on a y-down surface `height` tall whose canvas lies at
    // `canvasUp` (y-up) and shows the project at `factor`.
    QTransform turn(double height, const QPointF &canvasUp = QPointF(), double factor = 1) const;
};

TextPose textPoseAt(const OVSource &source, double projectTime);

} // namespace annotations
