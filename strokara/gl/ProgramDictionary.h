#pragma once
// Values stored under render-type numbers in a plain map: the key of type n
// is the text "Type:" followed by n in decimal.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>

namespace strokara {

class ProgramDictionary {
public:
    // Returned by typeFromKey for a text without "Type:" (the largest signed 64-bit value).
    static constexpr quint64 kNotFound = quint64(INT64_MAX);

    static QString keyFromType(quint64 type);
    // Every "Type:" removed and the rest read as an integer (leading digits;
    // 0 when there are none); kNotFound when the text holds no "Type:".
    static quint64 typeFromKey(const QString &key);

    static void setValue(QVariantMap &dictionary, const QVariant &value, quint64 type);
    static QVariant valueForType(const QVariantMap &dictionary, quint64 type);
};

} // namespace strokara
