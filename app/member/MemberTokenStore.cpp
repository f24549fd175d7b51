/*
 * Keeps each account's token as compact JSON in the shared secret store. Reading, writing and
 * removing all build their key through keyFor, so a change to its form would leave tokens already
 * stored out of reach.
 */
#include "app/member/MemberTokenStore.h"

#include "platform/foundation/SecretStore.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

QString MemberTokenStore::keyFor(const QString &bundleIdentifier, const QString &account)
{
    // Bundle "a.b" and account "c" give "a.b.token.c".
    return bundleIdentifier + QStringLiteral(".token.") + account;
}

void MemberTokenStore::read(const QString &bundleIdentifier, const QString &account,
                            std::function<void(const QVariantMap &token)> done)
{
    platform::SecretStore::shared().read(keyFor(bundleIdentifier, account),
                                         [done = std::move(done)](const platform::SecretReply &reply) {
                                             // The callback gets an empty map when the read
                                             // failed, brought no data or held no JSON object, so
                                             // the caller cannot tell these cases apart.
                                             QVariantMap token;
                                             if (reply.ok() && reply.data) {
                                                 const QJsonDocument json = QJsonDocument::fromJson(*reply.data);
                                                 if (json.isObject()) token = json.object().toVariantMap();
                                             }
                                             done(token);
                                         });
}

void MemberTokenStore::write(const QString &bundleIdentifier, const QString &account, const QVariantMap &token)
{
    // Nothing about the outcome is handed back to the caller.
    platform::SecretStore::shared().write(
        keyFor(bundleIdentifier, account),
        QJsonDocument(QJsonObject::fromVariantMap(token)).toJson(QJsonDocument::Compact));
}

void MemberTokenStore::remove(const QString &bundleIdentifier, const QString &account)
{
    platform::SecretStore::shared().remove(keyFor(bundleIdentifier, account));
}
