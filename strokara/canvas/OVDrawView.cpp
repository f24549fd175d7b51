/*
 * Sets up and tears down the canvas widget, maps between view and canvas coordinates, and holds
 * the paint steps shared by its callers. Dabs go to a layer through drawPoints, updateImage
 * composites the m_tempRect area of a layer into the display buffer, and updateBGImage copies the
 * changed area into the background texture that the next composite starts from. m_updateRect
 * gathers what that copy still owes, and each layer's own rectangle tells whether the layer needs
 * clearing. The GL steps select their render target first, because they share one context.
 * paintEvent shows nothing but a read-back of the finished picture.
 */
#include "strokara/canvas/OVDrawView.h"

#include "strokara/canvas/CanvasPaintState.h"
#include "strokara/canvas/OVDrawViewRects.h"
#include "strokara/gl/ESContext.h"
#include "strokara/gl/GLErrorLog.h"
#include "strokara/gl/GLFunctions.h"
#include "strokara/gl/ResourceLocator.h"
#include "strokara/gl/TexturesTool.h"
#include "strokara/render/ESImageRender.h"
#include "strokara/render/ESLineRender.h"
#include "strokara/render/ESSmudgeRender.h"
#include "strokara/stroke/LineProcess.h"
#include "strokara/undo/CanvasHistory.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include <cmath>

namespace strokara {

namespace {
const char *const kSetUpTipName = "Texture.bundle/PS_brush_11.png";
} // namespace

// The scale is a divisor and must not be zero. With a scale of 2, a width of 101 gives 50.5 and
// rounds to 50, while 103 gives 51.5 and rounds to 52.
QSizeF CGSizeApplyScale(QSizeF size, QSizeF scale)
{
    return QSizeF(std::nearbyint(size.width() / scale.width()), std::nearbyint(size.height() / scale.height()));
}

QPointF CGPointApplyScale(QPointF point, QSizeF scale)
{
    // Narrowing comes before rounding and can decide a tie: 2.50000001 at scale 1 becomes 2.5f and
    // rounds to 2, where double precision would give 3.
    return QPointF(std::nearbyint(float(point.x() / scale.width())), std::nearbyint(float(point.y() / scale.height())));
}

QRectF CGRectApplyScale(QRectF rect, QSizeF scale)
{
    // Corner and size are rounded separately, so the far edge can shift: x 3 and width 3 at scale
    // 2 both become 2, which puts the right edge at 4 instead of 3.
    return QRectF(CGPointApplyScale(rect.topLeft(), scale), CGSizeApplyScale(rect.size(), scale));
}

OVDrawView::OVDrawView(QSizeF canvasSize, QWidget *parent)
    : QWidget(parent), m_paintState(std::make_unique<CanvasPaintState>())
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The widget gets its size before setUp, with the same truncation as the canvas, so that
    // updateScaleInfo finds both equal and starts at scale 1. A size of 800.7 x 600.2 gives 800 x
    // 600 for both.
    resize(QSize(int(canvasSize.width()), int(canvasSize.height())));
    setUp(QSizeF(std::trunc(canvasSize.width()), std::trunc(canvasSize.height())));
}

std::unique_ptr<OVDrawView> OVDrawView::create(QSizeF canvasSize, QWidget *parent)
{
    auto view = std::make_unique<OVDrawView>(canvasSize, parent);
    if (!view->isValid()) return nullptr;
    return view;
}

OVDrawView::~OVDrawView()
{
    // The history goes first, while the context and the renderers still exist.
    m_undoManager.reset();
    // Each renderer goes while its own target is selected, so that its GL
    // objects are deleted in this canvas's context; the context goes last.
    if (m_context) {
        m_context->beginRenderForType(ESContext::Line);
        m_extenRender.reset();
        m_context->beginRenderForType(ESContext::SubLine);
        m_subRender.reset();
        m_context->beginRenderForType(ESContext::Display);
        m_esRender.reset();
        m_context->beginRenderForType(ESContext::Smudge);
        m_smudgeRender.reset();
    }
    m_context.reset();
}

// Builds the context, then the renderers, then the brush defaults. When the buffers cannot be
// created the context is dropped, no renderer is made and m_valid stays false, which is how
// create() learns of the failure.
void OVDrawView::setUp(QSizeF canvasSize)
{
    if (!m_context) m_context = std::make_unique<ESContext>();
    const bool created = m_context->isValid() && m_context->createBufferWithSize(canvasSize);
    if (created) {
        m_context->changeToCurrentContext();
        ESContext::setEnable(false, GL_STENCIL_TEST);
        ESContext::setEnable(false, GL_DEPTH_TEST);
        ESContext::setEnable(false, GL_SCISSOR_TEST);
    }
    m_context->setViewSize(QSizeF(m_context->backingWidth(), m_context->backingHeight()));
    if (!created) {
        m_context.reset();
    } else {
        const QSizeF size = bufferSize();
        // A target of this context is selected before the renderers are built, since GL objects
        // belong to whichever context is current. The line, sub-line and smudge textures keep
        // units 4, 5 and 7, and the background copy uses unit 3, so none displaces another.
        m_context->beginRenderForType(ESContext::Display);
        m_esRender = std::make_unique<ESImageRender>(size);
        m_esRender->setBufferSize(size);
        m_esRender->setLineTextureID(m_context->lineTexture(), GL_TEXTURE4);
        m_esRender->setSubLineTextureID(m_context->subLineTexture(), GL_TEXTURE5);

        m_smudgeRender = std::make_unique<ESSmudgeRender>();
        m_smudgeRender->setBufferSize(size);
        m_smudgeRender->setSmudgeTextureID(m_context->smudgeTexture(), GL_TEXTURE7);

        m_extenRender = std::make_unique<ESLineRender>(size);
        m_extenRender->setRoundness(1);
        m_extenRender->setRenderColor(QColor::fromRgbF(1, 0, 0, 1));

        m_subRender = std::make_unique<ESLineRender>(size);
        m_subRender->setRoundness(1);
        m_subRender->setRadianTingle(1);
        m_subRender->setRenderColor(QColor::fromRgbF(1, 1, 1, 1));

        // If the picture cannot be loaded, the main tip list is left alone, while the sub-line tip
        // receives the null image.
        const QImage tip(ResourceLocator::pathForResource(QString::fromUtf8(kSetUpTipName)));
        if (!tip.isNull()) setTextureImages({tip});
        setSlTextureImage(tip);
    }

    m_scale = QSizeF(1, 1);
    updateScaleInfo();
    if (m_context) clear();
    if (!m_context) return;

    m_blendType = 1;
    // The parameter blocks must exist before any setter that goes through setBothBlocks, which
    // writes straight into them.
    setUpParameterBlocks();

    setBrushType(0);
    setBlendType(1);
    setMoistQuantity(0.3f);
    setLoadQuantity(1);
    setMixQuantity(1);
    setSmudgeControlValue(25);
    setSmudgeControl(true);
    setRadius(32);
    setPointsDistance(0.15f);
    setRadian(0);
    setRoundness(1);
    setFlow(1);
    setOpacity(1);
    setSensitivity(50);
    setMinRadius(0.23f);
    setSmoothEnabled(true);
    setSpeedSencitive(0.3f);
    setPointsDistanceEnabled(true);
    setStartRadius(0.3f);
    setStrokeControlValue(0);
    setEndRadius(0.23f);
    setTrackNum(0);
    setRadiusTingle(0);
    setRecogPointScale(1);

    // The whole canvas is marked as changed so that the background texture starts as a full copy
    // of the cleared display buffer.
    m_updateRect = QRectF(QPointF(0, 0), bufferSize());
    updateBGImage(loadUndoManager());

    m_recognition.beginStroke();
    setEnableRecogition(false);
    setShapesMark(CanvasRecognition::kDefaultShapesMark);
    setAdjustCancelLine(true);

    m_textureTool = std::make_unique<TexturesTool>();
    setTextureType(1);
    setEnableDevicePress(true);
    setNormalPress(0.9f);
    setHardness(0);

    // Set last, so isValid() is true only for a canvas that went through every step above.
    m_valid = true;
}

// Both blocks start as copies of lpDefaultParaObj and are then adjusted. The property calls name
// no block and act on the one selected last, so each group of values must follow its own select
// call.
void OVDrawView::setUpParameterBlocks()
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_subLineParaObj = std::make_unique<LPParaObj>(lpDefaultParaObj);
    m_lineParaObj = std::make_unique<LPParaObj>(lpDefaultParaObj);

    selectSubLineBlock();
    lpSetPropertyb(2, true);
    lpSetPropertyf(3, 0.25f);
    lpSetPropertyf(1, 32);
    lpSetPropertyf(13, 0.2f);
    lpSetPropertyf(14, 50);
    lpSetPropertyf(20, 0.5f);
    lpSetPropertyf(5, 0);
    lpSetPropertyf(6, 0);
    lpSetPropertyf(7, 0);
    lpSetPropertyf(8, 0);
    lpSetPropertyf(9, 1);
    lpSetPropertyf(10, 1);
    lpSetPropertyf(16, 1);
    lpSetPropertyf(18, 0);

    // Properties 5, 9, 10, 14, 16 and 18 are set for the sub line only; here they keep the values
    // of lpDefaultParaObj. The line block is also the one left selected at the end.
    selectLineBlock();
    lpSetPropertyf(1, 5);
    lpSetPropertyb(2, true);
    lpSetPropertyf(3, 0.25f);
    lpSetPropertyf(6, 0);
    lpSetPropertyf(7, 0);
    lpSetPropertyf(8, 0);
    lpSetPropertyf(13, 0.2f);
    lpSetPropertyf(20, 0.5f);
}

// Hands the stroke engine a plain pointer while this canvas keeps ownership. Callers here hold a
// CanvasPaintState::Scope, so the selection lands in this canvas's own engine state.
void OVDrawView::selectLineBlock() { lpSetParaObj(m_lineParaObj.get()); }

void OVDrawView::selectSubLineBlock() { lpSetParaObj(m_subLineParaObj.get()); }

// Writes one property to both blocks and leaves the line block selected, whichever was selected
// before.
void OVDrawView::setBothBlocks(int32_t id, float value)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    selectSubLineBlock();
    lpSetPropertyf(id, value);
    selectLineBlock();
    lpSetPropertyf(id, value);
}

// ---- Geometry

QSizeF OVDrawView::bufferSize() const
{
    // Without a context this is a default QSizeF, which counts as empty; updateScaleInfo relies on
    // that to stop before dividing.
    return m_context ? QSizeF(m_context->backingWidth(), m_context->backingHeight()) : QSizeF();
}

QSizeF OVDrawView::scale() const
{
    syncScale();
    return m_needScale ? m_scale : QSizeF(1, 1);
}

bool OVDrawView::needScale() const
{
    syncScale();
    return m_needScale;
}

QSizeF OVDrawView::outScale() const
{
    syncScale();
    return m_outScale;
}

// Lets the const getters refresh a stale scale. It costs one comparison while the widget keeps its
// size.
void OVDrawView::syncScale() const
{
    if (m_scaledFrame != size()) const_cast<OVDrawView *>(this)->updateScaleInfo();
}

void OVDrawView::updateScaleInfo()
{
    // Recorded before the early return below, so a canvas without buffers does not recompute on
    // each query.
    m_scaledFrame = size();
    const QSizeF frame = size();
    const QSizeF canvas = bufferSize();
    if (canvas.isEmpty()) return;
    m_needScale = frame.width() != canvas.width() || frame.height() != canvas.height();
    // View size over canvas size: an 800 x 600 canvas in a 400 x 300 widget gives 0.5 both ways.
    // The context is then told the view size, 800 * 0.5 = 400 by 600 * 0.5 = 300.
    m_scale = m_outScale = QSizeF(frame.width() / canvas.width(), frame.height() / canvas.height());
    if (m_context)
        m_context->setViewSize(QSizeF(canvas.width() * m_scale.width(), canvas.height() * m_scale.height()));
}

// At scale 0.5 the view point (10.3, 20) becomes (20.6, 40) and rounds to (21, 40). At scale 1 the
// point is returned as it came, fraction included.
QPointF OVDrawView::canvasPoint(QPointF viewPoint) const
{
    syncScale();
    return m_needScale ? CGPointApplyScale(viewPoint, m_scale) : viewPoint;
}

void OVDrawView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateScaleInfo();
}

// Goes from canvas to view, so it multiplies by the scale. The result grows outwards to whole
// pixels: canvas x 5 to 10 at scale 0.5 is 2.5 to 5, and the repaint covers 2 to 5, so no
// half-covered edge stays stale.
void OVDrawView::requestDisplay(QRectF canvasRect)
{
    const QSizeF s = scale();
    const QRectF view(canvasRect.x() * s.width(), canvasRect.y() * s.height(), canvasRect.width() * s.width(),
                      canvasRect.height() * s.height());
    update(view.toAlignedRect());
}

void OVDrawView::paintEvent(QPaintEvent *)
{
    if (!m_context) return;
    // The read-back is upright already (the GL rows are mirrored once there).
    const QImage picture = m_context->image();
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The whole picture is drawn even for a partial update; Qt clips it to the area that was
    // requested.
    painter.drawImage(QRectF(rect()), picture);
}

// ---- Clearing

void OVDrawView::clear()
{
    // All three layer rectangles are set to the full canvas because a layer with an empty
    // rectangle skips its clear. A 400 x 300 widget at scale 0.5 gives 800 x 600.
    const QRectF all = CGRectApplyScale(QRectF(rect()), scale());
    m_lineRenderRect = m_subLineRenderRect = m_smudgeRenderRect = all;
    clearOnline(true);
}

// Clears the layers that hold something, then the display buffer. The display buffer comes last
// because its step also refreshes the background texture and may mark an undo step.
void OVDrawView::clearOnline(bool online)
{
    m_edited = true;
    clearExtenBuffer();
    clearSubBuffer();
    clearSmudgeBuffer();
    clearESBufferOnline(online);
}

void OVDrawView::clearESBufferOnline(bool online)
{
    if (!m_context || !m_esRender) return;
    m_context->beginRenderForType(ESContext::Display);
    // The clear touches every pixel, so the full canvas joins the pending area; otherwise
    // updateBGImage would leave old paint in the background texture and the next composite would
    // bring it back.
    m_updateRect = uniteRects(m_updateRect, QRectF(QPointF(0, 0), bufferSize()));
    m_esRender->clear();
    if (online) m_context->finishRender();
    update();
    updateBGImage(m_autoMark ? markAction() : std::nullopt);
}

void OVDrawView::clearExtenBuffer()
{
    // An empty rectangle means nothing was recorded on this layer since its last clear, so the GL
    // work is skipped. Code that paints here must therefore extend m_lineRenderRect. The other two
    // layers follow the same rule.
    if (isEmptyRect(m_lineRenderRect) || !m_context || !m_extenRender) return;
    m_context->beginRenderForType(ESContext::Line);
    m_lineRenderRect = QRectF();
    m_extenRender->clear();
}

void OVDrawView::clearSubBuffer()
{
    if (isEmptyRect(m_subLineRenderRect) || !m_context || !m_subRender) return;
    m_context->beginRenderForType(ESContext::SubLine);
    m_subLineRenderRect = QRectF();
    m_subRender->clear();
}

void OVDrawView::clearSmudgeBuffer()
{
    if (isEmptyRect(m_smudgeRenderRect) || !m_context || !m_smudgeRender) return;
    m_context->beginRenderForType(ESContext::Smudge);
    m_smudgeRenderRect = QRectF();
    m_smudgeRender->clear();
}

// ---- Shared steps

QRectF OVDrawView::drawPoints(const LPPoint *points, unsigned count, int layerType)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    // layerType picks the renderer and is also passed on as the render target, so the two must
    // agree. 1 is the line layer and 3 the smudge layer; any other value gets the sub-line
    // renderer.
    ESLineRender *renderer = layerType == 1   ? m_extenRender.get()
                             : layerType == 3 ? static_cast<ESLineRender *>(m_smudgeRender.get())
                                              : m_subRender.get();
    if (!renderer || !m_context) return QRectF();
    m_context->beginRenderForType(unsigned(layerType));
    ESContext::setBlendModelForType(1);
    const QRectF covered = renderer->drawPoints(points, count);
    m_context->finishRender();
    // The covered area is only returned, not recorded. The caller has to add it to the layer's
    // rectangle, or the next clear will pass the layer by.
    return roundedRect(covered);
}

// Puts a single dab on the line layer; it reaches the display buffer only when updateImage
// composites it.
void OVDrawView::drawPoint(QPointF point, float size)
{
    const LPPoint dab{{float(point.x()), float(point.y())}, size, {1, 1, 1}};
    drawPoints(&dab, 1, 1);
}

void OVDrawView::updateImage(bool online) { updateImage(online, isSmudgeType()); }

// Composites the m_tempRect area into the display buffer, through the smudge renderer or the image
// renderer. The canvas counts as edited even when that area is empty and nothing is drawn.
void OVDrawView::updateImage(bool online, bool smudge)
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    m_edited = true;
    const QRectF r = m_tempRect;
    // A zero width would also break the height / width divisions below.
    if (r.width() == 0 || r.height() == 0 || !m_context || !m_esRender) return;
    m_updateRect = uniteRects(m_updateRect, r);
    m_context->beginRenderForType(ESContext::Display);
    // Source factor one and destination factor zero make the renderer's output replace the pixels
    // instead of mixing with them.
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    // One dab covers the whole rectangle: its size is the width, and roundness squashes the
    // height. For 200 x 50 the size is 200 and the roundness 50 / 200 = 0.25.
    const LPPoint dab{{float(r.center().x()), float(r.center().y())}, float(r.width()), {1, 1, 1}};
    if (smudge && m_smudgeRender) {
        m_smudgeRender->setRoundness(float(r.height()) / float(r.width()));
        m_smudgeRender->drawPoints(&dab, 1, 1);
        // The roundness was borrowed to shape this dab, so the brush's own value goes back before
        // the next smudge dabs.
        m_smudgeRender->setRoundness(m_roundness);
    } else {
        m_esRender->setFlipX(false);
        m_esRender->setFlipY(true);
        m_esRender->setUseLargeTexture(false);
        m_esRender->setRadian(0);
        m_esRender->setOpacity(m_opacity);
        m_esRender->setFlow(m_flow);
        m_esRender->setRoundness(r.height() / r.width());
        m_esRender->drawPoints(&dab, 1);
    }
    m_context->finishRender();
    if (online) requestDisplay(r);
}

// Closes a paint step by copying the pending area of the display buffer into the background
// texture. Only the presence of the snapshot matters here: without one, and with recognition on,
// the canvas is read into m_curImageData.
void OVDrawView::updateBGImage(const std::optional<QByteArray> &snapshot)
{
    if (!m_context || !m_esRender) return;
    m_context->beginRenderForType(ESContext::Display);
    if (!snapshot && enableRecogition()) m_curImageData = readWholeCanvas();
    // Selected again because the read-back above goes through the context and the copy below must
    // take its pixels from the display buffer.
    m_context->beginRenderForType(ESContext::Display);
    if (!isEmptyRect(m_updateRect))
        m_esRender->updateBGTextureAtOrigin(m_updateRect.topLeft(), m_updateRect.size(), GL_TEXTURE3);
    m_updateRect = QRectF();
}

// Redraws a rectangle with the same full-cover dab as updateImage, but with blend type 9 for this
// one draw. m_blendType itself is not changed, so the brush still reports its own type, and
// restoreCompositing runs only if the renderer was switched.
void OVDrawView::resetWithRenderRect(QRectF r)
{
    if (!m_context || !m_esRender || isEmptyRect(r)) return;
    m_context->beginRenderForType(ESContext::Display);
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    const LPPoint dab{{float(r.center().x()), float(r.center().y())}, float(r.width()), {1, 1, 1}};
    m_esRender->setFlipX(false);
    m_esRender->setFlipY(true);
    m_esRender->setUseLargeTexture(false);
    m_esRender->setRadian(0);
    m_esRender->setOpacity(m_opacity);
    m_esRender->setFlow(m_flow);
    m_esRender->setRoundness(r.height() / r.width());
    const bool switchType = m_blendType != 9;
    if (switchType) m_esRender->setBlendType(9);
    m_esRender->drawPoints(&dab, 1);
    if (switchType) restoreCompositing();
    m_context->finishRender();
}

// Fills the smudge layer with the current background picture, as one dab over the whole canvas.
// For 800 x 600 the dab sits at (400, 300) with size 800 and roundness 0.75.
void OVDrawView::updateSmudgeBGTexture()
{
    const CanvasPaintState::Scope paintScope(*m_paintState);
    if (!m_context || !m_smudgeRender || !m_esRender) return;
    clearSmudgeBuffer();
    m_context->beginRenderForType(ESContext::Smudge);
    const QSizeF size = bufferSize();
    // Set after the clear, which empties it, so that the next clear knows the layer is full.
    m_smudgeRenderRect = QRectF(QPointF(0, 0), size);
    ESContext::setBlendWithSCFactor(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    const LPPoint dab{{float(size.width() / 2), float(size.height() / 2)}, float(size.width()), {1, 1, 1}};
    m_smudgeRender->setRoundness(float(size.height()) / float(size.width()));
    ESImageRender *compositing = m_esRender.get();
    // The callback supplies the background texture as the dab's picture, bound to the unit it is
    // given, and returns that texture's size. It holds a plain pointer, valid while m_esRender
    // lives.
    m_smudgeRender->drawPoints(&dab, 1, 1, [compositing](GLenum unit) {
        QOpenGLFunctions_3_2_Core *gl = currentGL();
        if (gl) {
            gl->glActiveTexture(unit);
            gl->glBindTexture(GL_TEXTURE_2D, compositing->bgTextureIndex());
        }
        return compositing->bgTextureSize();
    });
    m_smudgeRender->setRoundness(m_roundness);
    m_context->finishRender();
}

// Debug mode and shape recognition both send brush type 3 through the ordinary image compositing
// instead.
bool OVDrawView::isSmudgeType() const { return m_brushType == 3 && !m_isDebug && !enableRecogition(); }

// Brush types 2 and 3 never use the repeated render, even when the property is on.
bool OVDrawView::needRepeatedlyRender() const
{
    return m_repeatedlyRenderEnabled && m_brushType != 2 && m_brushType != 3;
}

bool OVDrawView::needColorTendency() const { return m_brushType != 2 && m_brushType != 3; }

QByteArray OVDrawView::readWholeCanvas()
{
    const QSizeF size = bufferSize();
    // Four bytes per pixel, so 800 x 600 takes 1,920,000 bytes. The factors are widened to
    // qsizetype first, so a large canvas does not overflow an int.
    QByteArray block(qsizetype(size.width()) * qsizetype(size.height()) * 4, '\0');
    if (m_context && !block.isEmpty()) m_context->readData(block.data(), QRectF(QPointF(0, 0), size));
    return block;
}

} // namespace strokara
