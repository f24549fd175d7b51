// Reading the canvas picture back and stamping pictures and pixel blocks in.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/canvas/OVDrawViewRects.h"
#include "strokara/gl/ESContext.h"
#include "strokara/gl/GLFunctions.h"
#include "strokara/render/ESImageRender.h"

#include <cmath>

namespace strokara {

namespace {

// A reading rectangle is usable when it lies inside the canvas and is at
// least one pixel each way.
bool isReadable(const QRectF &rect, QSizeF canvas)
{
    // The far edges are inclusive: on a 100 x 100 canvas a 10 x 10 rectangle at (90, 90) passes,
    // and one at (91, 90) fails because 101 exceeds 100.
    return rect.width() >= 1 && rect.height() >= 1 && rect.x() >= 0 && rect.y() >= 0 &&
           rect.x() + rect.width() <= canvas.width() && rect.y() + rect.height() <= canvas.height();
}

// The shift of a picture's centre when it turns about `anchor` (picture
// coordinates from its top-left corner) instead of about its centre.
QPointF offsetWithCenter(QPointF center, QPointF anchor, float radian)
{
    // Angles this small count as no turn, and the exact zero returned lets the caller test the
    // shift with isNull().
    if (std::fabs(radian) < 0.0001f) return QPointF(0, 0);
    const QPointF d = anchor - center;
    const double c = std::cos(radian), s = std::sin(radian);
    const QPointF turned(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
    // For a centre (50, 50), an anchor (100, 50) and a quarter turn, d is (50, 0) and turned is
    // (0, 50), which gives (-50, 50). Subtracting that from the centre moves it by (50, -50), and
    // the anchor stays where it was before the turn.
    return turned - d;
}

} // namespace

// ---- Reading

QImage OVDrawView::image()
{
    if (!m_context) return {};
    return m_context->image();
}

QImage OVDrawView::imageWithRect(QRectF rect) { return newCGImageWithRect(rect); }

QImage OVDrawView::newCGImageWithRect(QRectF rect)
{
    if (!m_context) return {};
    syncScale();
    const QRectF r = m_needScale ? CGRectApplyScale(rect, m_scale) : rect;
    // The check is made on the scaled rectangle, since bufferSize() is in canvas pixels; a
    // rectangle that reaches outside is refused whole, not cropped.
    if (!isReadable(r, bufferSize())) return {};
    return m_context->newCGImageWithRect(r);
}

void OVDrawView::readData(void *buffer, QRectF rect)
{
    syncScale();
    // The rectangle read is the scaled one, so the caller must size the buffer for that and not
    // for the rectangle passed in.
    readDataBufferRect(buffer, m_needScale ? CGRectApplyScale(rect, m_scale) : rect);
}

void OVDrawView::readDataBufferRect(void *buffer, QRectF rect)
{
    // A refused read returns without a sign and leaves the buffer as it was.
    if (!buffer || !m_context || !isReadable(rect, bufferSize())) return;
    m_context->readData(buffer, rect);
}

// ---- Stamping

void OVDrawView::drawImage(const QImage &image, QRectF rect, bool isUndo)
{
    drawImage(image, rect.size(), rect.center(), 0, isUndo);
}

void OVDrawView::drawImage(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo)
{
    stampImage(&image, nullptr, QSizeF(), size, center, radian, isUndo, false, true);
}

void OVDrawView::drawImage(const QImage &image, QSizeF size, QPointF center, float radian, QPointF anchorPoint)
{
    const QPointF shift =
        offsetWithCenter(QPointF(size.width() / 2, size.height() / 2), anchorPoint, radian);
    drawImage(image, size, shift.isNull() ? center : center - shift, radian, false);
}

void OVDrawView::drawData(const void *bytes, QSizeF dataSize, QRectF rect, bool isUndo)
{
    drawData(bytes, dataSize, rect.size(), rect.center(), 0, isUndo);
}

void OVDrawView::drawData(const void *bytes, QSizeF dataSize, QSizeF size, QPointF center, float radian, bool isUndo)
{
    stampImage(nullptr, bytes, dataSize, size, center, radian, isUndo, false, true);
}

void OVDrawView::setImage(const QImage &image, QRectF rect, bool isUndo)
{
    setImage(image, rect.size(), rect.center(), 0, isUndo);
}

void OVDrawView::setImage(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo)
{
    // Scaled here because setImageInBufferSize() passes convert as false. With an outScale() of 2,
    // a 50 x 50 picture is stamped as 100 x 100. For an undo the numbers are already canvas
    // pixels.
    if (!isUndo) {
        size = CGSizeApplyScale(size, outScale());
        center = CGPointApplyScale(center, outScale());
    }
    setImageInBufferSize(image, size, center, radian, isUndo);
}

void OVDrawView::setImageInBufferRect(const QImage &image, QRectF rect, bool isUndo)
{
    setImageInBufferSize(image, rect.size(), rect.center(), 0, isUndo);
}

void OVDrawView::setImageInBufferSize(const QImage &image, QSizeF size, QPointF center, float radian, bool isUndo)
{
    // The last two arguments pick replacing instead of blending, and no conversion, since size and
    // centre are given in canvas pixels.
    stampImage(&image, nullptr, QSizeF(), size, center, radian, isUndo, true, false);
}

void OVDrawView::setData(const void *bytes, QSizeF dataSize, QRectF rect, bool isUndo)
{
    setData(bytes, dataSize, rect.size(), rect.center(), 0, isUndo);
}

void OVDrawView::setData(const void *bytes, QSizeF dataSize, QSizeF size, QPointF center, float radian, bool isUndo)
{
    stampImage(nullptr, bytes, dataSize, size, center, radian, isUndo, true, true);
}

void OVDrawView::stampImage(const QImage *image, const void *bytes, QSizeF dataSize, QSizeF size, QPointF center,
                            float radian, bool isUndo, bool replace, bool convert)
{
    // The drawImage(), drawData() and setData() calls all end here with view sizes to convert; on
    // the undo path the sizes are in canvas pixels and must not be scaled twice.
    if (convert && !isUndo) {
        size = CGSizeApplyScale(size, outScale());
        center = CGPointApplyScale(center, outScale());
    }
    const bool isBlock = image == nullptr;
    // A null image pointer means the source is the pixel block in bytes, which then needs a
    // non-empty dataSize.
    if (isBlock ? (bytes == nullptr || dataSize.isEmpty()) : image->isNull()) return;
    if (size.width() == 0 && size.height() == 0) return;
    if (!m_context || !m_esRender) return;
    // Set after the checks above, so a stamp that was turned down does not lead markAction() to
    // store an unchanged picture.
    if (!isUndo) m_edited = true;

    m_context->beginRenderForType(ESContext::Display);
    m_esRender->setBlendType(replace ? 2 : 1);
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    // The whole picture is drawn as one dab. Its size holds the width alone, and the height
    // follows from the roundness: 200 x 50 becomes size 200 with roundness 0.25.
    const LPPoint dab{{float(center.x()), float(center.y())}, float(size.width()), {1, 1, 1}};
    m_esRender->setFlipX(false);
    m_esRender->setFlipY(isBlock);
    m_esRender->setUseLargeTexture(true);
    m_esRender->setRadian(radian);
    m_esRender->setOpacity(1);
    m_esRender->setFlow(1);
    m_esRender->setRepeatedlyRenderEnabled(false);
    if (isBlock)
        m_esRender->setTextureData(bytes, dataSize, GL_TEXTURE0);
    else
        m_esRender->setTextureImage(*image, GL_TEXTURE0);
    // The test avoids a division by zero for a picture that has a height but no width.
    m_esRender->setRoundness(size.width() > 0 ? size.height() / size.width() : 0.0);

    // Clipping applies while endWithRecognition() puts the old picture back, so that pixels
    // outside the stroke's rectangle are not rewritten.
    const bool scissored = isBlock && replace && m_globalScissor;
    if (scissored) {
        const QSizeF canvas = bufferSize();
        const QRectF s = m_scissorRect;
        if (QOpenGLFunctions_3_2_Core *gl = currentGL()) {
            gl->glEnable(GL_SCISSOR_TEST);
            // OpenGL counts scissor rows from the bottom edge, so y is the distance below the
            // rectangle: on a canvas 1000 high, a top of 100 and a height of 50 give 850.
            gl->glScissor(int(std::nearbyint(float(s.x()))), int(std::nearbyint(float(canvas.height() - s.bottom()))),
                          int(std::nearbyint(float(s.width()))), int(std::nearbyint(float(s.height()))));
        }
        m_esRender->setNeedScissor(false);
    }
    QRectF covered = roundedRect(m_esRender->drawPoints(&dab, 1));
    if (scissored) {
        m_esRender->setNeedScissor(true);
        // The dab spans the full block, but nothing outside the scissor can have changed, so its
        // larger rectangle is thrown away.
        covered = m_scissorRect;
        m_updateRect = m_scissorRect;
    }
    m_updateRect = uniteRects(m_updateRect, covered);
    m_context->finishRender();
    update();
    // Strokes use the same renderer, so the blend type and repeat setting changed above are put
    // back.
    restoreCompositing();

    // endWithRecognition() decides about the background itself once the shape is known; updating
    // here would also take in the canvas before the shape is drawn.
    if (isBlock && replace && m_neglectTextureUpdate) return;
    if (isUndo) {
        updateBGImage(m_curImageData);
    } else {
        // Outside undo each accepted stamp may become an undo step of its own, subject to the wait
        // in markAction().
        updateBGImage(m_autoMark ? markAction() : std::nullopt);
        if (isSmudgeType()) updateSmudgeBGTexture();
    }
}

void OVDrawView::restoreCompositing()
{
    if (!m_esRender) return;
    m_esRender->setBlendType(m_blendType);
    // The custom shader belongs to blend type 0 alone; for the other types the string is kept but
    // not loaded.
    if (m_blendType == 0 && !m_blendFragmentShaderString.isEmpty())
        m_esRender->useProgramWithVertexShaderString(ESImageRender::imageRenderVertexShaderString(),
                                                     m_blendFragmentShaderString);
    m_esRender->setRepeatedlyRenderEnabled(needRepeatedlyRender());
}

} // namespace strokara
