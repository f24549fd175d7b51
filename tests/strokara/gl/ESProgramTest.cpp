// Programs: compile, bind "fragColor", link, cached locations, "_Bool", logs.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/gl/ESProgram.h"
#include "strokara/gl/ESShaderTools.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>

namespace {

using strokara::ESProgram;
using strokara::ESShaderTools;
using strokara::test::CanvasGLFixture;

// a_extra is multiplied by 0.0, so the shader refers to it without moving any vertex. That gives
// AddAttributeBindsNoLocation a second attribute to compare.
const QString kVertex = QStringLiteral("#version 150 core\n"
                                       "in vec2 a_position;\nin vec2 a_extra;\n"
                                       "void main() { gl_Position = vec4(a_position + a_extra * 0.0, 0.0, 1.0); }\n");
// _Bool is no GLSL type, so this source compiles only if ESProgram deals with the spelling before
// the driver sees it. Both uniforms feed fragColor: a uniform without effect on the output could
// be optimised away, and the lookup of u_flag would then return -1.
const QString kFragmentWithBool = QStringLiteral("#version 150 core\n"
                                                 "uniform _Bool u_flag;\nuniform vec4 u_color;\n"
                                                 "out vec4 fragColor;\n"
                                                 "void main() { _Bool on = u_flag; fragColor = on ? u_color : vec4(0.0); }\n");

class ESProgramTest : public CanvasGLFixture {
protected:
    // The context must exist before a test constructs an ESProgram, because the constructor
    // already creates GL objects. No test here draws, so 8 by 8 is enough.
    void SetUp() override { createContext(QSizeF(8, 8)); }
};

TEST_F(ESProgramTest, LinksWithFragColorOnOutputZeroAndDropsItsShaders)
{
    // Construction and linking are separate steps. The constructor leaves shader, vertex array and
    // buffer names behind, but initialized() stays false until link() succeeds.
    ESProgram program(ESShaderTools::readFile(QStringLiteral("Shaders.bundle/BaseLine_Mac.vsh")),
                      ESShaderTools::readFile(QStringLiteral("Shaders.bundle/BaseLine_Mac.fsh")));
    EXPECT_FALSE(program.initialized());
    EXPECT_NE(program.vertShaderAddr(), 0u);
    EXPECT_NE(program.vertexArrayObject(), 0u);
    EXPECT_NE(program.vertexBuffer(), 0u);
    ASSERT_TRUE(program.link());
    EXPECT_TRUE(program.initialized());
    // A successful link resets both shader names to 0. After a failed one they stay, as
    // CompileFailuresAreLoggedAndTheProgramDoesNotLink checks.
    EXPECT_EQ(program.vertShaderAddr(), 0u);
    EXPECT_EQ(program.fragShaderAddr(), 0u);
    // glGetFragDataLocation returns -1 for a name that is no active output, so 0 proves both that
    // fragColor exists and that it feeds the first colour buffer.
    EXPECT_EQ(gl->glGetFragDataLocation(program.programAddr(), "fragColor"), 0);
    EXPECT_NE(program.uniformIndex(QStringLiteral("u_viewSize")), GLuint(-1));
    program.use();
    GLint current = 0;
    gl->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program.programAddr());
    // Leaves no program current before this one goes out of scope; GL puts off deleting a program
    // that is still in use.
    gl->glUseProgram(0);
}

TEST_F(ESProgramTest, BoolSpelledTheCWayCompiles)
{
    ESProgram program(kVertex, kFragmentWithBool);
    ASSERT_TRUE(program.link()) << program.programLog().toStdString();
    EXPECT_NE(program.uniformIndex(QStringLiteral("u_flag")), GLuint(-1));
}

// Linking alone caches nothing. The first lookup stores its result even when the name is unknown,
// and repeating it returns the same value without adding an entry, so the size stays 1.
TEST_F(ESProgramTest, MissingNamesAreCachedAsMinusOneAfterOneQuery)
{
    ESProgram program(kVertex, kFragmentWithBool);
    ASSERT_TRUE(program.link());
    EXPECT_TRUE(program.uniforms().isEmpty());
    // GL reports an unknown name as -1; held in a 32-bit unsigned value that is 4294967295.
    EXPECT_EQ(program.uniformIndex(QStringLiteral("u_absent")), 4294967295u);
    ASSERT_EQ(program.uniforms().size(), 1);
    EXPECT_EQ(program.uniforms().value(QStringLiteral("u_absent")), 4294967295u);
    EXPECT_EQ(program.uniformIndex(QStringLiteral("u_absent")), 4294967295u);
    EXPECT_EQ(program.uniforms().size(), 1);
    EXPECT_EQ(program.attributeIndex(QStringLiteral("a_absent")), 4294967295u);
    EXPECT_EQ(program.attributes().value(QStringLiteral("a_absent")), 4294967295u);
}

// Names are declared in the reverse of their order in the shader. If addAttribute bound locations
// by call order, a_extra would get 0 and a_position 1, which the comparison with an undeclared
// twin is meant to expose.
TEST_F(ESProgramTest, AddAttributeBindsNoLocation)
{
    ESProgram plain(kVertex, kFragmentWithBool);
    ASSERT_TRUE(plain.link());
    ESProgram declared(kVertex, kFragmentWithBool);
    declared.addAttribute(QStringLiteral("a_extra"));
    declared.addAttribute(QStringLiteral("a_position"));
    ASSERT_TRUE(declared.link());
    for (const char *name : {"a_position", "a_extra"}) {
        EXPECT_EQ(declared.attributeIndex(QLatin1String(name)), plain.attributeIndex(QLatin1String(name)))
            << name;
    }
}

TEST_F(ESProgramTest, CompileFailuresAreLoggedAndTheProgramDoesNotLink)
{
    // The capture spans constructor and link, so a message from either step counts. Google Test
    // allows one stderr capture at a time, so this one must be read out before the next begins.
    testing::internal::CaptureStderr();
    ESProgram broken(kVertex, QStringLiteral("#version 150 core\nout vec4 fragColor;\n"
                                             "void main() { fragColor = undefinedName; }\n"));
    const bool linked = broken.link();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(linked);
    EXPECT_FALSE(broken.initialized());
    EXPECT_NE(log.find("Shader compile log:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to compile fragment shader:\n"), std::string::npos) << log;
    EXPECT_NE(broken.fragShaderAddr(), 0u) << "a failed link keeps the shaders";

    testing::internal::CaptureStderr();
    // A null source stands for a shader that could not be read. The fragment source is the good
    // one, so only the vertex side can make the link fail.
    ESProgram missing(QString(), kFragmentWithBool);
    EXPECT_FALSE(missing.link());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load vertex shader"), std::string::npos);
}

TEST_F(ESProgramTest, ProgramsFromResourceNames)
{
    // Resource names are given without an extension; each shader stage adds its own. The String
    // variant takes vertex source text but still a resource name for the fragment shader.
    auto both = ESProgram::initWithVertexShaderFilename(QStringLiteral("Shaders.bundle/BaseLine_Mac"),
                                                        QStringLiteral("Shaders.bundle/BaseLine_Mac"));
    EXPECT_TRUE(both->link());
    auto fragmentOnly = ESProgram::initWithVertexShaderString(
        ESShaderTools::readFile(QStringLiteral("Shaders.bundle/BaseLine_Mac.vsh")),
        QStringLiteral("Shaders.bundle/BaseLine_Mac"));
    EXPECT_TRUE(fragmentOnly->link());
    testing::internal::CaptureStderr();
    // Even with nothing to load the factory returns an object, and the failure shows up in link().
    // The captured messages are discarded to keep the test output quiet.
    auto absent = ESProgram::initWithVertexShaderFilename(QStringLiteral("Shaders.bundle/None"),
                                                          QStringLiteral("Shaders.bundle/None"));
    EXPECT_FALSE(absent->link());
    testing::internal::GetCapturedStderr();
}

TEST_F(ESProgramTest, EveryShaderFileCompilesOnThisDriver)
{
    const QDir folder(quiblet::test::sourcePath(QStringLiteral("resources/Shaders.bundle")));
    const QStringList files = folder.entryList({QStringLiteral("*.vsh"), QStringLiteral("*.fsh")}, QDir::Files);
    // An empty listing would let the loop pass without compiling a single shader.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        const GLenum type = name.endsWith(QStringLiteral(".vsh")) ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
        // The holder only gives access to compileShader; its own two shaders play no part in the
        // result.
        ESProgram holder(kVertex, kFragmentWithBool);
        GLuint shader = 0;
        // EXPECT rather than ASSERT, so one failing file does not hide the ones after it.
        EXPECT_TRUE(holder.compileShader(&shader, type, ESShaderTools::readFileWithPath(folder.filePath(name))))
            << name.toStdString();
        // compileShader hands the shader name to the caller, who has to delete it. glDeleteShader
        // ignores 0, so a name that was never set does no harm.
        gl->glDeleteShader(shader);
    }
}

} // namespace
