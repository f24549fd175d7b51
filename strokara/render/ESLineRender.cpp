#include "strokara/render/ESLineRender.h"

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

const char kLineVertexShader[] = "Shaders.bundle/Line_Mac.vsh";
const char kLineFragmentShader[] = "Shaders.bundle/Line_Mac.fsh";

constexpr float kEpsilon = 0.00001f;

float s_currentRadian = 0.0f;

bool anyWeight(LPControlParams control)
{
    return control.pressure != 0.0f || control.altitude != 0.0f || control.speed != 0.0f;
}

GLint unitNumber(GLenum unit) { return GLint(unit) - GLint(GL_TEXTURE0); }

void colourComponents(const QColor &color, float &red, float &green, float &blue)
{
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

ESLineRender::ESLineRender() : ESBaseRender()
{
    setVertexShaderString(QString(), QString());
    m_maskScale = 1.0f;
    m_roundness = 1.0f;
}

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
    m_lastPosition = {0, 0};
    const double random = m_isDebug ? double(PreRandD(1)) : drand48();
    m_startRadian = float(2.0 * M_PI * random);
}

bool ESLineRender::needMoveRadianSupport() const
{
    return m_moveRadianEnable || m_startRadianEnable || (m_distribution != 0.0f && !m_disTwoAxes);
}

float ESLineRender::radianWithPosition(LPPosition from, LPPosition to) { return -radianBlock(from, to); }

float ESLineRender::currentRadian() { return s_currentRadian; }

void ESLineRender::setCurrentRadian(float radian) { s_currentRadian = radian; }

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
    colourComponents(color, m_backRed, m_backGreen, m_backBlue);
}

void ESLineRender::setMaskImage(const QImage &image)
{
    m_maskImage = image;
    if (image.isNull()) return;
    m_maskTexture.reset();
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
    t_colorTingle = m_colorTingle > kEpsilon || anyWeight(m_colorControl);
    t_hsvTingle = m_hueTingle > kEpsilon || m_saturationTingle > kEpsilon || m_brightnessTingle > kEpsilon;
    t_colorTendecy = t_colorTingle || t_hsvTingle;
}

void ESLineRender::updateTransmissionTempVariable()
{
    t_needFlowTingle = m_flowTingle > kEpsilon || m_decay != 0.0f || anyWeight(m_flowControl);
    t_transmissionTendecy = t_needFlowTingle;
}

void ESLineRender::updateTextureTempVariable()
{
    t_mulTextures = m_texture && m_texture->vertiesCount() > 1 && m_numberOfTexture > 1;
}

void ESLineRender::updateRadianTempVariable()
{
    t_needRadianTingle = m_moveRadianEnable || m_radianTingle >= kEpsilon || anyWeight(m_radianControl);
    t_needSizeTingle = t_needRadianTingle || std::fabs(m_radian) > kEpsilon;
}

void ESLineRender::updateRoundnessTempVariable()
{
    t_needRoundnessTingle = m_roundnessTingle >= kEpsilon || anyWeight(m_roundnessControl);
}

void ESLineRender::updateDistributionTempVariable()
{
    t_distributionEnabled = m_distribution >= kEpsilon || anyWeight(m_distributionControl);
}

QRectF ESLineRender::drawPoints(const LPPoint *points, unsigned count)
{
    const double bufferWidth = m_bufferSize.width(), bufferHeight = m_bufferSize.height();
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (count == 0 || !points || !m_program || !gl) return QRectF(bufferWidth, bufferHeight, 0, 0);

    SetDebugModel(m_isDebug);
    const float roundness = m_roundness;
    const float baseAngle = m_radian + (m_startRadianEnable ? m_startRadian : 0.0f);

    // Six floats a corner: (x, y, 0, 1) then the tip coordinate (u, v).
    float vertices[24] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, -1, 1, 0, 1, 0, 0};
    const auto setTipCoordinates = [&vertices](const TextureObject::Record &record) {
        // Pairs 2-5: top left, top right, bottom right, bottom left.
        for (int corner = 0; corner < 4; ++corner) {
            vertices[corner * 6 + 4] = record[size_t(2 + corner * 2)];
            vertices[corner * 6 + 5] = record[size_t(3 + corner * 2)];
        }
    };

    ESProgram &program = *m_program;
    program.use();
    const auto uniform = [&program](const char *name) { return GLint(program.uniformIndex(QLatin1String(name))); };
    gl->glBindVertexArray(program.vertexArrayObject());
    gl->glBindBuffer(GL_ARRAY_BUFFER, program.vertexBuffer());

    const bool useMask = m_needMaskTexture && !m_maskImage.isNull();
    gl->glUniform1i(uniform("u_useMask"), useMask ? 1 : 0);
    if (useMask && m_maskTexture && m_maskTexture->useAtPosition(m_maskTexturePositon)) {
        gl->glUniform1i(uniform("u_maskTexture"), unitNumber(m_maskTexturePositon));
        gl->glUniform2f(uniform("u_maskSize"), std::floor(m_maskScale * float(m_maskImage.width())),
                        std::floor(m_maskScale * float(m_maskImage.height())));
        const TextureObject::Record &mask = m_maskTexture->vertiesOfTextureIndex(0);
        const float s = mask[0], t = mask[1], bigS = mask[4], bigT = mask[5];
        const float w = float(m_maskTexture->pixSize().width()), h = float(m_maskTexture->pixSize().height());
        gl->glUniform4f(uniform("u_maskBaseCoord"), s + 1.0f / w, t + 1.0f / h, (bigS - s) - 2.0f / w,
                        (bigT - t) - 2.0f / h);
    }
    if (!t_colorTendecy) gl->glUniform4f(uniform("a_color"), m_red, m_green, m_blue, 1.0f);
    if (m_colorFul) {
        gl->glUniform1f(uniform("u_hueTingle"), t_hsvTingle ? m_hueTingle : 0.0f);
        gl->glUniform1f(uniform("u_saturationTingle"), t_hsvTingle ? m_saturationTingle : 0.0f);
        gl->glUniform1f(uniform("u_brightnessTingle"), t_hsvTingle ? m_brightnessTingle : 0.0f);
    }
    gl->glUniform1i(uniform("u_colorful"), m_colorFul ? 1 : 0);
    if (!t_transmissionTendecy) gl->glUniform1f(uniform("u_flow"), m_flow);

    const GLuint position = program.attributeIndex(QStringLiteral("a_position"));
    const GLuint texCoord = program.attributeIndex(QStringLiteral("a_texCoord"));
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

    const bool randomTips = t_mulTextures && (m_textureTingleEnabled || anyWeight(m_textureControl));
    const bool tipBound = m_texture && m_texture->useAtPosition(m_textureUnit);
    if (!randomTips && tipBound) setTipCoordinates(m_texture->vertiesOfTextureIndex(0));
    gl->glUniform1i(uniform("u_brushTexture"), unitNumber(m_textureUnit));
    if (!t_needRadianTingle) gl->glUniform1f(uniform("a_radian"), baseAngle);
    gl->glUniform2f(uniform("u_viewSize"), float(bufferWidth), float(bufferHeight));
    if (!t_needRoundnessTingle) gl->glUniform1f(uniform("u_roundness"), roundness);
    STROKARA_LOG_GL_ERRORS();

    double minX = bufferWidth, minY = bufferHeight, maxX = 0, maxY = 0;
    float sizeFactor = 1.0f;
    const GLint centerUniform = uniform("a_center"), sizeUniform = uniform("a_pointSize");
    const GLint flipUniform = uniform("a_flip"), flowUniform = uniform("u_flow");

    for (unsigned i = 0; i < count; ++i) {
        const LPPoint &dab = points[i];
        ++m_pointIndex;
        const int32_t index = int32_t(m_pointIndex);
        const LPPosition p = dab.position;
        float r = dab.radius;
        if (m_lineProcessType & 2) sizeFactor = r / 3.0f;
        if (m_lineProcessType & 1) r = std::max(3.0f, r);
        const float halfSize = r / 2.0f;

        if (needMoveRadianSupport() && (p.x != m_lastPosition.x || p.y != m_lastPosition.y)) {
            if (m_pointIndex == 1 || (m_lastPosition.x == 0 && m_lastPosition.y == 0)) {
                if (i == 0 && count >= 2) {
                    s_currentRadian = radianWithPosition(points[0].position, points[1].position);
                } else {
                    // No direction yet for a lone first dab: it is not drawn.
                    m_lastPosition = p;
                    continue;
                }
            } else {
                s_currentRadian = radianWithPosition(m_lastPosition, p);
            }
        }

        uint32_t copies = m_distributionCount == 0 ? 1 : m_distributionCount;
        if (m_distributionCount != 0 || m_distributionCountTingle != 0.0f)
            copies = distributionCountTingleBlock(dab, copies, m_distributionCountTingle, index,
                                                  m_distributionCountControl);

        for (uint32_t copy = 0; copy < copies; ++copy) {
            LPPosition centre = p;
            float h = halfSize;
            if (t_distributionEnabled)
                centre = positionTingleBlock(dab, m_distribution, m_disTwoAxes, index, s_currentRadian,
                                             m_distributionControl);
            if (randomTips && m_texture) {
                const uint32_t tip = textureIndexTingleBlock(dab, m_numberOfTexture, m_textureTingleEnabled, index,
                                                             m_textureControl);
                setTipCoordinates(m_texture->vertiesOfTextureIndex(tip));
            }
            if (t_colorTendecy) {
                RgbType colour = RgbTypeMake(m_red, m_green, m_blue);
                if (t_colorTingle)
                    colour = colorTingleBlock(dab, colour, RgbTypeMake(m_backRed, m_backGreen, m_backBlue),
                                              m_colorTingle, index, m_colorControl);
                if (t_hsvTingle) colour = hsvTingleBlock(colour, m_hueTingle, m_saturationTingle, m_brightnessTingle);
                gl->glUniform4f(uniform("a_color"), colour.r, colour.g, colour.b, 1.0f);
            }
            const double random = m_isDebug ? double(PreRandD(index)) : drand48();
            if (m_colorFul) gl->glUniform1f(uniform("u_rand"), float(random));
            const float flow = t_transmissionTendecy ? flowTingleBlock(dab, m_flow, m_flowTingle, m_decay, m_minFlow,
                                                                       m_maxFlow, index, m_flowControl)
                                                     : m_flow;
            gl->glUniform1f(flowUniform, std::min(sizeFactor, 1.0f) * flow);
            float angle = baseAngle;
            if (t_needRadianTingle) {
                angle = radianTingleBlock(dab, baseAngle, s_currentRadian, m_radianTingle, m_moveRadianEnable, index,
                                          m_radianControl);
                gl->glUniform1f(uniform("a_radian"), angle);
            }
            float copyRoundness = roundness;
            if (t_needRoundnessTingle) {
                copyRoundness = roundnessTingleBlock(dab, roundness, m_roundnessTingle, m_minRoundness, index,
                                                     m_roundnessControl);
                gl->glUniform1f(uniform("u_roundness"), copyRoundness);
            }
            if (copies != 1 && t_distributionEnabled)
                h = radiusTingleBlock(h, m_minRadius * m_radius * 0.5f, m_radiusTingle);
            gl->glUniform1f(sizeUniform, h);

            float fx = m_flipX ? -1.0f : 1.0f, fy = m_flipY ? -1.0f : 1.0f;
            if (m_flipXTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fx = -fx;
            if (m_flipYTingle && ((m_isDebug ? PreRandI(index) : std::rand()) & 1)) fy = -fy;
            gl->glUniform2f(flipUniform, fx, fy);
            gl->glUniform2f(centerUniform, centre.x, centre.y);

            QSizeF extent(h, double(h) * copyRoundness);
            if (t_needSizeTingle) extent = CGSizeApplyRotation(extent, angle);
            minX = std::min(minX, centre.x - extent.width() - 1);
            minY = std::min(minY, centre.y - extent.height() - 1);
            maxX = std::max(maxX, centre.x + extent.width() + 1);
            maxY = std::max(maxY, centre.y + extent.height() + 1);
            if (m_needScissor) {
                gl->glEnable(GL_SCISSOR_TEST);
                gl->glScissor(int(std::nearbyint(minX)), int(std::nearbyint(bufferHeight - maxY)),
                              std::max(0, int(std::nearbyint(maxX - minX))),
                              std::max(0, int(std::nearbyint(maxY - minY))));
            }
            gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(vertices)), vertices, GL_DYNAMIC_DRAW);
            pointAttributes();
            gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            STROKARA_LOG_GL_ERRORS();
        }
        m_lastPosition = p;
    }

    const double x = std::max(0.0, minX), y = std::max(0.0, minY);
    return QRectF(x, y, std::max(0.0, std::min(maxX, bufferWidth) - x), std::max(0.0, std::min(maxY, bufferHeight) - y));
}

} // namespace strokara
