#pragma once
// Moves a finished recording into a folder under its own name: a rename
// where the folder is on the same file system, else a copy to a temporary
// beside the target ("<name>.XXXXXX", which project folders treat as an
// interrupted save), renamed onto the target, and only then the original
// removed. On failure the recording stays where it was and nothing is left
// in the folder. Any thread.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

class RecordingFileMove {
public:
    RecordingFileMove() = delete;

    // The moved file's path in `moved`; a null error on success.
    static platform::Error moveInto(const QString &path, const QString &folder, QString *moved);
};
