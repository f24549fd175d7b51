#pragma once
// The blade mark record of "ShowBladeMark": layer bars and clip views post
// it while the blade tool hovers over them; the ruler shows the mark at the
// cut time rounded to tenths. {"isShow": bool, "offset": the snapped cut x
// in timeline points}.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace timeline {

inline const QString kShowBladeMark = QStringLiteral("ShowBladeMark");

struct BladeMarkRecord {
    bool isShow = false;
    double offset = 0;

    QVariantMap toMap() const { return {{QStringLiteral("isShow"), isShow}, {QStringLiteral("offset"), offset}}; }
    static BladeMarkRecord fromVariant(const QVariant &value)
    {
        const QVariantMap map = value.toMap();
        return {map.value(QStringLiteral("isShow")).toBool(), map.value(QStringLiteral("offset")).toDouble()};
    }
};

} // namespace timeline
