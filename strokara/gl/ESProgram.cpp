/*
 * Builds one GLSL program in the current context and answers location queries on it. The
 * constructor creates the program object, compiles and attaches both stages and sets up a vertex
 * array and buffer; a failed stage only clears m_shadersCompiled, which link() later turns into a
 * refusal. link() must succeed before use() or a location lookup is meaningful. Without current GL
 * functions, methods return early or give a neutral result instead of calling GL.
 */
#include "strokara/gl/ESProgram.h"

#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"

#include <cstdio>
#include <vector>

namespace strokara {
namespace {

const char kFragColor[] = "fragColor";

void logLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// Joins base name and extension with a dot, so "brush" and "fsh" read "brush.fsh".
QString resourceText(const QString &name, const char *type)
{
    return ESShaderTools::readFile(name + QLatin1Char('.') + QLatin1String(type));
}

} // namespace

ESProgram::ESProgram(const QString &vertexShaderString, const QString &fragmentShaderString)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    m_programAddr = gl->glCreateProgram();
    m_shadersCompiled = true;
    // A failure does not stop construction: the second stage is still compiled, so one run logs
    // the errors of both.
    if (!compileShader(&m_vertShaderAddr, GL_VERTEX_SHADER, vertexShaderString)) {
        logLine(QStringLiteral("Failed to compile vertex shader:\n") + vertexShaderLog());
        m_shadersCompiled = false;
    }
    if (!compileShader(&m_fragShaderAddr, GL_FRAGMENT_SHADER, fragmentShaderString)) {
        logLine(QStringLiteral("Failed to compile fragment shader:\n") + fragmentShaderLog());
        m_shadersCompiled = false;
    }
    if (m_vertShaderAddr) gl->glAttachShader(m_programAddr, m_vertShaderAddr);
    if (m_fragShaderAddr) gl->glAttachShader(m_programAddr, m_fragShaderAddr);
    // Generating only reserves names; the first bind creates the objects. Both stay bound when the
    // constructor returns, replacing whatever vertex array and array buffer were bound before.
    gl->glGenVertexArrays(1, &m_vertexArrayObject);
    gl->glBindVertexArray(m_vertexArrayObject);
    gl->glGenBuffers(1, &m_vertexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Output bindings take effect at the next link, so this has to run before link().
    gl->glBindFragDataLocation(m_programAddr, 0, kFragColor);
}

ESProgram::~ESProgram()
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return; // the context is gone, and its objects with it
    // After a successful link() both shader names are 0 and are skipped here; they are non-zero
    // only if linking never happened or failed.
    if (m_vertShaderAddr) gl->glDeleteShader(m_vertShaderAddr);
    if (m_fragShaderAddr) gl->glDeleteShader(m_fragShaderAddr);
    if (m_vertexBuffer) gl->glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArrayObject) gl->glDeleteVertexArrays(1, &m_vertexArrayObject);
    if (m_programAddr) gl->glDeleteProgram(m_programAddr);
}

std::unique_ptr<ESProgram> ESProgram::initWithVertexShaderString(const QString &vertexShaderString,
                                                                 const QString &fragmentShaderFilename)
{
    return std::make_unique<ESProgram>(vertexShaderString, resourceText(fragmentShaderFilename, "fsh"));
}

std::unique_ptr<ESProgram> ESProgram::initWithVertexShaderFilename(const QString &vertexShaderFilename,
                                                                   const QString &fragmentShaderFilename)
{
    return std::make_unique<ESProgram>(resourceText(vertexShaderFilename, "vsh"),
                                       resourceText(fragmentShaderFilename, "fsh"));
}

bool ESProgram::compileShader(GLuint *shader, GLenum type, const QString &source)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // Tests for a null string, not an empty one: empty text that is not null goes on to the
    // compiler. On this path *shader is left untouched.
    if (source.isNull() || !gl) {
        logLine(QStringLiteral("Failed to load vertex shader"));
        return false;
    }
    const QByteArray text = ESShaderTools::replacingBoolType(source).toUtf8();
    const GLchar *pointer = text.constData();
    // The length is in UTF-8 bytes, taken after the boolean type is replaced, so it matches the
    // buffer handed to GL. GL copies the source during glShaderSource, so the local array may die
    // afterwards.
    const GLint length = GLint(text.size());
    *shader = gl->glCreateShader(type);
    gl->glShaderSource(*shader, 1, &pointer, &length);
    gl->glCompileShader(*shader);
    GLint status = 0;
    gl->glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 1) return true;
    const QString log = logForOpenGLObject(*shader, false);
    if (!log.isEmpty()) std::fprintf(stderr, "Shader compile log:\n%s\n", log.toUtf8().constData());
    return false;
}

void ESProgram::addAttribute(const QString &) {}

bool ESProgram::link()
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl || !m_programAddr) return false;
    // GL would link a program without one of its stages: a shader that did
    // not compile fails the link instead.
    if (!m_shadersCompiled) {
        STROKARA_LOG_GL_ERRORS();
        return false;
    }
    gl->glLinkProgram(m_programAddr);
    GLint status = 0;
    gl->glGetProgramiv(m_programAddr, GL_LINK_STATUS, &status);
    STROKARA_LOG_GL_ERRORS();
    // On failure the shader objects are kept, so their logs can still be read.
    if (status == 0) return false;
    // A deleted shader that is still attached is only flagged, and GL frees it along with the
    // program. Zeroing the name keeps the destructor from deleting it again and makes
    // vertexShaderLog() return an empty string from here on.
    if (m_vertShaderAddr) {
        gl->glDeleteShader(m_vertShaderAddr);
        m_vertShaderAddr = 0;
    }
    if (m_fragShaderAddr) {
        gl->glDeleteShader(m_fragShaderAddr);
        m_fragShaderAddr = 0;
    }
    m_initialized = true;
    return true;
}

void ESProgram::use()
{
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glUseProgram(m_programAddr);
}

void ESProgram::validate()
{
    if (QOpenGLFunctions_3_2_Core *gl = currentGL(); gl && m_programAddr) gl->glValidateProgram(m_programAddr);
}

// The first answer for a name is stored for good, including 4294967295 for one not found, so ask
// only after link() has succeeded.
GLuint ESProgram::attributeIndex(const QString &name)
{
    const auto found = m_attributes.constFind(name);
    if (found != m_attributes.constEnd()) return found.value();
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    const GLuint location = gl ? GLuint(gl->glGetAttribLocation(m_programAddr, name.toUtf8().constData()))
                               : GLuint(-1);
    m_attributes.insert(name, location);
    return location;
}

// Caches like attributeIndex(). A missing uniform's -1 is stored as 4294967295; converted back to
// GLint it is -1 again, a location glUniform calls silently ignore.
GLuint ESProgram::uniformIndex(const QString &name)
{
    const auto found = m_uniforms.constFind(name);
    if (found != m_uniforms.constEnd()) return found.value();
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    const GLuint location = gl ? GLuint(gl->glGetUniformLocation(m_programAddr, name.toUtf8().constData()))
                               : GLuint(-1);
    m_uniforms.insert(name, location);
    return location;
}

QString ESProgram::vertexShaderLog() { return logForOpenGLObject(m_vertShaderAddr, false); }

QString ESProgram::fragmentShaderLog() { return logForOpenGLObject(m_fragShaderAddr, false); }

QString ESProgram::programLog() { return logForOpenGLObject(m_programAddr, true); }

QString ESProgram::logForOpenGLObject(GLuint object, bool isProgram)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl || !object) return {};
    GLint length = 0;
    if (isProgram)
        gl->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return {};
    // GL's length counts the terminating null, while written does not: an 11-character log reports
    // 12, gets a 13-byte zeroed buffer and yields 11 characters.
    std::vector<GLchar> buffer(size_t(length) + 1, 0);
    GLsizei written = 0;
    if (isProgram)
        gl->glGetProgramInfoLog(object, length, &written, buffer.data());
    else
        gl->glGetShaderInfoLog(object, length, &written, buffer.data());
    return QString::fromUtf8(buffer.data(), written);
}

} // namespace strokara
