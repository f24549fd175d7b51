/*
 * Turns a batch of dabs into triangles in one vertex buffer, draws them with a single call and
 * returns the touched area, cut to the buffer. The setters store brush settings and refresh the t_
 * flags, which drawPoints reads to decide which dynamics blocks to run, so a setting written past
 * its setter can leave a stale flag. The dab counter, the last position and the shared stroke
 * direction carry over between drawPoints calls, which lets a stroke arrive in several batches.
 * resetLineProporty therefore has to run before the first batch of a new stroke.
 */
#include "strokara/render/ESLineRender.h"

#include "strokara/brush/BrushDynamics.h"
#include "strokara/canvas/Tools.h"
#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/brush/BrushDynamicsState.h"
#include "strokara/gl/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace strokara {
namespace {

const char kLineVertexShader[] = "Shaders.bundle/Line_Mac.vsh";
const char kLineFragmentShader[] = "Shaders.bundle/Line_Mac.fsh";

constexpr float kEpsilon = 0.00001f;

// The comparison is with exact zero, so a negative weight also counts as in use.
bool anyWeight(LPControlParams control)
{
    return control.pressure != 0.0f || control.altitude != 0.0f || control.speed != 0.0f;
}

// Sampler uniforms take the number of a texture unit, not its enum: GL_TEXTURE7 becomes 7.
GLint unitNumber(GLenum unit) { return GLint(unit) - GLint(GL_TEXTURE0); }

void colourComponents(const QColor &color, float &red, float &green, float &blue)
{
    // An invalid colour, such as a default-constructed QColor, counts as black.
    if (!color.isValid()) {
        red = green = blue = 0.0f;
        return;
    }
    const QColor rgb = color.toRgb();
    red = rgb.redF();
    green = rgb.greenF();
    blue = rgb.blueF();
}

} // namespace

// Virtual calls made during construction stop at this class, so a subclass's own default shaders
// are not reached from here. A subclass with its own program starts from the WithoutProgram
// constructor instead.
ESLineRender::ESLineRender() : ESBaseRender()
{
    setVertexShaderString(QString(), QString());
    m_maskScale = 1.0f;
    m_roundness = 1.0f;
}

// Loads no shaders itself; while m_program is unset, drawPoints draws nothing and returns an empty
// rectangle.
ESLineRender::ESLineRender(WithoutProgram) : ESBaseRender() {}

ESLineRender::ESLineRender(QSizeF bufferSize) : ESLineRender()
{
    setBufferSize(bufferSize);
}

ESLineRender::~ESLineRender() = default;

QString ESLineRender::lineRenderNormalVertexShaderString()
{
    return stringWithFileName(QLatin1String(kLineVertexShader));
}

QString ESLineRender::lineRenderNormalFrangmentShaderString()
{
    return stringWithFileName(QLatin1String(kLineFragmentShader));
}

bool ESLineRender::setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString)
{
    // Only a null string selects the default; an empty but non-null string is passed on as it is.
    // The two texts are tested separately, so one can be replaced alone.
    const QString vertex = vertexShaderString.isNull() ? defaultVertexShaderString() : vertexShaderString;
    const QString fragment = fragmentShaderString.isNull() ? defaultFragmentShaderString() : fragmentShaderString;
    return useProgramWithVertexShaderString(ESShaderTools::replacingBoolType(vertex),
                                            ESShaderTools::replacingBoolType(fragment));
}

void ESLineRender::bindAttributeForProgram(ESProgram &program)
{
    for (const char *name : {"a_position", "a_center", "a_pointSize", "a_color", "a_flip", "a_radian", "a_texCoord"})
        program.addAttribute(QLatin1String(name));
}

void ESLineRender::resetLineProporty()
{
    m_pointIndex = 0;
    // drawPoints reads exactly (0, 0) as "no previous dab", so this value is a marker as well as a
    // position.
    m_lastPosition = {0, 0};
    const double random = m_isDebug ? double(PreRandD(1)) : drand48();
    // A fraction of a full turn: 0.25 gives pi / 2. It stays fixed for the whole stroke and is
    // added to the angle only when m_startRadianEnable is set.
    m_startRadian = float(2.0 * M_PI * random);
}

// Tells drawPoints whether to track the stroke direction. Scatter along a single axis needs it
// because positionTingleBlock is given that direction. When this is false, currentRadian is left
// alone and a lone first dab is drawn at once.
bool ESLineRender::needMoveRadianSupport() const
{
    return m_moveRadianEnable || m_startRadianEnable || (m_distribution != 0.0f && !m_disTwoAxes);
}

float ESLineRender::radianWithPosition(LPPosition from, LPPosition to) { return -radianBlock(from, to); }

QString ESLineRender::fragmentShaderWithEffects(const QString &fragmentShaderString)
{
    // After the version line, which must come first.
    QString text = fragmentShaderString;
    // With the first newline at index 12, the define goes in at 13, the start of the second line.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    text.insert(lineEnd < 0 ? text.size() : lineEnd + 1, QLatin1String("#define LINE_EFFECTS 1\n"));
    return text;
}

float ESLineRender::currentRadian() { return BrushDynamicsState::current().strokeRadian; }

void ESLineRender::setCurrentRadian(float radian) { BrushDynamicsState::current().strokeRadian = radian; }

// Setters that feed the derived flags.
void ESLineRender::setRadiusTingle(float value)
{
    m_radiusTingle = value;
    updateDistributionTempVariable();
}
void ESLineRender::setDistribution(float value)
{
    m_distribution = value;
    updateDistributionTempVariable();
}
void ESLineRender::setDistributionControl(LPControlParams value)
{
    m_distributionControl = value;
    updateDistributionTempVariable();
}
void ESLineRender::setDistributionCountControl(LPControlParams value)
{
    // The flag does not depend on this control; drawPoints hands it straight to
    // distributionCountTingleBlock.
    m_distributionCountControl = value;
    updateDistributionTempVariable();
}
void ESLineRender::setRadian(float value)
{
    m_radian = value;
    updateRadianTempVariable();
}
void ESLineRender::setMoveRadianEnable(bool value)
{
    m_moveRadianEnable = value;
    updateRadianTempVariable();
}
void ESLineRender::setRadianTingle(float value)
{
    m_radianTingle = value;
    updateRadianTempVariable();
}
void ESLineRender::setRadianControl(LPControlParams value)
{
    m_radianControl = value;
    updateRadianTempVariable();
}
void ESLineRender::setRoundnessTingle(float value)
{
    m_roundnessTingle = value;
    updateRoundnessTempVariable();
}
void ESLineRender::setRoundnessControl(LPControlParams value)
{
    m_roundnessControl = value;
    updateRoundnessTempVariable();
}
void ESLineRender::setFlowTingle(float value)
{
    m_flowTingle = value;
    updateTransmissionTempVariable();
}
void ESLineRender::setFlowControl(LPControlParams value)
{
    m_flowControl = value;
    updateTransmissionTempVariable();
}
void ESLineRender::setDecay(float value)
{
    m_decay = value;
    updateTransmissionTempVariable();
}
void ESLineRender::setColorFul(bool value)
{
    // No colour flag reads m_colorFul. It makes drawPoints choose the shader variant with effects.
    m_colorFul = value;
    updateColorTempVariable();
}
void ESLineRender::setColorTingle(float value)
{
    m_colorTingle = value;
    updateColorTempVariable();
}
void ESLineRender::setColorControl(LPControlParams value)
{
    m_colorControl = value;
    updateColorTempVariable();
}
void ESLineRender::setHueTingle(float value)
{
    m_hueTingle = value;
    updateColorTempVariable();
}
void ESLineRender::setSaturationTingle(float value)
{
    m_saturationTingle = value;
    updateColorTempVariable();
}
void ESLineRender::setBrightnessTingle(float value)
{
    m_brightnessTingle = value;
    updateColorTempVariable();
}

void ESLineRender::setBackRenderColor(const QColor &color)
{
    m_backRenderColor = color;
    // Split once here, so that drawPoints need not convert the colour for each copy.
    colourComponents(color, m_backRed, m_backGreen, m_backBlue);
}

void ESLineRender::setMaskImage(const QImage &image)
{
    // Stored even when null: the old texture then survives, but drawPoints tests this image and
    // stops using the mask.
    m_maskImage = image;
    if (image.isNull()) return;
    m_maskTexture.reset();
    // The mask's unit is made active first, so that a bind made while the texture is built does
    // not displace the brush tip on its unit.
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glActiveTexture(GL_TEXTURE7);
    m_maskTexture = TextureObject::initWithImage(image);
    m_maskTexturePositon = GL_TEXTURE7;
}

void ESLineRender::setTextureImages(const QList<QImage> &images, GLenum unit)
{
    ESBaseRender::setTextureImages(images, unit);
    updateTextureTempVariable();
}

void ESLineRender::updateColorTempVariable()
{
    // Two separate effects: t_colorTingle blends towards the back colour, t_hsvTingle shifts hue,
    // saturation and brightness. A hue jitter of 0.2 alone sets t_hsvTingle and the combined flag,
    // but not t_colorTingle.
    t_colorTingle = m_colorTingle > kEpsilon || anyWeight(m_colorControl);
    t_hsvTingle = m_hueTingle > kEpsilon || m_saturationTingle > kEpsilon || m_brightnessTingle > kEpsilon;
    t_colorTendecy = t_colorTingle || t_hsvTingle;
}

void ESLineRender::updateTransmissionTempVariable()
{
    // While this is false the flow is plain m_flow, and m_minFlow and m_maxFlow have no effect. A
    // decay of either sign turns it on.
    t_needFlowTingle = m_flowTingle > kEpsilon || m_decay != 0.0f || anyWeight(m_flowControl);
    t_transmissionTendecy = t_needFlowTingle;
}

void ESLineRender::updateTextureTempVariable()
{
    // Needs more than one record in the texture itself, so a tip is not picked at random from a
    // single picture.
    t_mulTextures = m_texture && m_texture->vertiesCount() > 1 && m_numberOfTexture > 1;
}

void ESLineRender::updateRadianTempVariable()
{
    t_needRadianTingle = m_moveRadianEnable || m_radianTingle >= kEpsilon || anyWeight(m_radianControl);
    // A fixed angle also enlarges the bounding box, in either direction: m_radian = -0.5 without
    // jitter leaves the first flag false and sets this one.
    t_needSizeTingle = t_needRadianTingle || std::fabs(m_radian) > kEpsilon;
}

void ESLineRender::updateRoundnessTempVariable()
{
    t_needRoundnessTingle = m_roundnessTingle >= kEpsilon || anyWeight(m_roundnessControl);
}

void ESLineRender::updateDistributionTempVariable()
{
    // This flag also gates the size jitter of the copies in drawPoints, so m_radiusTingle does
    // nothing without scatter.
    t_distributionEnabled = m_distribution >= kEpsilon || anyWeight(m_distributionControl);
}

QRectF ESLineRender::drawPoints(const LPPoint *points, unsigned count)
{
    const double bufferWidth = m_bufferSize.width(), bufferHeight = m_bufferSize.height();
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // A rectangle of zero size at the far corner, the same result as a batch in which no dab was
    // drawn.
    if (count == 0 || !points || !m_program || !gl) return QRectF(bufferWidth, bufferHeight, 0, 0);

    SetDebugModel(m_isDebug);
    const float roundness = m_roundness;
    const float baseAngle = m_radian + (m_startRadianEnable ? m_startRadian : 0.0f);

    // The mask and the colour jitter live in a variant of the program, so
    // plain dabs do not pay for them.
    const bool useMask = m_needMaskTexture && !m_maskImage.isNull();
    ESProgram *chosen = m_program.get();
    if (useMask || m_colorFul) {
        const QString fragment = fragmentShaderWithEffects(m_fragmentShaderString);
        // The variant is built at first use and afterwards found by its two source texts. If it
        // cannot be built, the plain program stays chosen.
        if (!isExistWithVertexShaderString(m_vertexShaderString, fragment))
            addProgramWithVertexShaderString(m_vertexShaderString, fragment);
        if (ESProgromObject *variant = programObjectWithVertexShaderString(m_vertexShaderString, fragment))
            chosen = variant->program().get();
    }
    ESProgram &program = *chosen;
    // glUniform calls act on the program in use, so this must come before them.
    program.use();
    const auto uniform = [&program](const char *name) { return GLint(program.uniformIndex(QLatin1String(name))); };
    // The attribute pointers set further down are recorded in this vertex array, and a core
    // profile context cannot draw without one.
    gl->glBindVertexArray(program.vertexArrayObject());

    // Uniforms keep their values between draws, so the zero has to be sent too, or a mask from an
    // earlier call would stay on.
    gl->glUniform1i(uniform("u_useMask"), useMask ? 1 : 0);
    if (useMask && m_maskTexture && m_maskTexture->useAtPosition(m_maskTexturePositon)) {
        gl->glUniform1i(uniform("u_maskTexture"), unitNumber(m_maskTexturePositon));
        // The mask size is cut to whole pixels: a width of 101 at scale 0.5 gives 50.
        gl->glUniform2f(uniform("u_maskSize"), std::floor(m_maskScale * float(m_maskImage.width())),
                        std::floor(m_maskScale * float(m_maskImage.height())));
        const TextureObject::Record &mask = m_maskTexture->vertiesOfTextureIndex(0);
        const float s = mask[0], t = mask[1], bigS = mask[4], bigT = mask[5];
        const float w = float(m_maskTexture->pixSize().width()), h = float(m_maskTexture->pixSize().height());
        // Start and size of the mask area, drawn in by one texel on each side so that filtering
        // does not reach past its edge. With s = 0, bigS = 1 and w = 100, the start is 0.01 and
        // the width 0.98.
        gl->glUniform4f(uniform("u_maskBaseCoord"), s + 1.0f / w, t + 1.0f / h, (bigS - s) - 2.0f / w,
                        (bigT - t) - 2.0f / h);
    }
    if (m_colorFul) {
        gl->glUniform1f(uniform("u_hueTingle"), t_hsvTingle ? m_hueTingle : 0.0f);
        gl->glUniform1f(uniform("u_saturationTingle"), t_hsvTingle ? m_saturationTingle : 0.0f);
        gl->glUniform1f(uniform("u_brightnessTingle"), t_hsvTingle ? m_brightnessTingle : 0.0f);
    }
    gl->glUniform1i(uniform("u_colorful"), m_colorFul ? 1 : 0);

    const bool randomTips = t_mulTextures && (m_textureTingleEnabled || anyWeight(m_textureControl));
    const bool tipBound = m_texture && m_texture->useAtPosition(m_textureUnit);
    static const TextureObject::Record noTip{};
    // Falls back to the zero record, so the pointer can be dereferenced even when no tip texture
    // is bound.
    const TextureObject::Record *tipRecord = tipBound ? &m_texture->vertiesOfTextureIndex(0) : &noTip;
    gl->glUniform1i(uniform("u_brushTexture"), unitNumber(m_textureUnit));
    gl->glUniform2f(uniform("u_viewSize"), float(bufferWidth), float(bufferHeight));
    STROKARA_LOG_GL_ERRORS();

    // Every copy of the batch goes into one vertex buffer and one draw call:
    // GL blends the triangles of a call in order, so the pixels are those of
    // one call per copy. Per corner: canvas position (2), tip coordinate (2),
    // colour and flow (4), the copy's random number (1).
    constexpr int kFloatsPerCorner = 9;
    // Kept as a member so that its memory is reused from batch to batch; clear() does not release
    // it. The reserve covers one copy per dab, 540 floats for 10 dabs, and further copies make it
    // grow.
    std::vector<float> &vertices = m_batchVertices;
    vertices.clear();
    vertices.reserve(size_t(count) * 6 * kFloatsPerCorner);

    // The box starts inside out, so the first copy sets its edges and an untouched box comes out
    // with zero size below.
    double minX = bufferWidth, minY = bufferHeight, maxX = 0, maxY = 0;
    float sizeFactor = 1.0f;
    for (unsigned i = 0; i < count; ++i) {
        const LPPoint &dab = points[i];
        ++m_pointIndex;
        const int32_t index = int32_t(m_pointIndex);
        const LPPosition p = dab.position;
        float r = dab.radius;
        // Small dabs fade instead of shrinking: a radius of 1.5 gives a factor of 0.5, and the
        // flow step caps the factor at 1. It must be taken before the next line raises the radius
        // to 3, or it could not fall below 1.
        if (m_lineProcessType & 2) sizeFactor = r / 3.0f;
        if (m_lineProcessType & 1) r = std::max(3.0f, r);
        // The radius is used as the full side of the square: 10 gives corners 5 from the centre.
        const float halfSize = r / 2.0f;

        // A dab that has not moved has no direction of its own and keeps the previous one.
        if (needMoveRadianSupport() && (p.x != m_lastPosition.x || p.y != m_lastPosition.y)) {
            if (m_pointIndex == 1 || (m_lastPosition.x == 0 && m_lastPosition.y == 0)) {
                if (i == 0 && count >= 2) {
                    // The first dab has nothing behind it, so it looks ahead to the second.
                    setCurrentRadian(radianWithPosition(points[0].position, points[1].position));
                } else {
                    // No direction yet for a lone first dab: it is not drawn.
                    m_lastPosition = p;
                    // Its position is already stored, so the next dab, even in a later call, takes
                    // its direction from it.
                    continue;
                }
            } else {
                setCurrentRadian(radianWithPosition(m_lastPosition, p));
            }
        }

        // A count of 0 means a single copy. If the block below returns 0, the dab adds no vertices
        // but still updates m_lastPosition.
        uint32_t copies = m_distributionCount == 0 ? 1 : m_distributionCount;
        if (m_distributionCount != 0 || m_distributionCountTingle != 0.0f)
            copies = distributionCountTingleBlock(dab, copies, m_distributionCountTingle, index,
                                                  m_distributionCountControl);

        for (uint32_t copy = 0; copy < copies; ++copy) {
            LPPosition centre = p;
            float h = halfSize;
            if (t_distributionEnabled)
                centre = positionTingleBlock(dab, m_distribution, m_disTwoAxes, index, currentRadian(),
                                             m_distributionControl);
            const TextureObject::Record *tip = tipRecord;
            if (randomTips && m_texture) {
                const uint32_t choice = textureIndexTingleBlock(dab, m_numberOfTexture, m_textureTingleEnabled,
                                                                index, m_textureControl);
                tip = &m_texture->vertiesOfTextureIndex(choice);
            }
            RgbType colour = RgbTypeMake(m_red, m_green, m_blue);
            if (t_colorTendecy) {
                if (t_colorTingle)
                    colour = colorTingleBlock(dab, colour, RgbTypeMake(m_backRed, m_backGreen, m_backBlue),
                                              m_colorTingle, index, m_colorControl);
                // Runs on the blended colour, so the shift applies to the mixture and not to the
                // brush colour alone.
                if (t_hsvTingle) colour = hsvTingleBlock(colour, m_hueTingle, m_saturationTingle, m_brightnessTingle);
            }
            const float random = float(m_isDebug ? double(PreRandD(index)) : drand48());
            const float flow = std::min(sizeFactor, 1.0f) *
                               (t_transmissionTendecy ? flowTingleBlock(dab, m_flow, m_flowTingle, m_decay, m_minFlow,
                                                                        m_maxFlow, index, m_flowControl)
                                                      : m_flow);
            float angle = baseAngle;
            if (t_needRadianTingle)
                angle = radianTingleBlock(dab, baseAngle, currentRadian(), m_radianTingle, m_moveRadianEnable, index,
                                          m_radianControl);
            float copyRoundness = roundness;
            if (t_needRoundnessTingle)
                copyRoundness = roundnessTingleBlock(dab, roundness, m_roundnessTingle, m_minRoundness, index,
                                                     m_roundnessControl);
            if (copies != 1 && t_distributionEnabled)
                h = radiusTingleBlock(h, m_minRadius * m_radius * 0.5f, m_radiusTingle);
            float fx = m_flipX ? -1.0f : 1.0f, fy = m_flipY ? -1.0f : 1.0f;
            // The random bit toggles the fixed flip, so with the jitter on, both orientations
            // occur whatever m_flipX says.
            if (m_flipXTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fx = -fx;
            if (m_flipYTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fy = -fy;

            // The square: half width h, half height h x roundness, mirrored,
            // turned by the angle and centred on the copy.
            const float cosA = std::cos(angle), sinA = std::sin(angle);
            float corners[4][2];
            static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                // Flip and roundness come before the turn, so they follow the tip's own axes. With
                // h = 10, roundness 0.5, no flip and a quarter turn, corner (1, -1) becomes (10,
                // -5) and lands at (5, 10) from the centre.
                const float ox = kCorners[k][0] * h * fx, oy = kCorners[k][1] * h * copyRoundness * fy;
                corners[k][0] = centre.x + ox * cosA - oy * sinA;
                corners[k][1] = centre.y + ox * sinA + oy * cosA;
            }
            // Two triangles sharing the diagonal from corner 0 to corner 2. Corner k reads its tip
            // coordinate from entries 2 + 2k and 3 + 2k of the record, so corner 2 uses 6 and 7.
            for (const int k : {0, 1, 2, 0, 2, 3}) {
                vertices.insert(vertices.end(), {corners[k][0], corners[k][1], (*tip)[size_t(2 + 2 * k)],
                                                 (*tip)[size_t(3 + 2 * k)], colour.r, colour.g, colour.b, flow,
                                                 random});
            }

            QSizeF extent(h, double(h) * copyRoundness);
            // A turned square reaches further than its half sides: 10 by 10 at 45 degrees extends
            // about 14.1. The scissor would cut off the corners if the box ignored this.
            if (t_needSizeTingle) extent = CGSizeApplyRotation(extent, angle);
            // One extra pixel on each side leaves room for soft edges and rounding: centre 100
            // with extent 10 covers 89 to 111.
            minX = std::min(minX, centre.x - extent.width() - 1);
            minY = std::min(minY, centre.y - extent.height() - 1);
            maxX = std::max(maxX, centre.x + extent.width() + 1);
            maxY = std::max(maxY, centre.y + extent.height() + 1);
        }
        // The dab's own position, not a scattered centre, so scatter does not disturb the
        // direction of the next dab.
        m_lastPosition = p;
    }

    if (!vertices.empty()) {
        // The union of every copy's box: each copy lies inside it.
        if (m_needScissor) {
            gl->glEnable(GL_SCISSOR_TEST);
            // GL counts scissor rows from the bottom while the box counts from the top: with a
            // height of 1000, rows 200 to 300 start at 700. Negative sizes are held at 0 because
            // glScissor rejects them. The test is still enabled on return.
            gl->glScissor(int(std::nearbyint(minX)), int(std::nearbyint(bufferHeight - maxY)),
                          std::max(0, int(std::nearbyint(maxX - minX))), std::max(0, int(std::nearbyint(maxY - minY))));
        }
        // Must precede glVertexAttribPointer, which records the buffer bound at that moment.
        m_vertexBuffer.upload(gl, vertices.data(), GLsizeiptr(vertices.size() * sizeof(float)));
        const struct {
            const char *name;
            // Sizes and offsets count floats: a_rand at 8 starts at byte 32 of a 36-byte corner.
            GLint size;
            size_t offset;
        } attributes[] = {{"a_position", 2, 0}, {"a_texCoord", 2, 2}, {"a_color", 4, 4}, {"a_rand", 1, 8}};
        for (const auto &attribute : attributes) {
            const GLuint location = program.attributeIndex(QLatin1String(attribute.name));
            // The program has no active attribute of this name, and -1 is not a valid index for
            // the calls below.
            if (location == GLuint(-1)) continue;
            gl->glVertexAttribPointer(location, attribute.size, GL_FLOAT, GL_FALSE, kFloatsPerCorner * sizeof(float),
                                      reinterpret_cast<const void *>(attribute.offset * sizeof(float)));
            gl->glEnableVertexAttribArray(location);
        }
        gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / kFloatsPerCorner));
        STROKARA_LOG_GL_ERRORS();
    }

    // Cuts the box to the buffer: with a width of 100, edges at -5 and 30 give x = 0 and width 30.
    const double x = std::max(0.0, minX), y = std::max(0.0, minY);
    return QRectF(x, y, std::max(0.0, std::min(maxX, bufferWidth) - x), std::max(0.0, std::min(maxY, bufferHeight) - y));
}

} // namespace strokara
