/*
 * Draws each dab as a quad that samples either the line layer or a whole picture, together with a
 * copy of the background, using the program chosen for the blend type. The constructor selects the
 * normal program and setBlendType switches through the base class's cache. Before a draw the
 * caller hands in the layer textures and refreshes the background copy; drawPoints then binds each
 * texture on its own unit and tells the samplers the unit numbers. Canvas rows run downwards and
 * GL rows upwards, so the background copy, the layer coordinates and the scissor box are all
 * flipped with the buffer height.
 */
#include "strokara/render/ESImageRender.h"

#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace strokara {
namespace {

const char kVertexShader[] = "Shaders.bundle/ImageRender_Mac.vsh";
const char kNormalShader[] = "Shaders.bundle/ImageRender_Mac(normal).fsh";
const char kReplaceShader[] = "Shaders.bundle/ImageRender_Mac(replace).fsh";
const char kBehindShader[] = "Shaders.bundle/ImageRender_Mac(behand).fsh";
const char kEraseShader[] = "Shaders.bundle/ImageRender_Mac(erase).fsh";
const char kTarnishShader[] = "Shaders.bundle/ImageRender_Mac(tarnish).fsh";
const char kBrightnessShader[] = "Shaders.bundle/ImageRender_Mac(brightness).fsh";
const char kMultiplyShader[] = "Shaders.bundle/ImageRender_Mac(multiply).fsh";
const char kResetShader[] = "Shaders.bundle/ImageRender_Mac(reset).fsh";

// Reads the resource again on every call; nothing is kept here.
QString shaderText(const char *name) { return ESBaseRender::stringWithFileName(QLatin1String(name)); }

// Sampler uniforms take the plain index, not the enum: GL_TEXTURE3 becomes 3.
GLint unitNumber(GLenum unit) { return GLint(unit) - GLint(GL_TEXTURE0); }

// The half extents of a w x h rectangle (given as half extents) turned by angle.
QSizeF turnedHalfExtents(double halfWidth, double halfHeight, double angle)
{
    // Returns the values untouched, so an unturned quad picks up no rounding from the
    // trigonometry.
    if (angle == 0.0) return QSizeF(halfWidth, halfHeight);
    // d is the half diagonal and a its angle. The corners lie at +a and -a and their opposites, so
    // after turning, the largest |cos| gives the half width and the largest |sin| the half height.
    // Half extents 30 x 40 turned by 90 degrees have d = 50 and come out as 40 x 30.
    const double d = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
    const double a = std::atan2(halfHeight, halfWidth);
    return QSizeF(d * std::max(std::fabs(std::cos(angle - a)), std::fabs(std::cos(angle + a))),
                  d * std::max(std::fabs(std::sin(angle - a)), std::fabs(std::sin(angle + a))));
}

} // namespace

ESImageRender::ESImageRender() : ESBaseRender()
{
    // Called from this constructor, the virtual defaults resolve to this class, so null texts mean
    // the normal program. The context must already be current; if the build fails, m_program stays
    // null and drawPoints draws nothing.
    setVertexShaderString(QString(), QString());
}

ESImageRender::ESImageRender(QSizeF bufferSize) : ESImageRender()
{
    setBufferSize(bufferSize);
}

ESImageRender::~ESImageRender()
{
    // Only the background texture is created by this class, so it alone is deleted; the line and
    // sub-line names are borrowed.
    if (m_bgTextureIndex) {
        if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glDeleteTextures(1, &m_bgTextureIndex);
    }
}

void ESImageRender::setBlendType(int blendType)
{
    // blendTypeOfFragmentShaderString answers 0 for an unknown text, so its result can be passed
    // straight in and then changes nothing.
    if (blendType == 0) return;
    // Program and type move together, and a failed build keeps both. The number is stored as
    // given: 12 draws with the normal program, yet blendType() reports 12.
    if (useProgramWithVertexShaderString(vertexShaderStringForBlendType(blendType),
                                         fragmentShaderStringForBlendType(blendType)))
        m_blendType = blendType;
}

QString ESImageRender::vertexShaderStringForBlendType(int) { return imageRenderVertexShaderString(); }

QString ESImageRender::fragmentShaderStringForBlendType(int blendType)
{
    QString text;
    switch (blendType) {
    case 2: text = replaceFSHString(); break;
    case 4: text = behindFSHString(); break;
    case 5: text = eraseFSHString(); break;
    case 6: text = tarnishFSHString(); break;
    case 7: text = brightnessFSHString(); break;
    case 8: text = multiplyFSHString(); break;
    case 9: text = resetFSHString(); break;
    // Type 3 has no case of its own and lands here with the unlisted numbers.
    default: text = normalFSHString(); break;
    }
    // The converted text is what the cache is keyed by and what m_fragmentShaderString holds, so
    // comparisons have to use converted texts as well.
    return ESShaderTools::replacingBoolType(text);
}

int ESImageRender::blendTypeOfFragmentShaderString(const QString &fragmentShaderString)
{
    if (fragmentShaderString.isNull()) return 0;
    // The order mirrors the switch in fragmentShaderStringForBlendType, shifted by one. The "--"
    // entry holds the place of type 3, so behind, at index 3, still gives 4. The normal text gives
    // 1, never 3. Each call loads all eight shader files.
    const QString texts[] = {normalFSHString(),     replaceFSHString(),    QStringLiteral("--"),
                             behindFSHString(),     eraseFSHString(),      tarnishFSHString(),
                             brightnessFSHString(), multiplyFSHString(),   resetFSHString()};
    for (int i = 0; i < 9; ++i) {
        // QString treats null and empty as equal, so without the null test a resource that could
        // not be read might match an empty argument.
        if (!texts[i].isNull() && ESShaderTools::replacingBoolType(texts[i]) == fragmentShaderString) return i + 1;
    }
    return 0;
}

QString ESImageRender::imageRenderVertexShaderString() { return shaderText(kVertexShader); }
QString ESImageRender::normalFSHString() { return shaderText(kNormalShader); }
QString ESImageRender::replaceFSHString() { return shaderText(kReplaceShader); }
QString ESImageRender::behindFSHString() { return shaderText(kBehindShader); }
QString ESImageRender::eraseFSHString() { return shaderText(kEraseShader); }
QString ESImageRender::tarnishFSHString() { return shaderText(kTarnishShader); }
QString ESImageRender::brightnessFSHString() { return shaderText(kBrightnessShader); }
QString ESImageRender::multiplyFSHString() { return shaderText(kMultiplyShader); }
QString ESImageRender::resetFSHString() { return shaderText(kResetShader); }

void ESImageRender::bindAttributeForProgram(ESProgram &program)
{
    // Replaces the base list. drawPoints feeds only a_position and a_texCoord from the vertex
    // buffer and sets a_center, a_flip and a_radian as uniforms.
    for (const char *name : {"a_position", "a_center", "a_flip", "a_radian", "a_texCoord"})
        program.addAttribute(QLatin1String(name));
}

void ESImageRender::removeProgramWithVertexShaderString(const QString &vertexShaderString,
                                                        const QString &fragmentShaderString)
{
    // Evaluated before the base call, which can change both members; the arguments may even be
    // references to them.
    const bool current = vertexShaderString == m_vertexShaderString && fragmentShaderString == m_fragmentShaderString;
    ESBaseRender::removeProgramWithVertexShaderString(vertexShaderString, fragmentShaderString);
    // Brings m_blendType back in line with the program. After removing the replace pair, the base
    // class has already selected normal, and this records type 1. After removing the normal pair
    // itself, no program is left, and this builds it anew.
    if (current) setBlendType(1);
}

// Takes the buffer size of this moment as the texture's size, so set the buffer size first. A
// differing size, such as that of padded storage, must be set with setLineTextureSize after this
// call, which overwrites it.
void ESImageRender::setLineTextureID(GLuint texture, GLenum unit)
{
    if (texture == 0) return;
    // The layer textures belong to the context, which deletes them.
    m_lineTextureSize = m_bufferSize;
    m_lineTextureIndex = texture;
    m_lineTexturePosition = unit;
}

void ESImageRender::setSubLineTextureID(GLuint texture, GLenum unit)
{
    if (texture == 0) return;
    // Kept for the getter only; drawPoints works out its coordinates from the line texture's size.
    m_subLineTextureSize = m_bufferSize;
    m_subLineTextureIndex = texture;
    m_subLineTexturePosition = unit;
}

namespace {

// False, for a zero name or no context, tells the caller to leave the sampler uniform alone. On
// success the unit stays active, so later texture calls act on it.
bool bindOnUnit(GLuint texture, GLenum unit)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!texture || !gl) return false;
    gl->glActiveTexture(unit);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    return true;
}

} // namespace

bool ESImageRender::useLineTexture() { return bindOnUnit(m_lineTextureIndex, m_lineTexturePosition); }
bool ESImageRender::useSubLineTexture() { return bindOnUnit(m_subLineTextureIndex, m_subLineTexturePosition); }
bool ESImageRender::useBGTexture() { return bindOnUnit(m_bgTextureIndex, m_bgTexturePosition); }

void ESImageRender::updateBGTextureAtOrigin(QPointF origin, QSizeF size, GLenum unit)
{
    // Noted beforehand, because the update below fills in m_bgTextureIndex.
    const bool creating = m_bgTextureIndex == 0;
    // Canvas rows to GL rows.
    const QPointF glOrigin(origin.x(), m_bufferSize.height() - origin.y() - size.height());
    updateTextureAtOrigin(glOrigin, size, &m_bgTextureIndex, unit);
    // The storage is sized once, so its size is recorded once. The formula must stay the same as
    // in updateTextureAtOrigin, because drawPoints sends this size to the program. Without a
    // context the name stays 0 and the next call tries again.
    if (creating && m_bgTextureIndex) {
        m_bgTextureSize = QSizeF(nextPowerOfTwo(int(std::max(0.0, m_bufferSize.width()))),
                                 nextPowerOfTwo(int(std::max(0.0, m_bufferSize.height()))));
    }
    m_bgTexturePosition = unit;
    STROKARA_LOG_GL_ERRORS();
}

void ESImageRender::updateBGTextureAtPos(GLenum unit) { updateBGTextureAtOrigin(QPointF(0, 0), m_bufferSize, unit); }

QRectF ESImageRender::drawPoints(const LPPoint *points, unsigned count)
{
    const int width = int(m_bufferSize.width()), height = int(m_bufferSize.height());
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // The same inverted rectangle as in the base class: check that it is not empty before uniting
    // it with another.
    if (count == 0 || !points || !m_program || !gl) return QRectF(width, height, -width, -height);

    ESProgram &program = *m_program;
    program.use();
    const auto uniform = [&program](const char *name) { return GLint(program.uniformIndex(QLatin1String(name))); };
    gl->glUniform1f(uniform("u_opacity"), m_opacity);
    gl->glUniform1i(uniform("u_useSubLine"), m_repeatedlyRenderEnabled ? 1 : 0);

    // Four records of (x, y, z, w, u, v): top left, top right, bottom right, bottom left.
    std::array<float, 24> vertices{};
    // z and w never change, so they are filled in once; the loop below rewrites only x, y and, for
    // the line layer, u and v.
    for (int corner = 0; corner < 4; ++corner) {
        vertices[size_t(corner) * 6 + 2] = 0.0f;
        vertices[size_t(corner) * 6 + 3] = 1.0f;
    }
    const auto setCoordinates = [&vertices](const std::array<float, 8> &uv) {
        for (size_t corner = 0; corner < 4; ++corner) {
            vertices[corner * 6 + 4] = uv[corner * 2];
            vertices[corner * 6 + 5] = uv[corner * 2 + 1];
        }
    };

    gl->glBindVertexArray(program.vertexArrayObject());
    const GLuint position = program.attributeIndex(QStringLiteral("a_position"));
    const GLuint texCoord = program.attributeIndex(QStringLiteral("a_texCoord"));
    // Has to run after each upload, since glVertexAttribPointer records the buffer bound at that
    // time. A record is 24 bytes, with the texture coordinates starting at byte 16.
    const auto pointAttributes = [&] {
        if (position != GLuint(-1)) {
            gl->glVertexAttribPointer(position, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
            gl->glEnableVertexAttribArray(position);
        }
        if (texCoord != GLuint(-1)) {
            gl->glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                      reinterpret_cast<const void *>(4 * sizeof(float)));
            gl->glEnableVertexAttribArray(texCoord);
        }
    };

    // The short circuit binds the tip only when a picture is wanted. The texture is released after
    // the draw, so the caller must set a picture again before each such call; with the flag set,
    // the loop does not fall back to the line layer.
    const bool largeTexture = m_useLargeTexture && m_texture && m_texture->useAtPosition(m_textureUnit);
    if (largeTexture) {
        STROKARA_LOG_GL_ERRORS();
        // Floats 2 to 9 of the record are taken as four (u, v) pairs in the corner order of the
        // vertices.
        const TextureObject::Record &record = m_texture->vertiesOfTextureIndex(0);
        setCoordinates({record[2], record[3], record[4], record[5], record[6], record[7], record[8], record[9]});
        gl->glUniform1i(uniform("u_lineTexture"), unitNumber(m_textureUnit));
    }
    if (useBGTexture()) gl->glUniform1i(uniform("u_bgTexture"), unitNumber(m_bgTexturePosition));
    STROKARA_LOG_GL_ERRORS();
    // Uniform values belong to the program object, and setBlendType may have switched to another
    // one, so they are all sent on each draw.
    gl->glUniform1f(uniform("a_radian"), m_radian);
    gl->glUniform2f(uniform("u_viewSize"), float(m_bufferSize.width()), float(m_bufferSize.height()));
    gl->glUniform2f(uniform("u_bgTextureSize"), float(m_bgTextureSize.width()), float(m_bgTextureSize.height()));
    gl->glUniform2f(uniform("a_flip"), m_flipX ? -1.0f : 1.0f, m_flipY ? -1.0f : 1.0f);

    int minX = width, minY = height, maxX = 0, maxY = 0;
    const double r = m_roundness;
    for (unsigned i = 0; i < count; ++i) {
        const float cx = points[i].position.x, cy = points[i].position.y;
        const float h = points[i].radius * 0.5f;
        if (!m_useLargeTexture && useLineTexture()) {
            // Rows are flipped with the buffer height but divided by the texture's size, as the
            // texture may be larger than the buffer. With heights 600 and 1024, cy = 100, h = 50
            // and roundness 1, vTop is 550 / 1024 and vBottom 450 / 1024.
            const double lineWidth = m_lineTextureSize.width(), lineHeight = m_lineTextureSize.height();
            const double fullHeight = m_bufferSize.height();
            const float uL = float((cx - h) / lineWidth), uR = float((cx + h) / lineWidth);
            const float vTop = float((fullHeight - (cy - r * h)) / lineHeight);
            const float vBottom = float((fullHeight - (cy + r * h)) / lineHeight);
            setCoordinates({uL, vBottom, uR, vBottom, uR, vTop, uL, vTop});
            gl->glUniform1i(uniform("u_lineTexture"), unitNumber(m_lineTexturePosition));
            if (m_repeatedlyRenderEnabled && useSubLineTexture())
                gl->glUniform1i(uniform("u_subLineTexture"), unitNumber(m_subLineTexturePosition));
        }
        const float rh = float(r * h);
        // Offsets from the dab's centre, which travels separately as a_center.
        const float corners[4][2] = {{-h, -rh}, {h, -rh}, {h, rh}, {-h, rh}};
        for (size_t corner = 0; corner < 4; ++corner) {
            vertices[corner * 6] = corners[corner][0];
            vertices[corner * 6 + 1] = corners[corner][1];
        }
        gl->glUniform2f(uniform("a_center"), cx, cy);

        const QSizeF extent = turnedHalfExtents(h, r * h, m_radian);
        // The bounds are ints, truncated toward zero, without the base class's one-pixel margin:
        // cx = 100 with radius 21 gives 89 and 110 from 89.5 and 110.5.
        minX = int(std::min(double(minX), cx - extent.width()));
        minY = int(std::min(double(minY), cy - extent.height()));
        maxX = int(std::max(double(maxX), cx + extent.width()));
        maxY = int(std::max(double(maxY), cy + extent.height()));
        if (m_needScissor) {
            gl->glEnable(GL_SCISSOR_TEST);
            // glScissor counts rows from the bottom, so the box starts at the height minus maxY:
            // 600 - 150 = 450 for rows 100 to 150. It covers every dab so far in this call, not
            // just the present one. Negative sizes are a GL error, hence the lower limit of 0. The
            // test is still enabled on return.
            gl->glScissor(int(std::nearbyint(float(minX))), int(std::nearbyint(float(m_bufferSize.height() - maxY))),
                          std::max(0, int(std::nearbyint(float(maxX - minX)))),
                          std::max(0, int(std::nearbyint(float(maxY - minY)))));
        }
        STROKARA_LOG_GL_ERRORS();
        m_vertexBuffer.upload(gl, vertices.data(), GLsizeiptr(sizeof(vertices)));
        pointAttributes();
        STROKARA_LOG_GL_ERRORS();
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        STROKARA_LOG_GL_ERRORS();
    }
    // A picture passes through once.
    if (m_useLargeTexture) m_texture.reset();
    // Not clipped to the buffer: a dab overlapping the left or top edge gives a negative origin.
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

} // namespace strokara
