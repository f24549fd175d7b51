#pragma once
// The launch-time list of the last day (seconds since 1970).

#include <QtCore/QVariantList>

class LaunchTimes {
public:
    LaunchTimes() = delete;

    // Walking from the last entry to the first, the first entry more than
    // one day older than `now` is replaced in place by `now` and every other
    // such entry removed; when none was replaced, `now` is appended unless
    // the list holds it already.
    static QVariantList afterLaunch(const QVariantList &times, qint64 now);
};
