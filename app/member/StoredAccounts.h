#pragma once
// The stored accounts file "UserInfo.dat" in the Caches folder: an XML
// property list {"kCurrentMemberAccountKey": account, "kMembersKey":
// {account: entry}}, where an entry holds "kMemberInfoKey",
// "kMemberTokenKey" and "kMemberCloudInfoKey", each a record as compact
// JSON in one line of Base64 ("" for none). Tokens never go into the file:
// their entry is always written "" (they live in the secret store, see
// MemberTokenStore); a token found there (files of older versions) is still
// read. The file is written atomically, readable by its owner only. Main
// thread.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class StoredAccounts {
public:
    StoredAccounts() = delete;

    static const QString kCurrentMemberAccountKey;
    static const QString kMembersKey;
    static const QString kMemberInfoKey;
    static const QString kMemberTokenKey;
    static const QString kMemberCloudInfoKey;

    static QString path();
    // The root dictionary; empty when the file is missing or unreadable.
    static QVariantMap read();
    static bool write(const QVariantMap &root);

    // One line of Base64 of the compact JSON; "" for an empty record.
    static QString encodeRecord(const QVariantMap &record);
    // Empty for "", bad Base64 (white space is skipped) or bad JSON.
    static QVariantMap decodeRecord(const QString &text);
};
