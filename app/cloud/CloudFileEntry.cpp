/*
 * Builds and reads the string dictionaries that describe cloud files and measures files on disk,
 * with the writer and the readers sharing one set of key constants.
 */
#include "app/cloud/CloudFileEntry.h"

#include <QtCore/QFile>

#include <sys/stat.h>

const QString CloudFileEntry::filePathKey = QStringLiteral("FilePath");
const QString CloudFileEntry::md5Key = QStringLiteral("MD5");
const QString CloudFileEntry::fileSizeKey = QStringLiteral("FileSize");

QVariantMap CloudFileEntry::entry(const QString &recordPath, const QString &md5, qint64 size)
{
    // The unsigned cast relies on a size of zero or more: -1 would be written as
    // 18446744073709551615.
    QVariantMap result{{filePathKey, recordPath},
                       {fileSizeKey, QString::number(static_cast<qulonglong>(size))}};
    if (!md5.isNull()) result.insert(md5Key, md5);
    return result;
}

QString CloudFileEntry::filePath(const QVariantMap &entry)
{
    return entry.value(filePathKey).toString();
}

QString CloudFileEntry::md5(const QVariantMap &entry)
{
    return entry.value(md5Key).toString();
}

QString CloudFileEntry::fileSize(const QVariantMap &entry)
{
    return entry.value(fileSizeKey).toString();
}

qint64 CloudFileEntry::fileSizeAtPath(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return static_cast<qint64>(info.st_size);
}

qint64 CloudFileEntry::projectSize(const QStringList &paths)
{
    qint64 total = 0;
    // A path whose size cannot be had adds 0 and the sum goes on; a directory adds its own entry's
    // size, not its contents.
    for (const QString &path : paths) total += fileSizeAtPath(path);
    return total;
}
