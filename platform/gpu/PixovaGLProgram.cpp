/*
 * Compiles two shader sources, links them into a GL program and looks up locations in it. The
 * constructor creates the program and attaches each shader that compiles; link() then fixes the
 * attribute numbers and sets m_initialized, without which the lookups answer -1. A failed compile
 * or link shows as a false link() and as text in m_log. The GL functions come from whichever
 * context is current at the call, so the program's own has to be current.
 */
#include "platform/gpu/PixovaGLProgram.h"

#include <QtGui/QOpenGLContext>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

namespace platform::gpu {
namespace {

QOpenGLFunctions_3_2_Core *gl()
{
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_2_Core>(QOpenGLContext::currentContext());
}

constexpr const char *kAttributes[] = {"position", "inputTextureCoordinate", "inputTextureCoordinate2"};

} // namespace

PixovaGLProgram::PixovaGLProgram(quint64 contextIdentifier, const QString &vertexShader, const QString &fragmentShader)
    : m_contextIdentifier(contextIdentifier)
{
    // Comes before the two compile calls, which attach their shaders to m_program.
    m_program = gl()->glCreateProgram();
    m_vertexShader = compile(GL_VERTEX_SHADER, vertexShader);
    m_fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentShader);
}

GLuint PixovaGLProgram::compile(unsigned type, const QString &source)
{
    QOpenGLFunctions_3_2_Core *f = gl();
    const QByteArray text = source.toUtf8();
    if (text.isEmpty()) {
        m_log += QStringLiteral("empty shader source\n");
        return 0;
    }
    const GLuint shader = f->glCreateShader(type);
    const char *data = text.constData();
    const GLint length = GLint(text.size());
    f->glShaderSource(shader, 1, &data, &length);
    f->glCompileShader(shader);
    GLint status = GL_FALSE;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        GLint logLength = 0;
        f->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        // At least one byte, so that a reported length of 0 still leaves a terminated, empty
        // string to read.
        QByteArray log(qMax(logLength, 1), '\0');
        f->glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        m_log += QString::fromUtf8(log.constData());
        f->glDeleteShader(shader);
        return 0;
    }
    f->glAttachShader(m_program, shader);
    return shader;
}

bool PixovaGLProgram::link()
{
    if (!m_program || !m_vertexShader || !m_fragmentShader) return false;
    QOpenGLFunctions_3_2_Core *f = gl();
    // Bindings take effect at the next link, so they precede glLinkProgram. The array position is
    // the attribute number that drawQuad feeds: 0 for positions, 1 and 2 for coordinates.
    for (GLuint index = 0; index < GLuint(std::size(kAttributes)); ++index)
        f->glBindAttribLocation(m_program, index, kAttributes[index]);
    f->glLinkProgram(m_program);
    GLint status = GL_FALSE;
    f->glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint logLength = 0;
        f->glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &logLength);
        QByteArray log(qMax(logLength, 1), '\0');
        f->glGetProgramInfoLog(m_program, GLsizei(log.size()), nullptr, log.data());
        m_log += QString::fromUtf8(log.constData());
        return false;
    }
    // GL keeps an attached shader until its program goes, so these calls merely mark both for
    // deletion. With the names at 0, a further link() returns false.
    f->glDeleteShader(m_vertexShader);
    f->glDeleteShader(m_fragmentShader);
    m_vertexShader = 0;
    m_fragmentShader = 0;
    m_initialized = true;
    return true;
}

void PixovaGLProgram::use()
{
    gl()->glUseProgram(m_program);
}

GLint PixovaGLProgram::attributeIndex(const char *name) const
{
    if (!m_initialized) return -1;
    return gl()->glGetAttribLocation(m_program, name);
}

GLint PixovaGLProgram::uniformIndex(const QByteArray &name)
{
    if (!m_initialized) return -1;
    const auto found = m_uniforms.constFind(name);
    if (found != m_uniforms.constEnd()) return found.value();
    const GLint location = gl()->glGetUniformLocation(m_program, name.constData());
    // A -1 is stored too, so a name the shader lacks costs one GL query.
    m_uniforms.insert(name, location);
    return location;
}

void PixovaGLProgram::deleteInCurrentContext()
{
    if (!m_program) return;
    QOpenGLFunctions_3_2_Core *f = gl();
    if (m_vertexShader) f->glDeleteShader(m_vertexShader);
    if (m_fragmentShader) f->glDeleteShader(m_fragmentShader);
    f->glDeleteProgram(m_program);
    // Zeroed names turn a second call into a no-op.
    m_program = m_vertexShader = m_fragmentShader = 0;
    m_initialized = false;
    m_uniforms.clear();
}

} // namespace platform::gpu
