/*
 * Draws dabs as textured quads in one of two passes: render type 1 goes to drawShow(), any other
 * value to drawSmudge(). Both first set the uniforms that hold for the whole call, then for each
 * quad fill in a Quad, widen the running bounds, upload and draw a fan. The smudge pass keeps the
 * last position, the pick-up place and size and the dab count in members between calls, so the
 * points of a stroke must arrive in order; the show pass leaves those members alone. Both return
 * the touched area in canvas pixels, clamped to the buffer.
 */
#include "strokara/render/ESSmudgeRender.h"

#include "strokara/brush/BrushDynamics.h"
#include "strokara/canvas/Tools.h"
#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace strokara {
namespace {

const char kSmudgeVertexShader[] = "Shaders.bundle/Smudge_Mac(Smudge).vsh";
const char kSmudgeFragmentShader[] = "Shaders.bundle/Smudge_Mac(Smudge).fsh";
const char kShowVertexShader[] = "Shaders.bundle/Smudge_Mac(Show).vsh";
const char kShowFragmentShader[] = "Shaders.bundle/Smudge_Mac(Show).fsh";

constexpr float kEpsilon = 0.00001f;

bool anyWeight(LPControlParams control)
{
    return control.pressure != 0.0f || control.altitude != 0.0f || control.speed != 0.0f;
}

// Sampler uniforms take the unit's index, not its enum: GL_TEXTURE7 becomes 7.
GLint unitNumber(GLenum unit) { return GLint(unit) - GLint(GL_TEXTURE0); }

// Eight floats a corner: (x, y, z, w), tip or source (u, v), pick-up (u, v).
struct Quad {
    // The corners start as the square from -1 to 1, in fan order around the edge. The smudge pass
    // keeps them and sends the size as a uniform; the show pass overwrites them with pixel
    // offsets.
    float v[32] = {-1, -1, 0, 1, 0, 0, 0, 0, 1, -1, 0, 1, 0, 0, 0, 0,
                   1,  1,  0, 1, 0, 0, 0, 0, -1, 1, 0, 1, 0, 0, 0, 0};
    void setPositions(const float (&corners)[4][2])
    {
        for (int c = 0; c < 4; ++c) {
            v[c * 8] = corners[c][0];
            v[c * 8 + 1] = corners[c][1];
        }
    }
    void setCoordinates(int offset, const float (&uv)[4][2])
    {
        for (int c = 0; c < 4; ++c) {
            v[c * 8 + offset] = uv[c][0];
            v[c * 8 + offset + 1] = uv[c][1];
        }
    }
};

// glVertexAttribPointer() records the buffer bound at the time of the call, so this has to follow
// the upload, with the program's vertex array bound. A corner takes 32 bytes, with a_texCoord at
// byte 16 and a_bgCoord at byte 24.
void pointAttributes(QOpenGLFunctions_3_2_Core *gl, ESProgram &program)
{
    const struct {
        const char *name;
        GLint size;
        size_t offset;
    } attributes[] = {{"a_position", 4, 0}, {"a_texCoord", 2, 4}, {"a_bgCoord", 2, 6}};
    for (const auto &attribute : attributes) {
        const GLuint location = program.attributeIndex(QLatin1String(attribute.name));
        if (location == GLuint(-1)) continue;
        gl->glVertexAttribPointer(location, attribute.size, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<const void *>(attribute.offset * sizeof(float)));
        gl->glEnableVertexAttribArray(location);
    }
}

// Turns running bounds into a rectangle inside the buffer. Bounds that no dab has widened (minimum
// at the buffer size, maximum 0) come out with zero width and height, since the negative
// differences are raised to 0.
QRectF clampedResult(float minX, float minY, float maxX, float maxY, QSizeF bufferSize)
{
    const float x = std::max(0.0f, minX), y = std::max(0.0f, minY);
    return QRectF(x, y, std::max(0.0f, std::min(maxX, float(bufferSize.width())) - x),
                  std::max(0.0f, std::min(maxY, float(bufferSize.height())) - y));
}

} // namespace

ESSmudgeRender::ESSmudgeRender() : ESLineRender(WithoutProgram{})
{
    m_maskScale = 1.0f;
    m_roundness = 1.0f;
    // Null strings select this class's default shaders. The call is made here because a virtual
    // call from the base constructor would not reach this class's overrides.
    setVertexShaderString(QString(), QString());
    m_showProgram = std::make_unique<ESProgram>(smudgeRenderShowVertexShaderString(),
                                                smudgeRenderShowFrangmentShaderString());
    for (const char *name : {"a_position", "a_center", "a_texCoord"})
        m_showProgram->addAttribute(QLatin1String(name));
    // A failed link leaves the pointer null, which drawShow() answers with an empty rectangle.
    if (!m_showProgram->link()) m_showProgram.reset();
}

ESSmudgeRender::ESSmudgeRender(QSizeF bufferSize) : ESSmudgeRender()
{
    setBufferSize(bufferSize);
}

ESSmudgeRender::~ESSmudgeRender()
{
    if (m_showProgram) m_showProgram->validate();
    m_showProgram.reset();
    // The scratch texture exists only if a pick-up copy was ever needed, and a GL name can be
    // deleted only with a context current.
    if (m_scratchTexture) {
        if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glDeleteTextures(1, &m_scratchTexture);
    }
}

QString ESSmudgeRender::smudgeRenderSmudgeVertexShaderString()
{
    return stringWithFileName(QLatin1String(kSmudgeVertexShader));
}
QString ESSmudgeRender::smudgeRenderSmudgeFrangmentShaderString()
{
    return stringWithFileName(QLatin1String(kSmudgeFragmentShader));
}
QString ESSmudgeRender::smudgeRenderShowVertexShaderString()
{
    return stringWithFileName(QLatin1String(kShowVertexShader));
}
QString ESSmudgeRender::smudgeRenderShowFrangmentShaderString()
{
    return stringWithFileName(QLatin1String(kShowFragmentShader));
}

bool ESSmudgeRender::setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString)
{
    // Only a null string stands for the default; an empty but non-null one is passed on as given.
    const QString vertex = vertexShaderString.isNull() ? defaultVertexShaderString() : vertexShaderString;
    const QString fragment = fragmentShaderString.isNull() ? defaultFragmentShaderString() : fragmentShaderString;
    return useProgramWithVertexShaderString(vertex, fragment);
}

void ESSmudgeRender::bindAttributeForProgram(ESProgram &program)
{
    // Of these names the quad feeds a_position, a_texCoord and a_bgCoord; drawSmudge() sets the
    // others as uniforms.
    for (const char *name :
         {"a_position", "a_center", "a_pointSize", "a_color", "a_flip", "a_radian", "a_texCoord", "a_bgCoord"})
        program.addAttribute(QLatin1String(name));
}

void ESSmudgeRender::setSmudgeTextureID(GLuint texture, GLenum unit)
{
    m_smudgeTex = texture;
    m_smudgePos = unit;
}

bool ESSmudgeRender::useSmudgeTexture()
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!m_smudgeTex || !gl) return false;
    gl->glActiveTexture(m_smudgePos);
    gl->glBindTexture(GL_TEXTURE_2D, m_smudgeTex);
    STROKARA_LOG_GL_ERRORS();
    return true;
}

// Subtracting 1 makes the first dab mix nothing, and the full quantity is reached at dab ramp + 1:
// with a ramp of 10 and a mix quantity of 0.5, dab 6 gets 5 / 10 * 0.5 = 0.25. The setter keeps
// the ramp at 1 or more, so the division never meets zero.
double ESSmudgeRender::mixQuantityAtPointIndex(unsigned index) const
{
    const double ramp = m_smudgeControlValue;
    const double done = std::min(ramp, double(index) - 1.0);
    return std::max(0.0, done) / ramp * double(m_mixQuantity);
}

QRectF ESSmudgeRender::drawPoints(const LPPoint *points, unsigned count) { return drawPoints(points, count, 0); }

QRectF ESSmudgeRender::drawPoints(const LPPoint *points, unsigned count, int renderType)
{
    // The default source is taken to be as large as the buffer. A texture of another size needs
    // the overload with a bind block, because texture coordinates are divided by the returned
    // size.
    return drawPoints(points, count, renderType, [this](GLenum) {
        useSmudgeTexture();
        return m_bufferSize;
    });
}

QRectF ESSmudgeRender::drawPoints(const LPPoint *points, unsigned count, int renderType,
                                  const TextureBindBlock &bind)
{
    // The passes use `gl` without a test of their own, so a missing context is turned away here.
    if (count == 0 || !points || !currentGL())
        return clampedResult(float(m_bufferSize.width()), float(m_bufferSize.height()), 0, 0, m_bufferSize);
    SetDebugModel(m_isDebug);
    return renderType == 1 ? drawShow(points, count, bind) : drawSmudge(points, count, bind);
}

// glCopyTexSubImage2D() reads the read framebuffer, while drawSmudge() compares the draw
// framebuffer, so both have to be bound to the same target. The region lands at the coordinates it
// came from, which lets the coordinates computed for the source texture serve for the scratch
// texture unchanged.
void ESSmudgeRender::bindPickUpCopy(QRect box, QSize size)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    gl->glActiveTexture(m_smudgePos);
    if (!m_scratchTexture || m_scratchSize != size) {
        if (!m_scratchTexture) gl->glGenTextures(1, &m_scratchTexture);
        gl->glBindTexture(GL_TEXTURE_2D, m_scratchTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        m_scratchSize = size;
    } else {
        gl->glBindTexture(GL_TEXTURE_2D, m_scratchTexture);
    }
    // The box may reach past the canvas edge; the part outside the buffer or the texture is cut
    // off, and nothing is copied when none is left.
    const QRect clipped = box & QRect(0, 0, std::min(size.width(), int(m_bufferSize.width())),
                                      std::min(size.height(), int(m_bufferSize.height())));
    if (!clipped.isEmpty())
        gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, clipped.x(), clipped.y(), clipped.x(), clipped.y(), clipped.width(),
                                clipped.height());
}

QRectF ESSmudgeRender::drawSmudge(const LPPoint *points, unsigned count, const TextureBindBlock &bind)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    const float bufferHeight = float(m_bufferSize.height());
    float minX = float(m_bufferSize.width()), minY = bufferHeight, maxX = 0, maxY = 0;
    if (!m_program) return clampedResult(minX, minY, maxX, maxY, m_bufferSize);

    const float roundness = m_roundness, flow = m_flow;
    const float baseAngle = m_radian + (m_startRadianEnable ? m_startRadian : 0.0f);
    // These flags tell whether a setting can differ from dab to dab. Unvarying ones are set once
    // before the loop, varying ones again for each copy. Flow is set per copy either way, because
    // thin dabs weaken it.
    const bool rotationVaries = m_radianTingle >= kEpsilon || anyWeight(m_radianControl) || m_moveRadianEnable;
    const bool hsvVaries = m_hueTingle > kEpsilon || m_saturationTingle > kEpsilon || m_brightnessTingle > kEpsilon;
    const bool colourJitter = m_colorTingle > kEpsilon || anyWeight(m_colorControl);
    const bool colourVaries = colourJitter || hsvVaries;
    const bool flowVaries = m_flowTingle > kEpsilon || m_decay != 0.0f || anyWeight(m_flowControl);
    const bool roundnessVaries = m_roundnessTingle != 0.0f || anyWeight(m_roundnessControl);
    const bool scatterVaries = m_distribution >= kEpsilon || anyWeight(m_distributionControl);

    ESProgram &program = *m_program;
    program.use();
    const auto uniform = [&program](const char *name) { return GLint(program.uniformIndex(QLatin1String(name))); };
    gl->glBindVertexArray(program.vertexArrayObject());
    Quad quad;

    if (!colourVaries) gl->glUniform4f(uniform("a_color"), m_red, m_green, m_blue, 1.0f);
    gl->glUniform1i(uniform("u_colorful"), m_colorFul ? 1 : 0);
    if (!flowVaries) gl->glUniform1f(uniform("u_flow"), flow);
    gl->glUniform1f(uniform("u_moistQuantity"), m_moistQuantity);
    gl->glUniform1f(uniform("u_loadQuantity"), m_loadQuantity);
    if (!m_smudgeControl) gl->glUniform1f(uniform("u_mixQuantity"), m_mixQuantity);
    if (m_texture && m_texture->useAtPosition(m_textureUnit)) {
        // Elements 2 to 9 of the record are four (u, v) pairs, one for each corner in Quad order.
        const TextureObject::Record &tip = m_texture->vertiesOfTextureIndex(0);
        quad.setCoordinates(4, {{tip[2], tip[3]}, {tip[4], tip[5]}, {tip[6], tip[7]}, {tip[8], tip[9]}});
    }
    gl->glUniform1i(uniform("u_brushTexture"), unitNumber(m_textureUnit));
    if (!rotationVaries) gl->glUniform1f(uniform("a_radian"), baseAngle);

    const QSizeF source = bind(m_smudgePos);
    const float texW = float(source.width()), texH = float(source.height());
    gl->glUniform1i(uniform("u_bgTexture"), unitNumber(m_smudgePos));
    // Drawing into the very texture the pick-up reads would be a feedback
    // loop: then each copy samples a scratch copy of its pick-up region.
    GLint sourceName = 0, targetName = 0, targetType = 0;
    // GL_TEXTURE_BINDING_2D answers for the active unit, and the bind block may have left another
    // one active.
    gl->glActiveTexture(m_smudgePos);
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &sourceName);
    gl->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &targetType);
    // Renderbuffers and textures are named separately and may share a number, so the name is
    // compared only for a texture attachment.
    if (targetType == GL_TEXTURE)
        gl->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &targetName);
    const bool copyPickUp = sourceName != 0 && sourceName == targetName;
    gl->glUniform2f(uniform("u_viewSize"), float(m_bufferSize.width()), bufferHeight);
    if (!roundnessVaries) gl->glUniform1f(uniform("u_roundness"), roundness);
    STROKARA_LOG_GL_ERRORS();

    const GLint centerUniform = uniform("a_center"), sizeUniform = uniform("a_pointSize");
    const GLint flipUniform = uniform("a_flip"), flowUniform = uniform("u_flow");
    float thin = 1.0f;
    for (unsigned i = 0; i < count; ++i) {
        const LPPoint &dab = points[i];
        // The count runs on over calls, so the mix ramp continues through a stroke that arrives in
        // batches.
        ++m_pointIndex;
        const int32_t index = int32_t(m_pointIndex);
        const LPPosition p = dab.position;
        float r = dab.radius;
        // Bit 2 weakens the flow of dabs with a radius under 3, and bit 1 draws them at radius 3.
        // With both set, a radius of 1.5 is drawn at 3 with half the flow. The thinning must read
        // `r` before it is raised.
        if (m_lineProcessType & 2) thin = r / 3.0f;
        if (m_lineProcessType & 1) r = std::max(3.0f, r);
        const float s = r * 0.5f;

        // Pick up under the previous dab.
        const LPPosition previous = m_texturePosition;
        // `q` is the rounded half size of the previous dab. Canvas y runs down and texture v up,
        // hence the subtraction from the height: in a buffer and texture 1000 high, with
        // previous.y 300, q 20 and roundness 0.5, vUp is 0.71 and vDown 0.69.
        const float q = m_textureSize_2;
        const float uL = (previous.x - q) / texW, uR = (previous.x + q) / texW;
        const float vUp = (bufferHeight - (previous.y - roundness * q)) / texH;
        const float vDown = (bufferHeight - (previous.y + roundness * q)) / texH;
        quad.setCoordinates(6, {{uL, vUp}, {uR, vUp}, {uR, vDown}, {uL, vDown}});
        // One extra pixel on each side gives linear filtering its neighbours: previous.x 100 with
        // q 10 needs columns 90 to 110, and the box covers 89 to 111.
        const QRect pickUpBox(int(std::floor(previous.x - q)) - 1,
                              int(std::floor(bufferHeight - (previous.y + roundness * q))) - 1,
                              int(std::ceil(2 * q)) + 3, int(std::ceil(2 * roundness * q)) + 3);
        // Overwritten only after the coordinates above have been taken from the old values; this
        // dab is now the next one's pick-up place.
        m_texturePosition = {std::nearbyint(p.x), std::nearbyint(p.y)};
        m_textureSize_2 = std::nearbyint(s);
        if (m_smudgeControl) gl->glUniform1f(uniform("u_mixQuantity"), float(mixQuantityAtPointIndex(m_pointIndex)));

        // A repeated position has no direction, so the current angle is kept. The first dab of a
        // stroke has no predecessor and looks ahead to the second point; if the batch holds just
        // one point, the angle also stays. This comes before the scatter and rotation steps, which
        // read currentRadian().
        if (needMoveRadianSupport() && (p.x != m_lastPosition.x || p.y != m_lastPosition.y)) {
            const bool first = m_pointIndex == 1 || (m_lastPosition.x == 0 && m_lastPosition.y == 0);
            if (first && count > 1 && i == 0)
                setCurrentRadian(radianWithPosition(points[0].position, points[1].position));
            else if (!first)
                setCurrentRadian(radianWithPosition(m_lastPosition, p));
        }

        uint32_t copies = m_distributionCount == 0 ? 1 : m_distributionCount;
        if (m_distributionCount != 0 || m_distributionCountTingle != 0.0f)
            copies = distributionCountTingleBlock(dab, copies, m_distributionCountTingle, index,
                                                  m_distributionCountControl);
        for (uint32_t copy = 0; copy < copies; ++copy) {
            LPPosition centre = p;
            float half = s;
            if (scatterVaries)
                centre = positionTingleBlock(dab, m_distribution, m_disTwoAxes, index, currentRadian(),
                                             m_distributionControl);
            if (colourVaries && !m_colorFul) {
                RgbType colour = RgbTypeMake(m_red, m_green, m_blue);
                if (colourJitter)
                    colour = colorTingleBlock(dab, colour, RgbTypeMake(backRed(), backGreen(), backBlue()),
                                              m_colorTingle, index, m_colorControl);
                if (hsvVaries) colour = hsvTingleBlock(colour, m_hueTingle, m_saturationTingle, m_brightnessTingle);
                gl->glUniform4f(uniform("a_color"), colour.r, colour.g, colour.b, 1.0f);
            }
            if (flowVaries)
                gl->glUniform1f(flowUniform, flowTingleBlock(dab, flow, m_flowTingle, m_decay, m_minFlow, m_maxFlow,
                                                             index, m_flowControl) *
                                                 std::min(1.0f, thin));
            else if (thin < 1.0f)
                gl->glUniform1f(flowUniform, thin * flow);
            else
                gl->glUniform1f(flowUniform, flow);
            float angle = baseAngle;
            if (rotationVaries) {
                angle = radianTingleBlock(dab, baseAngle, currentRadian(), m_radianTingle, m_moveRadianEnable, index,
                                          m_radianControl);
                gl->glUniform1f(uniform("a_radian"), angle);
            }
            float copyRoundness = roundness;
            if (roundnessVaries) {
                copyRoundness = roundnessTingleBlock(dab, roundness, m_roundnessTingle, m_minRoundness, index,
                                                     m_roundnessControl);
                gl->glUniform1f(uniform("u_roundness"), copyRoundness);
            }
            if (m_distributionCount > 1 && m_radiusTingle >= kEpsilon)
                half = radiusTingleBlock(half, m_minRadius * m_radius * 0.5f, m_radiusTingle);
            float fx = m_flipX ? -1.0f : 1.0f, fy = m_flipY ? -1.0f : 1.0f;
            // The lowest random bit decides whether a flip is reversed; in debug mode the number
            // comes from PreRandI() with the dab index instead of std::rand().
            if (m_flipXTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fx = -fx;
            if (m_flipYTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fy = -fy;
            gl->glUniform2f(flipUniform, fx, fy);
            gl->glUniform1f(sizeUniform, half);
            gl->glUniform2f(centerUniform, centre.x, centre.y);

            QSizeF extent(half, double(half) * copyRoundness);
            if (rotationVaries || m_radian != 0.0f) extent = CGSizeApplyRotation(extent, angle);
            minX = std::min(minX, float(centre.x - extent.width() - 1));
            minY = std::min(minY, float(centre.y - extent.height() - 1));
            maxX = std::max(maxX, float(centre.x + extent.width() + 1));
            maxY = std::max(maxY, float(centre.y + extent.height() + 1));
            // The scissor box covers the running bounds of this call, not just the present copy,
            // and the test stays enabled on return. GL counts rows from the bottom, so in a buffer
            // 1000 high a maxY of 300 gives a lower edge of 700.
            if (m_needScissor) {
                gl->glEnable(GL_SCISSOR_TEST);
                gl->glScissor(int(std::nearbyint(minX)), int(std::nearbyint(bufferHeight - maxY)),
                              std::max(0, int(std::nearbyint(maxX - minX))),
                              std::max(0, int(std::nearbyint(maxY - minY))));
            }
            // Repeated for each copy, since the one drawn before it may have changed the pixels in
            // the box.
            if (copyPickUp) bindPickUpCopy(pickUpBox, QSize(int(texW), int(texH)));
            m_vertexBuffer.upload(gl, quad.v, GLsizeiptr(sizeof(quad.v)));
            pointAttributes(gl, program);
            gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            STROKARA_LOG_GL_ERRORS();
        }
        m_lastPosition = p;
    }
    return clampedResult(minX, minY, maxX, maxY, m_bufferSize);
}

// Position, radius, roundness and the minimum radius of 3 shape the quad here; rotation, scatter
// and jitter are left out. The source must not be the target's own texture, because no scratch
// copy is made in this pass.
QRectF ESSmudgeRender::drawShow(const LPPoint *points, unsigned count, const TextureBindBlock &bind)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    const float bufferHeight = float(m_bufferSize.height());
    float minX = float(m_bufferSize.width()), minY = bufferHeight, maxX = 0, maxY = 0;
    if (!m_showProgram) return clampedResult(minX, minY, maxX, maxY, m_bufferSize);

    ESProgram &program = *m_showProgram;
    program.use();
    const auto uniform = [&program](const char *name) { return GLint(program.uniformIndex(QLatin1String(name))); };
    gl->glBindVertexArray(program.vertexArrayObject());
    const QSizeF source = bind(m_smudgePos);
    const float texW = float(source.width()), texH = float(source.height());
    gl->glUniform1i(uniform("u_brushTexture"), unitNumber(m_smudgePos));
    gl->glUniform2f(uniform("u_viewSize"), float(m_bufferSize.width()), bufferHeight);
    const float roundness = m_roundness;
    gl->glUniform1f(uniform("u_roundness"), roundness);
    Quad quad;
    for (unsigned i = 0; i < count; ++i) {
        const LPPoint &dab = points[i];
        float r = dab.radius;
        if (m_lineProcessType & 1) r = std::max(3.0f, r);
        const float s = r * 0.5f, x = dab.position.x, y = dab.position.y;
        const float uL = (x - s) / texW, uR = (x + s) / texW;
        const float vUp = (bufferHeight - (y - roundness * s)) / texH;
        const float vDown = (bufferHeight - (y + roundness * s)) / texH;
        quad.setCoordinates(4, {{uL, vDown}, {uR, vDown}, {uR, vUp}, {uL, vUp}});
        quad.setPositions({{-s, -roundness * s}, {s, -roundness * s}, {s, roundness * s}, {-s, roundness * s}});
        gl->glUniform2f(uniform("a_center"), x, y);
        minX = std::min(minX, x - s - 1);
        minY = std::min(minY, y - roundness * s - 1);
        maxX = std::max(maxX, x + s + 1);
        maxY = std::max(maxY, y + roundness * s + 1);
        if (m_needScissor) {
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(int(std::nearbyint(minX)), int(std::nearbyint(bufferHeight - maxY)),
                          std::max(0, int(std::nearbyint(maxX - minX))), std::max(0, int(std::nearbyint(maxY - minY))));
        }
        m_vertexBuffer.upload(gl, quad.v, GLsizeiptr(sizeof(quad.v)));
        pointAttributes(gl, program);
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        STROKARA_LOG_GL_ERRORS();
    }
    return clampedResult(minX, minY, maxX, maxY, m_bufferSize);
}

} // namespace strokara
