/*
 * Advances the text's animation for each frame, then either draws it or reuses its pixels. A
 * changed frame is drawn directly and drops the kept image; the first unchanged frame renders into
 * an image, and later ones only lay that image down. The step must be advanced before drawing or
 * measuring, since both read the last step.
 */
#include "app/annotations/text/TextFramePainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

void TextFramePainter::paint(QImage &frame, const Text &text, double t, double canvasWidth, double scale)
{
    QPainter painter(&frame);
    paint(painter, QSizeF(frame.size()), text, t, canvasWidth, scale);
}

void TextFramePainter::paint(QPainter &painter, QSizeF surface, const Text &text, double t, double canvasWidth,
                             double scale)
{
    TextAnimationPainter::Placement placement;
    placement.state = 2;
    placement.factor = 1;
    placement.height = surface.height();
    placement.laneStart = 0;
    placement.laneWidth = surface.width();
    placement.speed = TextAnimation::marqueeSpeed(2, surface.width(), canvasWidth, scale);
    // Advanced even when the text stands still, because the next step builds on this one.
    const bool changed = m_painter.advance(text, placement, t);
    const QTransform transform = painter.transform();
    const double opacity = painter.opacity();
    // A text turned by its own rotation is drawn each time.
    const bool same = !changed && text.rotation == 0 && transform == m_drawnTransform && opacity == m_drawnOpacity
        && surface == m_drawnSurface;
    m_drawnTransform = transform;
    m_drawnOpacity = opacity;
    m_drawnSurface = surface;
    // Moving text skips the image, which would be used only once.
    if (!same) {
        // Drawn as it is while it changes.
        m_drawn = QImage();
        m_sameAsBefore = false;
        m_painter.draw(painter);
        return;
    }
    if (!m_sameAsBefore) {
        // Still for a second frame: its device pixels are kept from now on.
        m_sameAsBefore = true;
        const QRect area = deviceArea(transform, surface);
        // With nothing on the surface the image stays null, and the following still frames draw
        // nothing.
        if (!area.isEmpty()) {
            m_drawn = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
            m_drawn.fill(Qt::transparent);
            QPainter layer(&m_drawn);
            layer.setRenderHints(painter.renderHints());
            // Shifts the covered area to the image's origin: a device pixel at (100, 50) lands at
            // (0, 0) when the area starts there.
            layer.setTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
            // The opacity goes into the kept pixels, so they are laid down at opacity 1 without a
            // transform.
            layer.setOpacity(opacity);
            m_painter.draw(layer);
            m_drawnAt = area.topLeft();
        }
    }
    if (m_drawn.isNull())
        return;
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1);
    painter.drawImage(m_drawnAt, m_drawn);
    painter.restore();
}

QRect TextFramePainter::deviceArea(const QTransform &transform, QSizeF surface) const
{
    const QRectF box = m_painter.lastBox();
    QTransform drawing = transform;
    const TextAnimationStep &step = m_painter.lastStep();
    if (!step.matrix.isIdentity()) {
        // A spin turns about the box's bottom centre.
        const QPointF pivot(box.center().x(), box.bottom());
        // Factors apply from left to right: pivot to the origin, spin, back, then the caller's
        // transform. This must match the order in `TextAnimationPainter::draw`, or the image would
        // cut the text.
        drawing = QTransform::fromTranslate(-pivot.x(), -pivot.y()) * step.matrix
            * QTransform::fromTranslate(pivot.x(), pivot.y()) * transform;
    }
    // Rounded outwards with two spare pixels, which leaves room for soft edges.
    const QRect bounds = drawing.mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2);
    return bounds & QRect(QPoint(0, 0), surface.toSize());
}
