/*
 * Keeps an animated text in step with its source, the layer's geometry and the current time.
 * Changes to any of these lead to setCurrentTime(), which finds the source's pose, builds the
 * painter's input from it and repaints if the step reports a difference. The look is cached
 * between steps and dropped by the source's signals. Painting reads no source state; it draws the
 * last step.
 */
#include "app/annotations/textitem/AnnotationAnimationTextView.h"

#include "app/annotations/text/TextStyle.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"

#include <QtGui/QPainter>

namespace annotations {

AnnotationAnimationTextView::AnnotationAnimationTextView(std::shared_ptr<OVTextSource> source,
                                                         std::shared_ptr<VideoDataManager> project,
                                                         QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_project(std::move(project))
{
    setAcceptedMouseButtons(Qt::NoButton);
    setSource(std::move(source));
}

void AnnotationAnimationTextView::setLayer(const QRectF &canvasUp, const QSizeF &layerSize)
{
    // Qt must be told before boundingRect() changes, and that depends on the layer's size alone; a
    // moved canvas needs no notice.
    if (layerSize != m_layerSize)
        prepareGeometryChange();
    m_canvas = canvasUp;
    m_layerSize = layerSize;
    // The source's frame may have changed with the box: stepped again.
    refreshAnimationUI();
}

void AnnotationAnimationTextView::setSource(std::shared_ptr<OVTextSource> source)
{
    if (m_source)
        m_source->disconnect(this);
    m_source = std::move(source);
    // The cached look belongs to the previous source and has to go before the refresh below, or
    // text() would use it again.
    m_look.reset();
    observeSource();
    m_painter.reset();
    refreshAnimationUI();
}

void AnnotationAnimationTextView::observeSource()
{
    if (!m_source)
        return;
    connect(m_source.get(), &OVTextSource::textChanged, this, &AnnotationAnimationTextView::lookChanged);
    connect(m_source.get(), &OVTextSource::animationTextTypeChanged, this,
            &AnnotationAnimationTextView::lookChanged);
    // A parameter record put in place of another brings its own look.
    connect(m_source.get(), &OVSource::parameterChanged, this, [this] { m_look.reset(); });
    OVSourceParameter *parameter = m_source->parameter();
    if (!parameter)
        return;
    // A generic lambda, because the signals passed to it may differ in their member pointer types.
    const auto follow = [&](auto signal) {
        connect(parameter, signal, this, &AnnotationAnimationTextView::lookChanged);
    };
    OVSourceParameter::forEachTextLookSignal(follow);
    follow(&OVSourceParameter::isSupportAnimationTextChanged);
}

void AnnotationAnimationTextView::lookChanged()
{
    m_look.reset();
    // During playback the cache is just emptied; the next setCurrentTime() reads the new look, so
    // the change appears with that step.
    if (!m_isPlay)
        refreshAnimationUI();
}

int AnnotationAnimationTextView::animationTextType() const
{
    return m_source ? drawnTextStyleOf(*m_source) : 0;
}

// Depends on m_pose, so the pose for the wanted time must be set first. Without a source the
// result is a default text. The look cache is mutable so that this const method can fill it on
// demand.
TextAnimationPainter::Text AnnotationAnimationTextView::text() const
{
    TextAnimationPainter::Text text;
    if (!m_source)
        return text;
    if (!m_look)
        m_look = textLookOfSource(*m_source);
    text.look = *m_look;
    text.style = animationTextType();
    // Laid out in the keyed box; the turn is the hosting transform's.
    text.baseFrame = m_pose.frame;
    text.duration = m_source->duration();
    return text;
}

QTransform AnnotationAnimationTextView::layerTurn() const
{
    return m_pose.turn(m_layerSize.height(), m_canvas.topLeft(), placement().factor);
}

TextAnimationPainter::Placement AnnotationAnimationTextView::placement() const
{
    TextAnimationPainter::Placement placement;
    placement.state = 1;
    placement.factor = m_project ? double(m_project->scale()) : 1.0;
    placement.canvasOrigin = m_canvas.topLeft();
    placement.height = m_layerSize.height();
    // Styles 7 and 8 run across the canvas, the others across the whole layer. With a canvas 800
    // wide at x 100 in a layer 1000 wide, the lane is 100 to 900 for the former and 0 to 1000 for
    // the latter.
    const bool marquee = animationTextType() == 7 || animationTextType() == 8;
    placement.laneStart = marquee ? m_canvas.x() : 0;
    placement.laneWidth = marquee ? m_canvas.width() : m_layerSize.width();
    placement.speed = TextAnimation::marqueeSpeed(1, 0, 0, 0);
    return placement;
}

void AnnotationAnimationTextView::refreshAnimationUI()
{
    setCurrentTime(m_currentTime);
}

void AnnotationAnimationTextView::setCurrentTime(double time)
{
    m_currentTime = time;
    // The pose comes first because text() takes its frame from it. The painter is given the pose's
    // own time, not the project time passed in.
    m_pose = m_source ? textPoseAt(*m_source, time) : TextPose();
    if (m_painter.advance(text(), placement(), m_pose.t))
        update();
}

QRectF AnnotationAnimationTextView::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_layerSize);
}

void AnnotationAnimationTextView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    m_painter.draw(*painter);
}

} // namespace annotations
