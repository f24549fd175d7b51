#pragma once
// The free space of the disk that holds a folder, as file work checks it
// before (and while) it writes. Tests replace the probe to play a full or
// filling disk. Any thread.

#include <QtCore/QString>

#include <functional>

namespace platform {

class DiskSpace {
public:
    using Probe = std::function<qint64(const QString &folder)>;

    // Bytes available to this user on the disk of `folder`; -1 when unknown.
    static qint64 bytesAvailable(const QString &folder);
    // Replaces the probe; an empty one restores the real one. Set it while
    // no file work runs.
    static void setProbe(Probe probe);
};

} // namespace platform
