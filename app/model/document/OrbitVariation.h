#pragma once
// The track variation notice: "OrbitVariation", posted on the default
// notification centre with the record {"type": "add" | "delete" |
// "visible" | "invisible", "index": the track index} as its object (for
// "delete" the index the track had). The track area and the undo steps
// that add or remove tracks post it; the preview follows it. Main thread.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>

namespace OrbitVariation {

inline const QString kName = QStringLiteral("OrbitVariation");
inline const QString kTypeKey = QStringLiteral("type");
inline const QString kIndexKey = QStringLiteral("index");
inline const QString kAdd = QStringLiteral("add");
inline const QString kDelete = QStringLiteral("delete");
inline const QString kVisible = QStringLiteral("visible");
inline const QString kInvisible = QStringLiteral("invisible");

QVariantMap record(const QString &type, int64_t index);
void post(const QString &type, int64_t index);

} // namespace OrbitVariation
