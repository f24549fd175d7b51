/*
 * Works out where a source's item box lies at a given time: placeAt reads the key values, and the
 * other methods derive canvas fractions or a flipped frame from the stored result. content is
 * relative to the canvas, while frame adds the canvas origin and the margin.
 */
#include "app/render/ItemBox.h"

#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/YUpCoordinates.h"

#include <algorithm>

ItemBox ItemBox::placeAt(const OVSource &source, double currentTime, const QRectF &canvas, float scale)
{
    // Key values are looked up by the time since the source's key frame start, narrowed to float.
    const double t = double(float(currentTime - source.keyFrameStartTime()));
    const double s = double(scale);
    const QRectF r = KeyValuesModel::fetchBeforeRotatePointWithSource(&source, t);

    ItemBox box;
    box.content = QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
    box.frame = QRectF(box.content.x() + canvas.x() - kMargin, box.content.y() + canvas.y() - kMargin,
                       box.content.width() + 2 * kMargin, box.content.height() + 2 * kMargin);
    box.anchorPoint = KeyValuesModel::fetchKeyValuePoint(&source, KeyValuesModel::AnchorPoint, t) * s;
    box.angle = KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Rotation, t);
    box.turns = !source.isTrackClip();
    box.opacity = KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Opacity, t);
    return box;
}

QPointF ItemBox::centerAspect(const QSizeF &canvasSize) const
{
    if (canvasSize.isEmpty()) return {};
    // On a 200 by 100 canvas, content at (50, 25) gives (0.25, -0.25); an empty canvas returns
    // early to avoid dividing by zero.
    return QPointF(content.x() / canvasSize.width(), -content.y() / canvasSize.height());
}

double ItemBox::scaleAspect(const QSizeF &canvasSize) const
{
    if (canvasSize.isEmpty()) return 0;
    // The larger share wins: 50 by 50 on a 200 by 100 canvas gives max(0.25, 0.5) = 0.5.
    return std::max(content.width() / canvasSize.width(), content.height() / canvasSize.height());
}

QRectF ItemBox::widgetFrame(double parentHeight) const
{
    return flipped(frame, parentHeight);
}

QRectF ItemBox::flipped(const QRectF &rect, double parentHeight) { return platform::flippedRect(rect, parentHeight); }
