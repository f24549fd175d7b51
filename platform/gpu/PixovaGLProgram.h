#pragma once
// A compiled and linked pair of GLSL 1.50 shader sources in one context.
// The attributes are bound by name before linking: "position" 0,
// "inputTextureCoordinate" 1, "inputTextureCoordinate2" 2, so every program
// takes the package's quad (PixovaOpenGLContext::drawQuad).
//
// Made, linked and used on the processing queue with its context current.
// The processing context's program cache owns the GL program and deletes it
// when the context is released; the object itself makes no GL call when it
// is destroyed.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/qopengl.h>

namespace platform::gpu {

class PixovaGLProgram {
public:
    // Compiles both sources in the current context.
    PixovaGLProgram(quint64 contextIdentifier, const QString &vertexShader, const QString &fragmentShader);
    PixovaGLProgram(const PixovaGLProgram &) = delete;
    PixovaGLProgram &operator=(const PixovaGLProgram &) = delete;

    // Binds the attributes and links; true when the program is usable.
    bool link();
    bool isInitialized() const { return m_initialized; }
    // glUseProgram.
    void use();

    // Locations by name (cached); -1 when the program has none of that name.
    GLint attributeIndex(const char *name) const;
    GLint uniformIndex(const QByteArray &name);

    GLuint program() const { return m_program; }
    quint64 contextIdentifier() const { return m_contextIdentifier; }
    // The compile and link logs, for diagnostics.
    const QString &log() const { return m_log; }

    // Deletes the GL program in the current context (the program's own).
    void deleteInCurrentContext();

private:
    GLuint compile(unsigned type, const QString &source);

    quint64 m_contextIdentifier;
    GLuint m_program = 0;
    GLuint m_vertexShader = 0;
    GLuint m_fragmentShader = 0;
    bool m_initialized = false;
    QString m_log;
    QHash<QByteArray, GLint> m_uniforms;
};

} // namespace platform::gpu
