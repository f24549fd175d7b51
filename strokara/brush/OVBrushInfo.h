#pragma once
// Read accessors of one brush entry: a QVariantMap with "BrushName",
// "BrushVersion" and "BrushParams", as the brush manager reads from files.

#include "strokara/StrokaraExport.h"
#include "strokara/brush/OVBrush.h"

#include <QtCore/QVariantMap>

#include <cstdint>

namespace strokara {

class STROKARA_EXPORT OVBrushInfo {
public:
    explicit OVBrushInfo(QVariantMap entry) : m_entry(std::move(entry)) {}

    QString brushName() const;
    OVBrush brushParams() const;
    // The integer value of "BrushVersion" as int32; 0 when there is none.
    int32_t brushVersion() const;

    const QVariantMap &entry() const { return m_entry; }

private:
    QVariantMap m_entry;
};

} // namespace strokara
