#pragma once
// The two member records the maker's applications keep in the keychain (the
// secret store): the local member item ("com.orvomobile.local" /
// the bundle identifier) and the shared sign-in list ("com.orvomobile" /
// "com.orvomobile.memberinfo"), each JSON enciphered with RC4 under the
// "memberKeychainKey" setting. Every change is one read-modify-write step of
// the secret store, so changes never overwrite each other. Results come on
// the main thread, later. Main thread.

#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>

class KeychainStore {
public:
    KeychainStore() = delete;

    using Done = std::function<void(bool ok)>;
    using ListDone = std::function<void(const QVariantList &records)>;

    // The secret-store keys of the two records.
    static QString localMemberKey(const QString &bundleIdentifier);
    static QString sharingMemberKey();

    // The local member item (updateShareMemberInfo runs with it first).
    static void setLocalMemberInfo(const QVariantMap &info, Done done = {});
    static void localMemberInfo(std::function<void(const QVariantMap &info)> done);

    // The shared list as stored; a stored value that is no JSON array is
    // replaced by an empty array.
    static void sharingMemberInfo(ListDone done);
    // Newest "UpdateTime" (whole seconds) first.
    static void allSharingMemberInfo(ListDone done);
    // Appends unless a record of the same "Account" is there (then: ok, no change).
    static void addShareMemberInfo(const QVariantMap &record, Done done = {});
    // Removes the first record of the same "Account" and appends this one.
    static void updateShareMemberInfo(const QVariantMap &record, Done done = {});
    // Removes the first record of the same "Account".
    static void removeShareMemberInfo(const QVariantMap &record, Done done = {});

    // RC4 of JSON bytes under the key setting (the same call deciphers).
    static QByteArray cipher(const QByteArray &bytes);
};
