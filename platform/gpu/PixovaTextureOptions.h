#pragma once
// The seven OpenGL settings of a framebuffer's texture, in this order:
// minification and magnification filter, wrap s and t, internal format,
// format and type. The defaults give linear filtering, clamped edges and
// 8-bit RGBA storage.

#include <QtGui/qopengl.h>

#include <tuple>

namespace platform::gpu {

struct PixovaTextureOptions {
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_CLAMP_TO_EDGE;
    GLenum wrapT = GL_CLAMP_TO_EDGE;
    GLenum internalFormat = GL_RGBA;
    GLenum format = GL_BGRA;
    GLenum type = GL_UNSIGNED_BYTE;

    auto tie() const { return std::tie(minFilter, magFilter, wrapS, wrapT, internalFormat, format, type); }
    bool operator==(const PixovaTextureOptions &other) const { return tie() == other.tie(); }
    bool operator<(const PixovaTextureOptions &other) const { return tie() < other.tie(); }
};

} // namespace platform::gpu
