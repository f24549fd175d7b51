/*
 * Holds a shared reference to a program and its own copies of two shader texts; a null program is
 * accepted and skipped at destruction.
 */
#include "strokara/render/ESProgromObject.h"

namespace strokara {

ESProgromObject::ESProgromObject(std::shared_ptr<ESProgram> program, const QString &vertexShaderString,
                                 const QString &fragmentShaderString)
    : m_program(std::move(program)), m_vertexShaderString(vertexShaderString),
      m_fragmentShaderString(fragmentShaderString)
{
}

ESProgromObject::~ESProgromObject()
{
    if (m_program) m_program->validate();
}

} // namespace strokara
