#pragma once
// The standard folders of the editor on Linux. Each honours its XDG
// variable at every call, so tests can point them at a temporary folder.

#include <QtCore/QString>

namespace platform {

class StandardFolders {
public:
    // The user's Library folder: $XDG_DATA_HOME (default ~/.local/share).
    static QString libraryDirectory();
    // The projects folder "Quiblet" inside the Library folder (not created here).
    static QString projectsDirectory();
    // The user's Caches folder for the editor: $XDG_CACHE_HOME/Quiblet.
    static QString cachesDirectory();
    // The user's Documents folder ($XDG_DOCUMENTS_DIR or ~/Documents).
    static QString documentsDirectory();
    // Where the user defaults live: $XDG_CONFIG_HOME/Quiblet.
    static QString configDirectory();

    // The read-only resources: an override when set, else "resources" beside
    // the executable (build tree), else <prefix>/share/quiblet (installed).
    static QString resourcesDirectory();
    static void setResourcesDirectory(const QString &path);
    // A resource by relative name ("Shaders.bundle/x.fsh"); the name may hold
    // folders, spaces and non-ASCII characters.
    static QString resourcePath(const QString &relativeName);
};

} // namespace platform
