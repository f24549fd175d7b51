#pragma once
// Property lists read into and written from QVariant.
//
// Types: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64 (any integral QVariant on write), real <-> double (float on
// write too), boolean <-> bool, data <-> QByteArray, date <-> QDateTime (UTC).
// Reading takes XML and binary property lists; writing produces XML.
// "None" is an invalid QVariant. Callable from any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace platform {

class PropertyList {
public:
    // The root object of the file, or an invalid QVariant when the file is
    // missing, truncated or not a property list.
    static QVariant readFile(const QString &path);
    static QVariant readData(const QByteArray &bytes);

    // XML text of the value; empty when the value holds a type a property
    // list cannot carry (an invalid QVariant, a pointer, ...).
    static QByteArray xmlData(const QVariant &value);

    // Writes the XML form atomically: the old file stays whole when any
    // step fails. Returns false on failure.
    static bool writeFile(const QString &path, const QVariant &value);
};

} // namespace platform
