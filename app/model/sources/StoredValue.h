#pragma once
// Tolerant readers of values from project and parameter files, as lenient
// as the platform's: a number, a boolean or a numeric string (leading
// digits only) all read; anything else reads 0 / false / empty. Non-integer
// numbers are narrowed to 32-bit floats where the files say so. Any thread.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <span>

class StoredValue {
public:
    StoredValue() = delete;

    // The value as a 32-bit float (0 when not a number); NaN reads 0.
    static float floatValue(const QVariant &value);
    // floatValue widened to double.
    static double narrowedDouble(const QVariant &value);
    // The full double value (0 when not a number).
    static double doubleValue(const QVariant &value);
    // The integer value; numbers are truncated toward zero.
    static qint64 integerValue(const QVariant &value);
    // True for a non-zero number, true, or a string starting with Y, y, T,
    // t or a non-zero digit.
    static bool boolValue(const QVariant &value);
    // A string value; empty for anything else.
    static QString stringValue(const QVariant &value);
    // True for a name that stays inside its folder: not empty, not "." or
    // "..", without "/", "\\" or NUL.
    static bool isPlainFileName(const QString &name);
    // True when the value is a number (integer or real, not a bool).
    static bool isNumber(const QVariant &value);
    // The values of `keys` in `record` (null where a key is absent), as
    // pointers into the record. Keys given in the record's own order (as
    // QString sorts) are all found in one walk over the record; any other
    // order gives the same answer, more slowly. `values` has one place
    // per key.
    static void valuesForKeys(const QVariantMap &record, std::span<const QString *const> keys,
                              std::span<const QVariant *> values);
};
