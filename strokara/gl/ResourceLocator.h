#pragma once
// Finds the canvas's read-only resources by name: "Shaders.bundle/Line_Mac.vsh",
// "Texture.bundle/柔角 30 1.png". Names hold folders, spaces and non-ASCII
// characters; they are resolved below one root folder and never leave it.

#include <QtCore/QString>

namespace strokara {

class ResourceLocator {
public:
    // The root: the override when set, else the application's resources folder
    // (platform::StandardFolders::resourcesDirectory()).
    static QString rootDirectory();
    // Points the locator at another folder (tests); an empty path restores the default.
    static void setRootDirectory(const QString &path);

    // The absolute path of a resource name; empty when the name is empty,
    // absolute, or would lead outside the root. The file need not exist.
    static QString pathForResource(const QString &name);
};

} // namespace strokara
