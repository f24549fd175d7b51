#pragma once
// Read accessors of one parameter entry: a QVariantMap with "ID", "Method",
// "Property" (absent when the value is none) and "PropertyType".

#include <QtCore/QVariantMap>

#include <cstdint>

namespace strokara {

class BrushParameter {
public:
    explicit BrushParameter(QVariantMap entry) : m_entry(std::move(entry)) {}

    // The integer value of "ID" as int32.
    int32_t key() const;
    QString method() const;
    // The "Property" object; invalid when the entry has none.
    QVariant paramValue() const;
    // The integer value of "PropertyType" as int32.
    int32_t type() const;

    const QVariantMap &entry() const { return m_entry; }

private:
    QVariantMap m_entry;
};

} // namespace strokara
