// Every shader file of the program (the canvas's and the GPU filter
// package's) is GLSL 1.50 core that glslang (the reference front end)
// accepts, after the "_Bool" spelling is replaced as the canvas's programs
// replace it before compiling.

#include "strokara/gl/ESShaderTools.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using quiblet::test::runTool;
using strokara::ESShaderTools;

// The shader folders below resources/ and a file each must hold.
struct ShaderFolder {
    const char *folder;
    QStringList required;
};

const ShaderFolder kShaderFolders[] = {
    {"Shaders.bundle", {QStringLiteral("BaseLine_Mac.vsh"), QStringLiteral("BaseLine_Mac.fsh")}},
    {"shaders/gpu", {QStringLiteral("PassThrough.vsh"), QStringLiteral("PassThrough.fsh")}},
    {"shaders/looks", {QStringLiteral("Shader1.fsh"), QStringLiteral("Shader100.fsh")}},
};

TEST(ShaderFiles, EveryFilePassesGlslangAsGlsl150)
{
    for (const ShaderFolder &row : kShaderFolders) {
        SCOPED_TRACE(row.folder);
        const QString shaderFolder = quiblet::test::sourcePath(QStringLiteral("resources/")) + QLatin1String(row.folder);
        const QStringList files = QDir(shaderFolder).entryList({QStringLiteral("*.vsh"), QStringLiteral("*.fsh")},
                                                               QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        for (const QString &name : row.required) EXPECT_TRUE(files.contains(name)) << name.toStdString();
        for (const QString &name : files) {
            const QString text = ESShaderTools::readFileWithPath(shaderFolder + QLatin1Char('/') + name);
            ASSERT_FALSE(text.isNull()) << name.toStdString();
            EXPECT_TRUE(text.startsWith(QStringLiteral("#version 150 core\n"))) << name.toStdString();
            if (name.endsWith(QStringLiteral(".fsh"))) {
                EXPECT_TRUE(text.contains(QStringLiteral("out vec4 fragColor;"))) << name.toStdString();
            }
            const QString stage = name.endsWith(QStringLiteral(".vsh")) ? QStringLiteral("vert") : QStringLiteral("frag");
            const auto result = runTool(QStringLiteral("glslangValidator"), {QStringLiteral("--stdin"), QStringLiteral("-S"), stage},
                                        ESShaderTools::replacingBoolType(text).toUtf8());
            EXPECT_TRUE(result.ok()) << name.toStdString() << "\n" << result.out.toStdString() << result.err.toStdString();
        }
    }
}

TEST(ShaderFiles, TheValidatorRejectsABrokenShader)
{
    // Guards the check above against a validator that accepts anything.
    const auto result = runTool(QStringLiteral("glslangValidator"), {QStringLiteral("--stdin"), QStringLiteral("-S"), QStringLiteral("frag")},
                                "#version 150 core\nout vec4 fragColor;\nvoid main() { fragColor = missing; }\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, -1) << "glslangValidator (glslang-tools) is not installed";
}

} // namespace
