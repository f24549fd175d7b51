#pragma once
// The null filter for parsed JSON: drops nulls from lists and entries with
// null values from dictionaries, recursively. Any thread.

#include <QtCore/QVariant>

namespace platform {

class NullFilter {
public:
    NullFilter() = delete;

    // True for the JSON null (a null QVariant of type std::nullptr_t or an
    // invalid QVariant).
    static bool isNSNULL(const QVariant &value);
    static QVariant filterNullObject(const QVariant &value);
};

} // namespace platform
