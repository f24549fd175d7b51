#pragma once
// One key's freshness record in the offline-data gate, and the statuses a
// key can be in.

#include <optional>

struct OfflineDataRecord {
    // A request for the key runs ("kOfflineDataIsRequestKey").
    bool isRequest = false;
    // The last successful update, seconds since 1970; 0 when never updated or
    // invalidated ("kOfflineDataLastUpdateKey").
    double lastUpdate = 0;
    // The lifetime in seconds; none until the key is checked or marked
    // ("kOfflineDataUpdateTimeGapKey").
    std::optional<double> updateTimeGap;
};

enum OfflineDataStatus : int {
    OfflineDataStatusNone = 0,     // no record, or no lifetime yet
    OfflineDataStatusRunning = 1,  // a request for the key runs
    OfflineDataStatusValid = 2,    // now < whole(last update) + whole(lifetime)
    OfflineDataStatusExpired = 3,  // otherwise (a lifetime of 0 always)
    OfflineDataStatusNoKey = 4,    // the key is nothing
};
