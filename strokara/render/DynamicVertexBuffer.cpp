/*
 * Refills one lazily created vertex buffer from its start, enlarging its storage on demand.
 */
#include "strokara/render/DynamicVertexBuffer.h"

#include "strokara/gl/GLFunctions.h"

#include <QtGui/QOpenGLContext>

#include <algorithm>

namespace strokara {

DynamicVertexBuffer::~DynamicVertexBuffer()
{
    // Buffer names are per context, so deleting under another could hit an unrelated buffer.
    if (!m_buffer || QOpenGLContext::currentContext() != m_context) return;
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glDeleteBuffers(1, &m_buffer);
}

void DynamicVertexBuffer::upload(QOpenGLFunctions_3_2_Core *gl, const void *data, GLsizeiptr bytes)
{
    if (!m_buffer) {
        gl->glGenBuffers(1, &m_buffer);
        m_context = QOpenGLContext::currentContext();
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    if (bytes > m_capacity) {
        // With capacity 1000, 1200 bytes give 2000 and 5000 give 5000. Old contents are lost.
        m_capacity = std::max(bytes, 2 * m_capacity);
        gl->glBufferData(GL_ARRAY_BUFFER, m_capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) gl->glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

} // namespace strokara
