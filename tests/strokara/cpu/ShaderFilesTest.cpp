// Every shader file of the canvas is GLSL 1.50 core that glslang (the
// reference front end) accepts, after the "_Bool" spelling is replaced as
// the programs replace it before compiling.

#include "strokara/gl/ESShaderTools.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using quiblet::test::runTool;
using strokara::ESShaderTools;

QString shaderFolder() { return QStringLiteral(QUIBLET_SOURCE_DIR "/resources/Shaders.bundle"); }

TEST(ShaderFiles, EveryFilePassesGlslangAsGlsl150)
{
    const QStringList files = QDir(shaderFolder()).entryList({QStringLiteral("*.vsh"), QStringLiteral("*.fsh")},
                                                            QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(files.contains(QStringLiteral("BaseLine_Mac.vsh")));
    EXPECT_TRUE(files.contains(QStringLiteral("BaseLine_Mac.fsh")));
    for (const QString &name : files) {
        const QString text = ESShaderTools::readFileWithPath(shaderFolder() + QLatin1Char('/') + name);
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

TEST(ShaderFiles, TheValidatorRejectsABrokenShader)
{
    // Guards the check above against a validator that accepts anything.
    const auto result = runTool(QStringLiteral("glslangValidator"), {QStringLiteral("--stdin"), QStringLiteral("-S"), QStringLiteral("frag")},
                                "#version 150 core\nout vec4 fragColor;\nvoid main() { fragColor = missing; }\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, -1) << "glslangValidator (glslang-tools) is not installed";
}

} // namespace
