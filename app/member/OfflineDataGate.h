#pragma once
// The offline-data freshness gate: per key, whether the data fetched for it
// is fresh, stale or being fetched, and one request per key at a time.
//
// A check of a key that is not running marks it running and calls the block
// at once, on the calling thread. A check of a running key queues its block
// (first in, first out per key); when the running request finishes, the next
// queued block is called on the main thread, after the finish has returned,
// with the status the finish left (2 or 3) and the key running again for it.
// Nothing waits or polls: a finish on any thread posts the next block.
//
// All state sits under one mutex, so statuses may be read and keys marked
// from any thread; blocks are always called outside it.

#include "app/member/OfflineDataFinish.h"
#include "app/member/OfflineDataRecord.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class OfflineDataGate {
public:
    // Seconds since 1970, with fraction.
    using Clock = std::function<double()>;
    using Block = std::function<void(int status, OfflineDataFinish finish)>;

    // Queued blocks are posted to the main thread with `context` and dropped
    // (their keys finished with NO) when it is gone.
    OfflineDataGate(QObject *context, Clock clock);
    ~OfflineDataGate();
    OfflineDataGate(const OfflineDataGate &) = delete;
    OfflineDataGate &operator=(const OfflineDataGate &) = delete;

    // A copy of the key's record; creates an empty one when there is none.
    OfflineDataRecord offlineDataForKey(const QString &key);
    int offlineDataStatusForKey(const QString &key);
    // False (and no call) for a null key, else true.
    bool checkOfflineDataForKey(const QString &key, double validTimeInterval, Block block);
    // Updated now with that lifetime; the running flag stays as it is.
    void validOfflineDataForKey(const QString &key, double validTimeInterval);
    // Last update 0: the key is expired.
    void invalidOfflineDataForKey(const QString &key);

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};
