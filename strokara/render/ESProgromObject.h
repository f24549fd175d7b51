#pragma once
// One entry of a renderer's program cache: a linked program and the two
// shader texts it was made from (the cache key), plus a blend type and a key
// that the cache itself neither sets nor reads. The entry validates its
// program before letting go of it.

#include "strokara/gl/ESProgram.h"

#include <QtCore/QString>

#include <memory>

namespace strokara {

class ESProgromObject {
public:
    ESProgromObject(std::shared_ptr<ESProgram> program, const QString &vertexShaderString,
                    const QString &fragmentShaderString);
    ~ESProgromObject();
    ESProgromObject(const ESProgromObject &) = delete;
    ESProgromObject &operator=(const ESProgromObject &) = delete;

    const std::shared_ptr<ESProgram> &program() const { return m_program; }
    const QString &vertexShaderString() const { return m_vertexShaderString; }
    const QString &fragmentShaderString() const { return m_fragmentShaderString; }
    int blendType() const { return m_blendType; }
    void setBlendType(int blendType) { m_blendType = blendType; }
    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }

private:
    std::shared_ptr<ESProgram> m_program;
    QString m_vertexShaderString;
    QString m_fragmentShaderString;
    int m_blendType = 0;
    QString m_key;
};

} // namespace strokara
