#pragma once
// Named notifications between the parts of the editor.
//
// Delivery is synchronous, on the calling (main) thread, in the order the
// observers were added. Observers may add or remove observers, themselves
// included, while a notification is being delivered: a removed observer is
// not called any more, an added one only from the next post on.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    QVariant object;       // any model object or dictionary
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // `owner` identifies the observer for removal; it is never dereferenced.
    // An empty name observes every notification. Returns a token.
    uint64_t addObserver(const void *owner, const QString &name, Handler handler);

    void removeObserver(const void *owner);
    void removeObserver(const void *owner, const QString &name);
    void removeObserverToken(uint64_t token);

    void postNotification(const QString &name, const QVariant &object = {},
                          const QVariantMap &userInfo = {});

private:
    struct Observer {
        uint64_t token;
        const void *owner;
        QString name;
        Handler handler;
        bool removed = false;
    };
    void compact();

    std::vector<Observer> m_observers;
    uint64_t m_nextToken = 1;
    int m_delivering = 0;
};

} // namespace platform
