#pragma once
// The user defaults every request reads: the trusted certificate file and
// the time-outs. Read on the main thread when a request starts; the values
// then travel with the request to its worker.

#include <QtCore/QString>

namespace platform::net {

struct NetworkSettings {
    // "networkCAFile": a PEM file of the authorities to trust instead of the
    // system's (empty: the system's).
    QString caFile;
    // "networkQueryRequestTimeout": seconds for requests whose parameters
    // travel in the URL (20 by default).
    int queryRequestTimeoutMs = 20000;
    // "networkRequestTimeout": seconds for requests with a body (60 by
    // default).
    int requestTimeoutMs = 60000;

    // The current values; main thread only.
    static NetworkSettings current();

    // A user default holding seconds, in milliseconds; anything unusable
    // (absent, not a number, not positive) gives `fallbackMs`, so no
    // request is ever unbounded. Main thread only.
    static int millisecondsForKey(const QString &key, int fallbackMs);
};

} // namespace platform::net
