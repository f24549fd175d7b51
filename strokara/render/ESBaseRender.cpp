/*
 * Keeps linked GL programs in a cache keyed by their two source texts, loads those texts from
 * resources, builds the brush-tip texture and draws one quad per dab. Program selection runs
 * through setVertexShaderString, which fills in defaults, then useProgramWithVertexShaderString,
 * which looks the pair up, links it if absent and makes it current. The cache entry and m_program
 * share ownership of the current program. Colour, flow and buffer size are merely stored by their
 * setters and reach the program as uniforms in drawPoints, so they can change between draws
 * without relinking. A draw needs a program selected beforehand and a current context.
 */
#include "strokara/render/ESBaseRender.h"

#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"
#include "strokara/gl/ResourceLocator.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

namespace strokara {
namespace {

const char kBaseVertexShader[] = "Shaders.bundle/BaseLine_Mac.vsh";
const char kBaseFragmentShader[] = "Shaders.bundle/BaseLine_Mac.fsh";

constexpr unsigned kMaxTipImages = 16;

// The unit square: four vertices of four floats, the corners first.
constexpr float kUnitSquare[16] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};

} // namespace

// Selects no program, so drawPoints draws nothing until setVertexShaderString succeeds. Virtual
// calls made here would reach this class's defaults and not a subclass's.
ESBaseRender::ESBaseRender() = default;

ESBaseRender::ESBaseRender(QSizeF bufferSize) : ESBaseRender()
{
    m_bufferSize = bufferSize;
}

ESBaseRender::~ESBaseRender()
{
    // Clearing the cache leaves the current program alive through m_program; the reset after it
    // drops the renderer's last reference.
    m_programObjects.clear();
    m_program.reset();
    m_texture.reset();
}

std::unique_ptr<ESBaseRender> ESBaseRender::initWithVertexShaderFromString(const QString &vertexShaderString,
                                                                           const QString &fragmentShaderString)
{
    auto render = std::make_unique<ESBaseRender>();
    if (!render->setVertexShaderString(vertexShaderString, fragmentShaderString)) return nullptr;
    return render;
}

bool ESBaseRender::setVertexShaderString(const QString &vertexShaderString, const QString &fragmentShaderString)
{
    // Only a null text is replaced. An empty but non-null one goes on as real source, which is why
    // stringWithPath keeps the two apart.
    const QString vertex = vertexShaderString.isNull() ? defaultVertexShaderString() : vertexShaderString;
    const QString fragment = fragmentShaderString.isNull() ? defaultFragmentShaderString() : fragmentShaderString;
    return useProgramWithVertexShaderString(vertex, fragment);
}

QString ESBaseRender::baseRenderVertexShaderString()
{
    return stringWithFileName(QLatin1String(kBaseVertexShader));
}

QString ESBaseRender::baseRenderFrangmentShaderString()
{
    return stringWithFileName(QLatin1String(kBaseFragmentShader));
}

// Runs between the construction and the link of a new program, as GL attribute bindings take
// effect only at link time. drawPoints looks up just a_position as an attribute and sets the other
// three as uniforms.
void ESBaseRender::bindAttributeForProgram(ESProgram &program)
{
    for (const char *name : {"a_position", "a_center", "a_pointSize", "a_color"})
        program.addAttribute(QLatin1String(name));
}

ESProgromObject *ESBaseRender::programObjectWithVertexShaderString(const QString &vertexShaderString,
                                                                   const QString &fragmentShaderString) const
{
    // Compares whole texts, entry by entry. The pointer returned is owned by the cache: it
    // survives later additions, since the vector holds unique_ptrs, but not removal of the entry
    // or setProgramObjects.
    for (const auto &entry : m_programObjects) {
        if (entry->vertexShaderString() == vertexShaderString &&
            entry->fragmentShaderString() == fragmentShaderString)
            return entry.get();
    }
    return nullptr;
}

bool ESBaseRender::isExistWithVertexShaderString(const QString &vertexShaderString,
                                                 const QString &fragmentShaderString) const
{
    return programObjectWithVertexShaderString(vertexShaderString, fragmentShaderString) != nullptr;
}

// False means either that the pair is already cached or that it could not be built, so
// useProgramWithVertexShaderString ignores the result and looks the pair up again.
bool ESBaseRender::addProgramWithVertexShaderString(const QString &vertexShaderString,
                                                    const QString &fragmentShaderString)
{
    if (isExistWithVertexShaderString(vertexShaderString, fragmentShaderString)) return false;
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return false;
    gl->glUseProgram(0);
    auto program = std::make_shared<ESProgram>(vertexShaderString, fragmentShaderString);
    bindAttributeForProgram(*program);
    // A program that fails to link is dropped here and not cached, so the next request for the
    // same pair compiles it again.
    if (!program->link()) return false;
    m_programObjects.push_back(
        std::make_unique<ESProgromObject>(std::move(program), vertexShaderString, fragmentShaderString));
    return true;
}

bool ESBaseRender::useProgramWithVertexShaderString(const QString &vertexShaderString,
                                                    const QString &fragmentShaderString)
{
    if (!isExistWithVertexShaderString(vertexShaderString, fragmentShaderString))
        addProgramWithVertexShaderString(vertexShaderString, fragmentShaderString);
    ESProgromObject *entry = programObjectWithVertexShaderString(vertexShaderString, fragmentShaderString);
    if (!entry) return false;
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glUseProgram(0);
    // The program and its two texts change together, and only once the entry is known to exist. A
    // failed switch therefore leaves all three as they were.
    m_program = entry->program();
    m_vertexShaderString = vertexShaderString;
    m_fragmentShaderString = fragmentShaderString;
    return true;
}

void ESBaseRender::removeProgramWithVertexShaderString(const QString &vertexShaderString,
                                                       const QString &fragmentShaderString)
{
    ESProgromObject *entry = programObjectWithVertexShaderString(vertexShaderString, fragmentShaderString);
    if (!entry) return;
    if (entry->program() == m_program) {
        // Moves to the defaults before the entry goes. If they cannot be built, m_program is still
        // the one being removed, and the check below clears it in that case too.
        setVertexShaderString(QString(), QString());
        // The default pair is this very entry: the renderer is left without a program.
        if (entry->program() == m_program) m_program.reset();
    }
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glUseProgram(0);
    // Searched only now because selecting the defaults can append to the vector, which would
    // invalidate an iterator taken earlier. The entry's own address does not move.
    const auto found = std::find_if(m_programObjects.begin(), m_programObjects.end(),
                                    [entry](const auto &candidate) { return candidate.get() == entry; });
    m_programObjects.erase(found);
}

// Entries of the old cache are destroyed, but the current program lives on through m_program even
// if the new cache does not contain it.
void ESBaseRender::setProgramObjects(std::vector<std::unique_ptr<ESProgromObject>> objects)
{
    m_programObjects = std::move(objects);
}

QString ESBaseRender::stringWithPath(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QString text = QString::fromLatin1(bytes);
    // An empty file has to give a non-null text, because null means that loading failed and makes
    // setVertexShaderString use its default.
    if (text.isNull()) text = QLatin1String("");
    return text;
}

QString ESBaseRender::stringWithFileName(const QString &name)
{
    return stringWithPath(ResourceLocator::pathForResource(name));
}

// Null stays null, so a failed load can still be told from an empty file. Characters outside
// Latin-1 are not preserved.
QByteArray ESBaseRender::sourceWithString(const QString &string)
{
    if (string.isNull()) return {};
    return string.toLatin1();
}

void ESBaseRender::setRenderColor(const QColor &color)
{
    m_renderColor = color;
    if (!color.isValid()) {
        m_red = m_green = m_blue = 0.0f;
        return;
    }
    const QColor rgb = color.toRgb();
    m_red = rgb.redF();
    m_green = rgb.greenF();
    m_blue = rgb.blueF();
}

void ESBaseRender::setTextureImage(const QImage &image, GLenum unit)
{
    // A null picture keeps the present tip. Otherwise the old texture is released before the new
    // one is built, and the unit is made active first because texture binding acts on the active
    // unit.
    if (image.isNull()) return;
    m_numberOfTexture = 1;
    m_texture.reset();
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glActiveTexture(unit);
    m_texture = TextureObject::initWithImage(image);
    m_textureUnit = unit;
}

void ESBaseRender::setTextureImages(const QList<QImage> &images, GLenum unit)
{
    if (images.isEmpty()) return;
    if (images.size() == 1) {
        setTextureImage(images.first(), unit);
        return;
    }
    m_numberOfTexture = unsigned(images.size());
    m_texture.reset();
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glActiveTexture(unit);
    // The size step follows the number of pictures: 4 give 256, 5 give 512 and 10 give 1024.
    const unsigned qualityType = images.size() < 5 ? 256 : (images.size() < 10 ? 512 : 1024);
    m_texture = TextureObject::initWithImages(images.mid(0, kMaxTipImages), qualityType);
    m_textureUnit = unit;
}

void ESBaseRender::setTextureData(const void *bytes, QSizeF size, GLenum unit)
{
    // The old tip is released whatever the arguments are, unlike in the picture setters, where a
    // null image or an empty list keeps it.
    m_numberOfTexture = 1;
    m_texture.reset();
    if (QOpenGLFunctions_3_2_Core *gl = currentGL()) gl->glActiveTexture(unit);
    m_texture = TextureObject::initWithData(bytes, size);
    m_textureUnit = unit;
}

void ESBaseRender::updateTextureAtOrigin(QPointF origin, QSizeF size, GLuint *texture, GLenum unit)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl || !texture) return;
    gl->glActiveTexture(unit);
    // A default QSizeF is -1 x -1, so an unset buffer size counts as 0 here.
    const int width = int(std::max(0.0, m_bufferSize.width()));
    const int height = int(std::max(0.0, m_bufferSize.height()));
    const int textureWidth = nextPowerOfTwo(width);
    const int textureHeight = nextPowerOfTwo(height);
    // The first call ignores origin and size: it allocates the texture and copies the whole buffer
    // area. A 1000 x 600 buffer gets 1024 x 1024 storage.
    if (*texture == 0) {
        gl->glGenTextures(1, texture);
        gl->glBindTexture(GL_TEXTURE_2D, *texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Power-of-two storage; only the buffer's own area is copied into it.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        if (width > 0 && height > 0) gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        gl->glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    // Rounds the two edges rather than origin and size, so adjoining rectangles share an edge:
    // origin 10.4 with width 5.4 gives columns 10 to 16. Clipping to the texture matters because
    // GL rejects a copy that reaches past it. The limits come from the present buffer size, so
    // they fit a texture created at that same size.
    const int x0 = std::max(0, int(std::nearbyint(origin.x())));
    const int y0 = std::max(0, int(std::nearbyint(origin.y())));
    const int x1 = std::min(int(std::nearbyint(origin.x() + size.width())), textureWidth);
    const int y1 = std::min(int(std::nearbyint(origin.y() + size.height())), textureHeight);
    gl->glBindTexture(GL_TEXTURE_2D, *texture);
    // Source and destination use the same coordinates, so a texel always matches the framebuffer
    // pixel at its own position.
    if (x1 > x0 && y1 > y0) gl->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x0, y0, x1 - x0, y1 - y0);
}

void ESBaseRender::clearWithRed(float red, float green, float blue, float alpha)
{
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    if (!gl) return;
    // glClear obeys the scissor test, so while that is enabled only the scissor box is cleared.
    gl->glClearColor(red, green, blue, alpha);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

QRectF ESBaseRender::drawPoints(const LPPoint *points, unsigned count)
{
    const double width = m_bufferSize.width(), height = m_bufferSize.height();
    QOpenGLFunctions_3_2_Core *gl = currentGL();
    // The inverted rectangle is what the bounds below would give for no dabs. Test it with
    // isEmpty() before uniting it: QRectF::united normalises the negative size and would yield the
    // whole buffer.
    if (count == 0 || !points || !m_program || !gl) return QRectF(width, height, -width, -height);

    m_program->use();
    // Flow is passed as the alpha; m_opacity plays no part in this drawing.
    gl->glUniform4f(GLint(m_program->uniformIndex(QStringLiteral("a_color"))), m_red, m_green, m_blue, m_flow);
    gl->glUniform2f(GLint(m_program->uniformIndex(QStringLiteral("u_viewSize"))), float(width), float(height));

    // The core profile draws only from a bound vertex array: use the program's own.
    gl->glBindVertexArray(m_program->vertexArrayObject());
    // Has to precede glVertexAttribPointer, which records the buffer bound at that moment and
    // reads its null pointer as offset 0.
    m_vertexBuffer.upload(gl, kUnitSquare, sizeof(kUnitSquare));
    const GLuint position = m_program->attributeIndex(QStringLiteral("a_position"));
    if (position != GLuint(-1)) {
        // Reads the first two floats of each four-float vertex; the stride skips the texture
        // coordinates.
        gl->glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        gl->glEnableVertexAttribArray(position);
    }

    const GLint center = GLint(m_program->uniformIndex(QStringLiteral("a_center")));
    const GLint pointSize = GLint(m_program->uniformIndex(QStringLiteral("a_pointSize")));
    // The start values are inverted so that a dab inside the buffer replaces them with its own
    // edges.
    double minX = width, minY = height, maxX = 0, maxY = 0;
    for (unsigned i = 0; i < count; ++i) {
        const LPPoint &dab = points[i];
        gl->glUniform2f(center, dab.position.x, dab.position.y);
        gl->glUniform1f(pointSize, dab.radius);
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // Half the side plus a margin of one pixel: a dab at x = 100 with radius 20 covers 89 to
        // 111. The result is not clipped, so a dab near the left edge gives a negative minX.
        const double extent = dab.radius / 2.0 + 1.0;
        minX = std::min(minX, dab.position.x - extent);
        minY = std::min(minY, dab.position.y - extent);
        maxX = std::max(maxX, dab.position.x + extent);
        maxY = std::max(maxY, dab.position.y + extent);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

} // namespace strokara
