#pragma once
// The fast path for the project file "quiblet.plist": an XML property-list
// reader and writer over the raw bytes, for files of thousands of sources.
//
// It gives exactly the values of platform::PropertyList (dictionary ->
// QVariantMap, array -> QVariantList, string -> QString, integer -> qint64 or
// qulonglong above the signed range, real -> double, true/false -> bool,
// data -> QByteArray) and writes XML that the platform's reader, Python's
// plistlib and xmllint accept. Number and Base64 texts follow the platform's
// strict rules (platform::PropertyListText). Whatever it does not handle
// itself (binary lists, dates, CDATA, attributes on values, closing tags
// with more than their name, values a property list cannot carry, text with
// control characters) goes to platform::PropertyList, so the two never
// disagree. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

class ProjectFileCodec {
public:
    ProjectFileCodec() = delete;

    // The root object, or an invalid QVariant when the file is missing or
    // not a property list.
    static QVariant readFile(const QString &path);
    // The same for the bytes of a file.
    static QVariant readData(const QByteArray &bytes);
    // Writes the XML form atomically (the old file stays whole on failure).
    // `sizeHint`, the expected size in bytes (the last file's), saves the
    // text from growing step by step.
    static bool writeFile(const QString &path, const QVariant &value, qsizetype sizeHint = 0);

    // The fast reader alone: invalid when the text is not an XML property
    // list it handles (the caller then asks the platform's reader).
    static QVariant parseXml(const QByteArray &xml);
    // The fast writer alone: empty when the value holds something it does
    // not write itself.
    static QByteArray xmlData(const QVariant &value, qsizetype sizeHint = 0);
};
