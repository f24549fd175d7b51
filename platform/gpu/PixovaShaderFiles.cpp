/*
 * Reads shader text from the application's resources anew at each call, keeping no copy, and names
 * the standard shaders.
 */
#include "platform/gpu/PixovaShaderFiles.h"

#include "platform/foundation/StandardFolders.h"

#include <QtCore/QFile>

namespace platform::gpu {

QString PixovaShaderFiles::source(const QString &fileName)
{
    QFile file(platform::StandardFolders::resourcePath(QStringLiteral("shaders/gpu/") + fileName));
    // Nothing is reported here; the null string is the caller's only sign of failure.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString PixovaShaderFiles::vertexShader() { return source(QStringLiteral("PassThrough.vsh")); }

QString PixovaShaderFiles::twoInputVertexShader() { return source(QStringLiteral("TwoInput.vsh")); }

QString PixovaShaderFiles::passthroughFragmentShader() { return source(QStringLiteral("PassThrough.fsh")); }

} // namespace platform::gpu
