#pragma once
// Reads shader texts: by resource name ("Shaders.bundle/Line_Mac.vsh") or by path.

#include <QtCore/QString>

namespace strokara {

class ESShaderTools {
public:
    // The resource's text; a null string when it cannot be read.
    static QString readFile(const QString &resourceName);
    // The file's contents as UTF-8 text; a null string when it cannot be read.
    static QString readFileWithPath(const QString &path);
    // The text with every "_Bool" spelled "bool", as GLSL wants it.
    static QString replacingBoolType(const QString &source);
};

} // namespace strokara
