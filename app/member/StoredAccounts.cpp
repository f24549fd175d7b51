/*
 * Reads and writes the accounts file as one whole map and converts single records to and from
 * their text form. Nothing is cached, so changing one entry means reading the root, editing it and
 * writing all of it back. The two halves are separate: callers encode records before write() and
 * decode them after read().
 */
#include "app/member/StoredAccounts.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

const QString StoredAccounts::kCurrentMemberAccountKey = QStringLiteral("kCurrentMemberAccountKey");
const QString StoredAccounts::kMembersKey = QStringLiteral("kMembersKey");
const QString StoredAccounts::kMemberInfoKey = QStringLiteral("kMemberInfoKey");
const QString StoredAccounts::kMemberTokenKey = QStringLiteral("kMemberTokenKey");
const QString StoredAccounts::kMemberCloudInfoKey = QStringLiteral("kMemberCloudInfoKey");

QString StoredAccounts::path()
{
    return platform::StandardFolders::cachesDirectory() + QStringLiteral("/UserInfo.dat");
}

QVariantMap StoredAccounts::read() { return platform::PropertyList::readFile(path()).toMap(); }

bool StoredAccounts::write(const QVariantMap &root)
{
    // Creates the folder when it is missing; an existing one is left as it is.
    QDir().mkpath(platform::StandardFolders::cachesDirectory());
    return platform::PropertyList::writeOwnerOnlyFile(path(), root);
}

QString StoredAccounts::encodeRecord(const QVariantMap &record)
{
    // Without this an empty record would be stored as "e30=", the Base64 of "{}".
    if (record.isEmpty()) return QStringLiteral("");
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact);
    return platform::Base64::encodeBase64WithData(json);
}

QVariantMap StoredAccounts::decodeRecord(const QString &text)
{
    if (text.isEmpty()) return {};
    const std::optional<QByteArray> bytes = platform::Base64::decodeBase64WithString(text);
    if (!bytes) return {};
    const QJsonDocument json = QJsonDocument::fromJson(*bytes);
    // Valid JSON that is not an object, such as a list, also gives an empty record.
    return json.isObject() ? json.object().toVariantMap() : QVariantMap{};
}
