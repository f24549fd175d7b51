/*
 * Answers free-space queries from the installed probe, or from QStorageInfo while none is set.
 */
#include "platform/foundation/DiskSpace.h"

#include <QtCore/QStorageInfo>

namespace platform {

namespace {

// A function-local static, so the probe exists before its first use, whatever the initialisation
// order.
DiskSpace::Probe &installedProbe()
{
    static DiskSpace::Probe probe;
    return probe;
}

} // namespace

qint64 DiskSpace::bytesAvailable(const QString &folder)
{
    if (const Probe &probe = installedProbe()) return probe(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

void DiskSpace::setProbe(Probe probe)
{
    installedProbe() = std::move(probe);
}

} // namespace platform
