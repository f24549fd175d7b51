/*
 * Derives a text's box, turn and fade from its source at one time; `turn` then converts that pose
 * into a transform for a surface of given height and scale.
 */
#include "app/annotations/text/TextPose.h"

#include "app/annotations/text/BoxTurn.h"
#include "app/annotations/text/TextStyle.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"

#include <cmath>

namespace annotations {

TextPose textPoseAt(const OVSource &source, double projectTime)
{
    TextPose pose;
    pose.t = projectTime - source.keyFrameStartTime();
    pose.frame = KeyValuesModel::fetchBeforeRotatePointWithSource(&source, pose.t);
    const qint32 style = textStyleOf(source);
    // Left with `turned` false, so `turn` gives the identity and the spin is not turned twice.
    if (style == 5 || style == 6)
        return pose;
    pose.turned = true;
    if (style == 0) {
        pose.angle = displayAngle(KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Rotation, pose.t));
        // In y-up values `topLeft` is the lower left corner, as it holds the smallest y.
        pose.pivot = pose.frame.topLeft()
            + KeyValuesModel::fetchKeyValuePoint(&source, KeyValuesModel::AnchorPoint, pose.t);
        pose.opacity = KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Opacity, pose.t);
        return pose;
    }
    pose.angle = displayAngle(source.roteAngle());
    pose.pivot = pose.frame.topLeft();
    pose.pivotShift = QPointF(-kBoxInset, -kBoxInset);
    return pose;
}

QTransform TextPose::turn(double height, const QPointF &canvasUp, double factor) const
{
    QTransform transform;
    // A value that is not finite leaves the text unturned rather than spoiling the matrix.
    if (!turned || !std::isfinite(angle) || !std::isfinite(pivot.x()) || !std::isfinite(pivot.y()))
        return transform;
    const QPointF up = pivot * factor + canvasUp + pivotShift;
    // On a surface 1080 tall a pivot 100 above the bottom lies at y = 980.
    const QPointF p(up.x(), height - up.y());
    transform.translate(p.x(), p.y());
    transform.rotate(angle);
    transform.translate(-p.x(), -p.y());
    return transform;
}

} // namespace annotations
