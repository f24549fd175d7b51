#pragma once
// Property lists read into and written from QVariant.
//
// Types: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, or qulonglong above the signed range (any integral
// QVariant on write, unsigned values written as the same digits), real <->
// double (float on write too), boolean <-> bool, data <-> QByteArray, date <->
// QDateTime (UTC; read for years 1 to 9999, written for years 1000 to 9999,
// in whole seconds beyond the 32-bit range of seconds from 2001).
// Reading takes XML and binary property lists; writing produces XML. XML
// whose integer, real, data or date texts are not well formed (leading
// zeros, trailing characters, Base64 with bad padding, impossible dates) is
// refused rather than guessed at.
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
    // The same for a file only its owner may read and write (account
    // records): the temporary file is created owner-only before its first
    // byte, and the rename carries that over, also onto an existing file
    // that others could read.
    static bool writeOwnerOnlyFile(const QString &path, const QVariant &value);
};

} // namespace platform
