/*
 * Stores member records as enciphered JSON in the secret store: one object for this application
 * and one array shared between applications. Each access to the array goes through changeList,
 * which deciphers the current value, lets a callback edit the list and enciphers the result again
 * within one modify step. A callback that returns no list leaves the stored array as it is. Saving
 * the local object also puts the same record into the shared array. The outcome reaches the caller
 * later, through the callback it passed.
 */
#include "app/member/KeychainStore.h"

#include "app/member/MemberSettings.h"

#include "platform/foundation/RC4.h"
#include "platform/foundation/SecretStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kAccount = QStringLiteral("Account");

// A missing value, bytes that do not parse and JSON that is no array all give an empty list, so
// the change callbacks need not tell these cases apart.
QVariantList listFrom(const std::optional<QByteArray> &stored)
{
    if (!stored) return {};
    const QJsonDocument json = QJsonDocument::fromJson(KeychainStore::cipher(*stored));
    return json.isArray() ? json.array().toVariantList() : QVariantList{};
}

QByteArray stored(const QVariantList &list)
{
    return KeychainStore::cipher(QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

// Finds the first match only. An empty account matches nothing, so records without one are never
// taken for duplicates of each other: adding or updating such a record appends it, and removing it
// changes nothing.
qsizetype indexOfAccount(const QVariantList &list, const QString &account)
{
    if (account.isEmpty()) return -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].toMap().value(kAccount).toString() == account) return i;
    return -1;
}

void sortNewestFirst(QVariantList &list)
{
    // Times are cut to whole seconds, so 100.9 and 100.2 count as equal and, the sort being
    // stable, keep their present order. A record without a time counts as 0.
    std::stable_sort(list.begin(), list.end(), [](const QVariant &a, const QVariant &b) {
        return std::trunc(a.toMap().value(QStringLiteral("UpdateTime")).toDouble()) >
               std::trunc(b.toMap().value(QStringLiteral("UpdateTime")).toDouble());
    });
}

// The edit runs inside the store's modify step, so it works on the value that is being replaced
// and not on an earlier read. Both callbacks are moved into the step because it can end after this
// function has returned.
void changeList(std::function<std::optional<QVariantList>(QVariantList)> change, KeychainStore::Done done)
{
    platform::SecretStore::shared().modify(
        KeychainStore::sharingMemberKey(),
        [change = std::move(change)](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
            const std::optional<QVariantList> next = change(listFrom(current));
            if (!next) return std::nullopt;
            return stored(*next);
        },
        [done = std::move(done)](const platform::SecretReply &reply) {
            if (done) done(reply.ok());
        });
}

} // namespace

// RC4 combines the bytes with a key stream, so a second pass under the same key restores them.
// Stored values can be read back only while the key setting stays the same.
QByteArray KeychainStore::cipher(const QByteArray &bytes)
{
    return platform::RC4::rc4WithKey(bytes, MemberSettings::current().keychainKey);
}

QString KeychainStore::localMemberKey(const QString &bundleIdentifier)
{
    return QStringLiteral("com.orvomobile.local/") + bundleIdentifier;
}

QString KeychainStore::sharingMemberKey() { return QStringLiteral("com.orvomobile/com.orvomobile.memberinfo"); }

void KeychainStore::setLocalMemberInfo(const QVariantMap &info, Done done)
{
    // This update gets no callback, so the result passed to done tells of the local item alone.
    updateShareMemberInfo(info);
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(info)).toJson(QJsonDocument::Compact);
    platform::SecretStore::shared().write(localMemberKey(MemberSettings::current().bundleIdentifier), cipher(json),
                                          [done = std::move(done)](const platform::SecretReply &reply) {
                                              if (done) done(reply.ok());
                                          });
}

void KeychainStore::localMemberInfo(std::function<void(const QVariantMap &info)> done)
{
    platform::SecretStore::shared().read(localMemberKey(MemberSettings::current().bundleIdentifier),
                                         [done = std::move(done)](const platform::SecretReply &reply) {
                                             // A failed read, an absent item and JSON that is no
                                             // object all end as an empty map. done is called
                                             // without a test, so it must not be empty.
                                             QVariantMap info;
                                             if (reply.ok() && reply.data) {
                                                 const QJsonDocument json = QJsonDocument::fromJson(cipher(*reply.data));
                                                 if (json.isObject()) info = json.object().toVariantMap();
                                             }
                                             done(info);
                                         });
}

void KeychainStore::sharingMemberInfo(ListDone done)
{
    // The read-modify-write step also repairs a value that is no array.
    auto list = std::make_shared<QVariantList>();
    // Returning the list unchanged still writes it back, and that write is what replaces a
    // malformed value. The shared pointer carries the list from the edit to the final callback,
    // which ignores the ok flag and hands on whatever the edit saw.
    changeList(
        [list](QVariantList current) -> std::optional<QVariantList> {
            *list = current;
            return current;
        },
        [list, done = std::move(done)](bool) { done(*list); });
}

void KeychainStore::allSharingMemberInfo(ListDone done)
{
    // Only the caller's copy is sorted; the stored order stays as it was.
    sharingMemberInfo([done = std::move(done)](const QVariantList &records) {
        QVariantList sorted = records;
        sortNewestFirst(sorted);
        done(sorted);
    });
}

void KeychainStore::addShareMemberInfo(const QVariantMap &record, Done done)
{
    changeList(
        [record](QVariantList list) -> std::optional<QVariantList> {
            if (indexOfAccount(list, record.value(kAccount).toString()) >= 0) return std::nullopt;
            list.append(record);
            return list;
        },
        std::move(done));
}

void KeychainStore::updateShareMemberInfo(const QVariantMap &record, Done done)
{
    changeList(
        [record](QVariantList list) -> std::optional<QVariantList> {
            // Sorting first makes the match the newest record of that account. With A at 5, B at 9
            // and A at 7, the order becomes B9, A7, A5; updating A removes A7 and appends the new
            // record, leaving B9, A5 and the new A. The new record goes last whatever its own
            // time.
            sortNewestFirst(list);
            const qsizetype index = indexOfAccount(list, record.value(kAccount).toString());
            if (index >= 0) list.removeAt(index);
            list.append(record);
            return list;
        },
        std::move(done));
}

void KeychainStore::removeShareMemberInfo(const QVariantMap &record, Done done)
{
    changeList(
        [record](QVariantList list) -> std::optional<QVariantList> {
            // The search follows the stored order, without the sort that the update does first.
            const qsizetype index = indexOfAccount(list, record.value(kAccount).toString());
            if (index < 0) return std::nullopt;
            list.removeAt(index);
            return list;
        },
        std::move(done));
}
