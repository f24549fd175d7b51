#pragma once
// Where an export's movie waits until it is complete: a hidden temporary
// file beside the destination (same folder, same file system), reserved
// when the export starts and renamed onto the destination in one step once
// the movie is whole. Until then an earlier file at the destination stays
// as it was; a failed or cancelled export removes the temporary and leaves
// nothing new. Main thread.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

class ExportDestination {
public:
    ExportDestination() = default;
    ~ExportDestination();
    ExportDestination(const ExportDestination &) = delete;
    ExportDestination &operator=(const ExportDestination &) = delete;

    // Reserves a temporary name beside `destination`; an error when its
    // folder cannot be written.
    platform::Error reserve(const QString &destination);
    const QString &destination() const { return m_destination; }
    // The temporary file the movie is written to; empty when none is reserved.
    const QString &temporaryPath() const { return m_temporary; }
    // Renames the temporary onto the destination (replacing a file there).
    platform::Error moveIntoPlace();
    // Removes the temporary, if any.
    void discard();

private:
    QString m_destination;
    QString m_temporary;
};
