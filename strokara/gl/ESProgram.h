#pragma once
// One GLSL program of a canvas's OpenGL context: a vertex and a fragment
// shader compiled from text, linked, with attribute and uniform locations
// looked up once per name and cached. Colour output 0 is bound to
// "fragColor" before linking. Texts may spell the boolean type "_Bool".
//
// Main thread only; the owning canvas's context must be current for every
// call, construction and destruction included.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

#include <memory>

namespace strokara {

class ESProgram {
public:
    // Creates the program, compiles and attaches both shaders (a failed
    // shader is logged and the object still made), creates a vertex array and
    // an array buffer and binds "fragColor" to output 0. Does not link.
    ESProgram(const QString &vertexShaderString, const QString &fragmentShaderString);
    ~ESProgram();
    ESProgram(const ESProgram &) = delete;
    ESProgram &operator=(const ESProgram &) = delete;

    // The same from the resources "<name>.vsh" / "<name>.fsh" of the resource folder.
    static std::unique_ptr<ESProgram> initWithVertexShaderString(const QString &vertexShaderString,
                                                                 const QString &fragmentShaderFilename);
    static std::unique_ptr<ESProgram> initWithVertexShaderFilename(const QString &vertexShaderFilename,
                                                                   const QString &fragmentShaderFilename);

    // Compiles one shader into *shader; false when the text is missing or does not compile.
    bool compileShader(GLuint *shader, GLenum type, const QString &source);

    // Attribute locations are not bound before linking: this does nothing.
    void addAttribute(const QString &name);
    // Links; on success deletes the shader objects and marks the program initialized.
    bool link();
    // Makes the program current (its vertex array is not bound here).
    void use();
    void validate();

    // Locations as GL reports them (4294967295 for a name the program lacks),
    // queried once per name.
    GLuint attributeIndex(const QString &name);
    GLuint uniformIndex(const QString &name);
    const QHash<QString, GLuint> &uniforms() const { return m_uniforms; }
    const QHash<QString, GLuint> &attributes() const { return m_attributes; }

    QString vertexShaderLog();
    QString fragmentShaderLog();
    QString programLog();

    bool initialized() const { return m_initialized; }
    GLuint programAddr() const { return m_programAddr; }
    GLuint vertShaderAddr() const { return m_vertShaderAddr; }
    GLuint fragShaderAddr() const { return m_fragShaderAddr; }
    GLuint vertexArrayObject() const { return m_vertexArrayObject; }
    GLuint vertexBuffer() const { return m_vertexBuffer; }

private:
    QString logForOpenGLObject(GLuint object, bool isProgram);

    QHash<QString, GLuint> m_attributes;
    GLuint m_vertexArrayObject = 0;
    GLuint m_vertexBuffer = 0;
    QHash<QString, GLuint> m_uniforms;
    GLuint m_programAddr = 0;
    GLuint m_vertShaderAddr = 0;
    GLuint m_fragShaderAddr = 0;
    bool m_shadersCompiled = false;
    bool m_initialized = false;
};

} // namespace strokara
