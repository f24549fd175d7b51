#pragma once
// A member's token record in the secret store, under
// "<bundle identifier>.token.<account>", as compact JSON. Without a secret
// service the writes fail quietly and the token lasts for this run only.
// Main thread.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

class MemberTokenStore {
public:
    MemberTokenStore() = delete;

    static QString keyFor(const QString &bundleIdentifier, const QString &account);
    // `done` gets the record (empty when absent or unreadable) on the main
    // thread, later; it is bounded by the secret store's own time-out.
    static void read(const QString &bundleIdentifier, const QString &account,
                     std::function<void(const QVariantMap &token)> done);
    static void write(const QString &bundleIdentifier, const QString &account, const QVariantMap &token);
    static void remove(const QString &bundleIdentifier, const QString &account);
};
