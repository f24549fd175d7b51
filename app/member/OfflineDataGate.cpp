/*
 * Gives a key to one request at a time and passes it on when that request finishes. A check either
 * marks the key running and calls its block, or queues the block. The finish handle leads back to
 * Core::finish, which records the result and posts the next waiter with a new handle. Records and
 * queues share one mutex, released before a block runs, since a block may finish at once and lock
 * it again.
 */
#include "app/member/OfflineDataGate.h"

#include "platform/foundation/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

namespace {
struct Waiter {
    OfflineDataGate::Block block;
    double lifetime = 0;
};
} // namespace

// Held by shared pointer so that finish handles can refer to it weakly: they may outlive the gate
// and then do nothing.
struct OfflineDataGate::Core : std::enable_shared_from_this<Core> {
    Core(QObject *owner, Clock time) : context(owner), clock(std::move(time)) {}

    // The caller must hold the mutex. A non-null key without a record gets one here.
    int statusLocked(const QString &key)
    {
        if (key.isNull()) return OfflineDataStatusNoKey;
        const OfflineDataRecord &record = records[key];
        if (!record.updateTimeGap) return OfflineDataStatusNone;
        if (record.isRequest) return OfflineDataStatusRunning;
        // Both parts lose their fraction: an update at 100.9 with lifetime 10.5 expires at 110, so
        // 109.9 is still valid and 110.0 is not.
        const double expiry = std::trunc(record.lastUpdate) + std::trunc(*record.updateTimeGap);
        return clock() < expiry ? OfflineDataStatusValid : OfflineDataStatusExpired;
    }

    OfflineDataFinish finishFor(const QString &key, double lifetime)
    {
        return OfflineDataFinish([weak = weak_from_this(), key, lifetime](bool success) {
            if (const std::shared_ptr<Core> core = weak.lock()) core->finish(key, lifetime, success);
        });
    }

    void finish(const QString &key, double lifetime, bool success)
    {
        std::optional<Waiter> next;
        int status = OfflineDataStatusNone;
        {
            const std::lock_guard lock(mutex);
            OfflineDataRecord &record = records[key];
            record.isRequest = false;
            // A failure keeps the old update time but still takes the new lifetime, so older data
            // is judged by it.
            if (success) record.lastUpdate = clock();
            record.updateTimeGap = lifetime;
            std::deque<Waiter> &queue = waiters[key];
            if (!queue.empty()) {
                next = std::move(queue.front());
                queue.pop_front();
                // Read before the key is marked running again, or the waiter would be told
                // OfflineDataStatusRunning.
                status = statusLocked(key);
                record.isRequest = true;
            }
        }
        if (!next) return;
        // Whether the gate's owner still lives is asked on the main thread; a
        // waiter dropped there finishes its turn with NO.
        platform::dispatchMain(nullptr, [owner = context, block = std::move(next->block), status,
                                         finish = finishFor(key, next->lifetime)] {
            if (owner) block(status, finish);
        });
    }

    QPointer<QObject> context;
    Clock clock;
    std::mutex mutex;
    QHash<QString, OfflineDataRecord> records;
    QHash<QString, std::deque<Waiter>> waiters;
};

OfflineDataGate::OfflineDataGate(QObject *context, Clock clock)
    : m_core(std::make_shared<Core>(context, std::move(clock)))
{
}

OfflineDataGate::~OfflineDataGate() = default;

OfflineDataRecord OfflineDataGate::offlineDataForKey(const QString &key)
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->records[key];
}

int OfflineDataGate::offlineDataStatusForKey(const QString &key)
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->statusLocked(key);
}

bool OfflineDataGate::checkOfflineDataForKey(const QString &key, double validTimeInterval, Block block)
{
    if (key.isNull()) return false;
    int status = OfflineDataStatusNone;
    {
        // Status and mark share one lock, so two threads cannot both find the key free and start a
        // request.
        const std::lock_guard lock(m_core->mutex);
        status = m_core->statusLocked(key);
        if (status == OfflineDataStatusRunning) {
            m_core->waiters[key].push_back(Waiter{std::move(block), validTimeInterval});
            return true;
        }
        OfflineDataRecord &record = m_core->records[key];
        record.isRequest = true;
        record.updateTimeGap = validTimeInterval;
    }
    block(status, m_core->finishFor(key, validTimeInterval));
    return true;
}

void OfflineDataGate::validOfflineDataForKey(const QString &key, double validTimeInterval)
{
    if (key.isNull()) return;
    const std::lock_guard lock(m_core->mutex);
    OfflineDataRecord &record = m_core->records[key];
    record.lastUpdate = m_core->clock();
    record.updateTimeGap = validTimeInterval;
}

void OfflineDataGate::invalidOfflineDataForKey(const QString &key)
{
    if (key.isNull()) return;
    const std::lock_guard lock(m_core->mutex);
    // The lifetime is left alone, so a key that has none still reads as OfflineDataStatusNone, and
    // a running one as running.
    m_core->records[key].lastUpdate = 0;
}
