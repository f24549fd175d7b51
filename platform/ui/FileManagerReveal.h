#pragma once
// Shows a file selected in the user's file manager: the session bus's
// org.freedesktop.FileManager1.ShowItems with the file's URI; without that
// service, the file's folder opened with the desktop's handler. Main thread.

#include <QtCore/QString>

namespace platform {

enum class RevealRoute { FileManager, OpenedFolder, Nothing };

// Nothing for an empty path.
RevealRoute revealInFileManager(const QString &path);

} // namespace platform
