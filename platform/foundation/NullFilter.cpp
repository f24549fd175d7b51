/*
 * Copies a nested variant tree without its null entries. filterNullObject rebuilds lists, maps and
 * hashes recursively, asking isNSNULL about each child before descending into it, and hands back
 * other values unchanged.
 */
#include "platform/foundation/NullFilter.h"

#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace platform {

bool NullFilter::isNSNULL(const QVariant &value)
{
    // A typed but empty value, such as a null QString, is still valid and so is kept.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

QVariant NullFilter::filterNullObject(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant &element : value.toList()) {
            // Later elements move up: [1, null, 2] becomes [1, 2]. A list holding only nulls stays
            // as an empty list.
            if (!isNSNULL(element)) out.append(filterNullObject(element));
        }
        return out;
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isNSNULL(it.value())) out.insert(it.key(), filterNullObject(it.value()));
        }
        return out;
    }
    case QMetaType::QVariantHash: {
        QVariantHash out;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            if (!isNSNULL(it.value())) out.insert(it.key(), filterNullObject(it.value()));
        }
        return out;
    }
    default:
        return value;
    }
}

} // namespace platform
