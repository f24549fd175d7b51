/*
 * Keeps observers in a vector in order of rising token and calls the matching ones in turn.
 * Removal only marks an entry; compact() erases the marked ones when no post is running, so the
 * index of a running post stays right while its handlers add, remove or post again.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>

namespace platform {

NotificationCenter &NotificationCenter::defaultCenter()
{
    platform::assertMainThread("NotificationCenter::defaultCenter");
    static NotificationCenter center;
    return center;
}

uint64_t NotificationCenter::addObserver(const void *owner, const QString &name, Handler handler)
{
    const uint64_t token = m_nextToken++;
    m_observers.push_back({token, owner, name, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(const void *owner)
{
    for (Observer &o : m_observers)
        if (o.owner == owner) o.removed = true;
    compact();
}

void NotificationCenter::removeObserver(const void *owner, const QString &name)
{
    for (Observer &o : m_observers)
        if (o.owner == owner && o.name == name) o.removed = true;
    compact();
}

void NotificationCenter::removeObserverToken(uint64_t token)
{
    for (Observer &o : m_observers)
        if (o.token == token) o.removed = true;
    compact();
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object,
                                          const QVariantMap &userInfo)
{
    const Notification note{name, object, userInfo};
    // Only observers present when the post starts are called; the vector may
    // grow during delivery, so walk by token rather than by reference.
    const uint64_t lastToken = m_nextToken - 1;
    // A count, not a flag, because a handler may post too: the inner post takes it from 2 back to
    // 1, and compact() leaves the vector alone until the outer one reaches 0.
    ++m_delivering;
    for (size_t i = 0; i < m_observers.size(); ++i) {
        // New entries go to the end with higher tokens, so the first newer one ends the walk: if
        // the last token was 3, an observer added by a handler gets 4 and stops it.
        if (m_observers[i].token > lastToken) break;
        if (m_observers[i].removed) continue;
        if (!m_observers[i].name.isEmpty() && m_observers[i].name != name) continue;
        Handler handler = m_observers[i].handler; // the entry may move while it runs
        handler(note);
    }
    --m_delivering;
    compact();
}

void NotificationCenter::compact()
{
    if (m_delivering) return;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const Observer &o) { return o.removed; }),
                      m_observers.end());
}

} // namespace platform
