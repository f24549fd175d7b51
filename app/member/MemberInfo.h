#pragma once
// The member profile record ("account", "email", "name", "uuid", the
// booleans and the service's date texts) read through named accessors.
// Any thread.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class MemberInfo {
public:
    MemberInfo() = delete;

    static QString account(const QVariantMap &record);
    static QString email(const QVariantMap &record);
    static QString nickName(const QVariantMap &record);
    static QString memberUUID(const QVariantMap &record);
    // Missing booleans read false.
    static bool bounced(const QVariantMap &record);
    static bool complainted(const QVariantMap &record);
    static bool confirmed(const QVariantMap &record);
    static bool isDeveloper(const QVariantMap &record);
    static QDateTime createdDate(const QVariantMap &record);
    static QDateTime currentDate(const QVariantMap &record);
    static QDateTime releaseDate(const QVariantMap &record);
    static QString frezeTimeString(const QVariantMap &record);

    // The key a member is stored under: "account", else "email".
    static QString storageAccount(const QVariantMap &record);
    // Same account: equal non-empty "account" texts.
    static bool isEqualToMemberInfo(const QVariantMap &record, const QVariantMap &other);

    // "yyyy-MM-dd'T'HH:mm:ss.SSSZ" ("2024-03-01T10:20:30.123+0800"), read
    // in the C locale; a text shorter than the pattern (26 characters) or
    // one that does not match gives an invalid date.
    static QDateTime dateFromServiceText(const QString &text);
};
