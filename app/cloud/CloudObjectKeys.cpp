/*
 * Builds storage keys by joining checked parts with slashes, so that no part can add a level of
 * its own or climb with "..". The project file and file list builders both end in fileKey, which
 * tests all three parts before joining them. A failed test shows up only as a null string, which
 * the caller has to look for.
 */
#include "app/cloud/CloudObjectKeys.h"

#include "app/member/MemberSettings.h"

const QString CloudObjectKeys::cloudFileListName = QStringLiteral("CloudSyncData.xml");

bool CloudObjectKeys::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) return false;
    }
    return true;
}

bool CloudObjectKeys::isMD5Text(const QString &text)
{
    if (text.size() != 32) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) return false;
    }
    return true;
}

bool CloudObjectKeys::isSafeKey(const QString &key)
{
    // The split keeps empty parts, so "a//b", "/a" and "a/" each fail, and so does an empty key,
    // which is one empty part.
    const QStringList parts = key.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!isPlainName(part)) return false;
    }
    return true;
}

QString CloudObjectKeys::fileKey(const QString &userFolderName, const QString &projectId, const QString &name)
{
    if (!isPlainName(userFolderName) || !isPlainName(projectId) || !isPlainName(name)) return {};
    return userFolderName + QLatin1Char('/') + projectId + QLatin1Char('/') + name;
}

QString CloudObjectKeys::projectFileKey(const QString &userFolderName, const QString &projectId, const QString &md5,
                                        const QString &recordPath)
{
    // The record path is tested on its own because an empty one would pass inside fileKey as
    // "<md5>_".
    if (!isMD5Text(md5) || !isPlainName(recordPath)) return {};
    return fileKey(userFolderName, projectId, md5 + QLatin1Char('_') + recordPath);
}

QString CloudObjectKeys::cloudFileListKey(const QString &userFolderName, const QString &projectId)
{
    return fileKey(userFolderName, projectId, cloudFileListName);
}

QString CloudObjectKeys::bucketName() { return MemberSettings::current().bucketName; }
