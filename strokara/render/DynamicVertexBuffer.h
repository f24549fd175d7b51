#pragma once
// The vertex buffer a renderer fills anew for every draw. The data are
// written in place (glBufferSubData); the storage is specified again only
// when they do not fit, then with at least twice the room, so a renderer
// that keeps drawing batches of similar size makes the driver allocate
// nothing per draw.
//
// Main thread only, with the owning canvas's context current. The buffer
// object is made by the first upload and deleted by the destructor when the
// context that made it is current (otherwise it goes with that context).

#include <QtOpenGL/QOpenGLFunctions_3_2_Core>

class QOpenGLContext;

namespace strokara {

class DynamicVertexBuffer {
public:
    DynamicVertexBuffer() = default;
    ~DynamicVertexBuffer();
    DynamicVertexBuffer(const DynamicVertexBuffer &) = delete;
    DynamicVertexBuffer &operator=(const DynamicVertexBuffer &) = delete;

    // Binds the buffer to GL_ARRAY_BUFFER and puts `bytes` of `data` at its
    // start. The attribute pointers are the caller's to set after it.
    void upload(QOpenGLFunctions_3_2_Core *gl, const void *data, GLsizeiptr bytes);

    GLuint buffer() const { return m_buffer; }
    // The bytes the storage holds (0 before the first upload).
    GLsizeiptr capacity() const { return m_capacity; }

private:
    QOpenGLContext *m_context = nullptr;
    GLuint m_buffer = 0;
    GLsizeiptr m_capacity = 0;
};

} // namespace strokara
