#pragma once
// The package's GLSL 1.50 shader files, read by name from the application's
// resources ("shaders/gpu/PassThrough.fsh").

#include <QtCore/QString>

namespace platform::gpu {

class PixovaShaderFiles {
public:
    // The text of the shader file of that name; a null string when it cannot be read.
    static QString source(const QString &fileName);
    // The standard vertex shader: "position" and "inputTextureCoordinate"
    // in, "textureCoordinate" out.
    static QString vertexShader();
    // The vertex shader of two-input filters: also hands on "inputTextureCoordinate2".
    static QString twoInputVertexShader();
    static QString passthroughFragmentShader();
};

} // namespace platform::gpu
