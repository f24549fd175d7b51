#pragma once
// One entry of the cloud file list: a dictionary of strings with the keys
// "FilePath" (the record path), "MD5" and "FileSize" (decimal bytes). Entries
// read from a list may hold further keys. Also the file sizes the entries and
// the project size count. Any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

class CloudFileEntry {
public:
    CloudFileEntry() = delete;

    static const QString filePathKey;   // "FilePath"
    static const QString md5Key;        // "MD5"
    static const QString fileSizeKey;   // "FileSize"

    // An entry for a file; a null `md5` (unreadable file) leaves "MD5" out.
    static QVariantMap entry(const QString &recordPath, const QString &md5, qint64 size);

    static QString filePath(const QVariantMap &entry);
    static QString md5(const QVariantMap &entry);           // null when absent
    static QString fileSize(const QVariantMap &entry);

    // The size `lstat` gives (a link is not followed); 0 when it fails.
    static qint64 fileSizeAtPath(const QString &path);
    // The sum of fileSizeAtPath over the files.
    static qint64 projectSize(const QStringList &paths);
};
