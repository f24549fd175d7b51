#pragma once
// Points boxed as values, to keep them in lists (QVariantList).

#include "strokara/StrokaraExport.h"

#include <QtCore/QPointF>
#include <QtCore/QVariant>

namespace strokara {

class STROKARA_EXPORT PointValue {
public:
    static QVariant valueWithCGPoint(QPointF point) { return QVariant::fromValue(point); }
    // The boxed point; (0, 0) for a value that holds no point.
    static QPointF CGPointValue(const QVariant &value)
    {
        return value.canConvert<QPointF>() ? value.toPointF() : QPointF();
    }
};

} // namespace strokara
