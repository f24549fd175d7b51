/*
 * Gives the draggable box its content: the source's kind is settled in the constructor and decides
 * whether text, picture or sketch children are built. A left press goes to the sketch canvas
 * first, and when that declines it falls through to the base box; moves and the release follow
 * whichever took it. Changes of the shared tool and brush settings switch canvas, handles and text
 * editing to match. Geometry runs from the base refreshFrame into layoutChildren, while
 * setCurrentTime and setGestureType choose between animated and editable text.
 */
#include "app/annotations/item/AnnotationItemView.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/content/AnnotationItemImageView.h"
#include "app/annotations/content/BrushFiles.h"
#include "app/annotations/text/GifFrame.h"
#include "app/annotations/content/SketchCanvasItem.h"
#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/CoverView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace annotations {

namespace {

const QString kToolText = QStringLiteral("Text");
const QString kToolSketch = QStringLiteral("Sketch");
constexpr int kBrushColourDelayMs = 200;

} // namespace

// The kind is read through this->source() because the parameter has already been moved into the
// base at that point; the bare name would give a null pointer and KindNone.
AnnotationItemView::AnnotationItemView(std::shared_ptr<OVSource> source, std::shared_ptr<VideoDataManager> project,
                                       qint32 type, std::unique_ptr<AnnotationItemTextChildren> textChildren,
                                       QGraphicsItem *parent)
    : AnnotationItemBaseView(std::move(source), std::move(project), parent)
    , m_type(type)
    , m_kind(kindOf(this->source().get()))
    , m_text(std::move(textChildren))
{
    setFlag(ItemIsFocusable);
    buildChildren();

    GeneralModel &model = GeneralModel::shared();
    connect(&model, &GeneralModel::openAnnotationTypeChanged, this, &AnnotationItemView::openAnnotationTypeChanged);
    // A change of one brush value applies the whole brush again. The false keeps keyboard focus
    // where it is, since each sketch item listens and would otherwise grab it.
    for (auto signal : {&GeneralModel::currentBrushTypeChanged, &GeneralModel::currentBrushSizeChanged,
                        &GeneralModel::currentBrushColorChanged, &GeneralModel::currentBrushOpacityChanged})
        connect(&model, signal, this, [this] { applyBrush(false); });
    // The handler captures a raw this, so the destructor has to take it out again.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &notification) {
            if (notification.object.canConvert<platform::ShortcutEvent>())
                shortcutEvent(notification.object.value<platform::ShortcutEvent>());
        });
}

AnnotationItemView::~AnnotationItemView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The canvas was given this item as both of its delegates. Both are cleared first, so that
    // nothing it does while going away calls into an item being destroyed.
    if (m_canvas) {
        m_canvas->setDelegate(nullptr);
        m_canvas->setItemDelegate(nullptr);
    }
}

// A picture source must also be an OVImageSource of the overlay or sketch type. Everything else,
// null included, is KindNone and gets a box without content.
AnnotationItemView::Kind AnnotationItemView::kindOf(const OVSource *source)
{
    if (!source)
        return KindNone;
    if (source->sourceType() == OVSource::TypeText)
        return KindText;
    const auto *picture = dynamic_cast<const OVImageSource *>(source);
    if (source->sourceType() == OVSource::TypePicture && picture) {
        if (picture->imageType() == OVImageSource::ImageOverlay)
            return KindPicture;
        if (picture->imageType() == OVImageSource::ImageSketch)
            return KindSketch;
    }
    return KindNone;
}

void AnnotationItemView::buildChildren()
{
    // Qualified to skip this class's own override, whose Idle branch would already change the text
    // children before attach() has been called on them.
    AnnotationItemBaseView::setGestureType(Idle);
    if (m_kind == KindText) {
        buildTextChildren();
    } else {
        m_text.reset();
    }
    if (m_kind == KindPicture) {
        m_imageView = new AnnotationItemImageView(source(), this);
        // The box paints its selection over the picture because the child is stacked behind it;
        // the sketch item below does the same.
        m_imageView->setFlag(ItemStacksBehindParent);
        // An animation's frames are decoded in the background after the
        // item first asks for them.
        if (auto *picture = dynamic_cast<OVImageSource *>(source().get()))
            connect(picture, &OVImageSource::imageChanged, this, [this, picture] {
                // Asks again for the last time shown, so a frame decoded after the first request
                // still appears without the caller moving the time.
                if (picture->isGif()) setCurrentTime(m_currentTime);
            });
    }
    if (m_kind == KindSketch) {
        auto sketch = std::dynamic_pointer_cast<OVImageSource>(source());
        const double s = project() ? double(project()->scale()) : 1.0;
        // The base frame is in project pixels and the canvas in preview points: 200 x 100 at scale
        // 0.5 gives a 100 x 50 canvas. With no project, or a scale of zero or less, the factor is
        // 1.
        const QSizeF contentSize = sketch->baseFrame().size() * (s > 0 ? s : 1.0);
        m_canvas = AnnotationItemDrawView::create(contentSize, sketch);
        m_sketchItem = new SketchCanvasItem(m_canvas.get(), sketch, this);
        m_sketchItem->setFlag(ItemStacksBehindParent);
        if (m_canvas) {
            m_canvas->setDelegate(this);
            m_canvas->setAutoMark(true);
            m_canvas->setItemDelegate(this);
        }
        // A placed sketch can be painted at once: it is selected, which also starts the tool
        // observer, its canvas takes strokes and the handles are hidden. The other types start as
        // a plain box with all handles and a passive canvas.
        if (m_type == Placed) {
            setGestureType(Selected);
            setCanvasEnabled(true);
            setClosesType(NoHandles);
        } else {
            setCanvasEnabled(false);
            setClosesType(AllHandles);
        }
        applyBrush(true);
        if (m_canvas)
            m_canvas->loadPicture(sketch->image(), QRectF(QPointF(0, 0), contentSize));
    }
    if (m_type != Export) {
        // Above every other child, the text views included: nothing of the
        // content shows outside the preview's canvas.
        m_coverView = new CoverView(this);
        m_coverView->setZValue(1);
    }
}

void AnnotationItemView::buildTextChildren()
{
    // Text children are kept for these three types; a text item of another type drops them, which
    // is why later code tests m_text for null.
    if (m_type != Stored && m_type != Placed && m_type != Export) {
        m_text.reset();
        return;
    }
    if (!m_text)
        m_text = std::make_unique<AnnotationItemTextChildren>();
    m_text->attach(*this);
    observeTextParameter();
    // Neither text shows at first except in an export, which draws the animated one. Later
    // setGestureType, setCurrentTime or play picks the view.
    m_text->setStaticVisible(false);
    m_text->setAnimatedVisible(m_type == Export);
    m_text->setIsEdit(m_type == Placed);
    setClosesType(m_type == Placed ? OnlyBottomRight : AllHandles);
}

void AnnotationItemView::refreshFrame()
{
    AnnotationItemBaseView::refreshFrame();
    // Has to follow the base call, which computes the frame that layoutChildren reads.
    layoutChildren();
}

void AnnotationItemView::layoutChildren()
{
    const QSizeF size = frameUp().size();
    // In item coordinates, so the content starts at the inset and not at zero. Text, picture and
    // sketch share this rectangle, while the cover spans the whole frame.
    const QRectF content(kBoxInset, kBoxInset, size.width() - 2 * kBoxInset, size.height() - 2 * kBoxInset);
    if (m_text)
        m_text->refreshUI(content);
    if (m_imageView)
        m_imageView->setRect(content);
    if (m_sketchItem)
        m_sketchItem->setRect(content);
    if (m_coverView) {
        m_coverView->setRect(QRectF(QPointF(0, 0), size));
        const QRectF canvas = toQt(canvasFrame(), layerHeight());
        // Mapped as a polygon, not a rectangle, because in the coordinates of a rotated box the
        // upright canvas is a tilted quadrilateral.
        m_coverView->setPoints(mapFromScene(QPolygonF(canvas)));
    }
}

void AnnotationItemView::setCurrentTime(double time)
{
    // Kept so that a late animation frame, or a text returning to Idle, can be drawn for this time
    // again.
    m_currentTime = time;
    if (m_text) {
        m_text->setStaticVisible(false);
        m_text->setAnimatedVisible(true);
        m_text->setCurrentTime(time);
    }
    auto *picture = dynamic_cast<OVImageSource *>(source().get());
    if (m_imageView && picture) {
        // Animation time counts from the source's start: at time 5, with a source starting at 3,
        // gifFraction is given 2 and the animation's duration.
        if (picture->isGif())
            m_imageView->setImage(
                picture->gifWithAspect(gifFraction(time - picture->startTime(), picture->gifDuration())));
        else
            m_imageView->setImage(picture->image());
    }
}

void AnnotationItemView::setGestureType(qint32 type)
{
    AnnotationItemBaseView::setGestureType(type);
    // Each gesture other than Idle listens for tool changes, but just Selected swaps in the
    // editable static text; Scaling and Rotating leave the text views as they are. Idle ends
    // editing and returns to the animated text.
    if (type != Idle) {
        observeToolNotification(true);
        if (m_text && type == Selected) {
            m_text->setStaticVisible(true);
            m_text->setAnimatedVisible(false);
            refreshFrame();
        }
    } else {
        if (m_text) {
            m_text->setIsEdit(false);
            m_text->setStaticVisible(false);
            m_text->setAnimatedVisible(true);
            const auto *text = dynamic_cast<const OVTextSource *>(source().get());
            if (text && (text->animationTextType() == 3 || text->animationTextType() == 4))
                m_text->setCurrentTime(m_currentTime);
        }
        // A stroke or the Sketch tool may have turned the box's gestures off, so leaving the
        // selection hands them back and stops the canvas from taking presses.
        if (m_kind == KindSketch) {
            setCanvasEnabled(false);
            setIsEnabled(true);
        }
        observeToolNotification(false);
    }
    update();
}

void AnnotationItemView::observeToolNotification(bool observe)
{
    // Going from Selected to Rotating asks for observation twice. The flag makes the second
    // request do nothing, so one tool change isn't handled twice.
    if (observe == m_observesToolChange)
        return;
    m_observesToolChange = observe;
    auto &center = platform::NotificationCenter::defaultCenter();
    if (observe)
        center.addObserver(this, GeneralModel::kOpenAnnotationTypeChangeNotification,
                           [this](const platform::Notification &) { openAnnotationTypeNotified(); });
    else
        center.removeObserver(this, GeneralModel::kOpenAnnotationTypeChangeNotification);
}

void AnnotationItemView::play()
{
    // Pictures have no playing state of their own; they follow setCurrentTime.
    if (!m_text)
        return;
    m_text->setStaticVisible(false);
    m_text->setAnimatedVisible(true);
    m_text->setIsPlay(true);
}

void AnnotationItemView::stop()
{
    // Leaves the animated text in view; the static one comes back with the next Selected gesture.
    if (m_text)
        m_text->setIsPlay(false);
}

void AnnotationItemView::setCanvasEnabled(bool enabled)
{
    if (m_canvas)
        m_canvas->setEnabled(enabled);
}

void AnnotationItemView::openAnnotationTypeChanged()
{
    // Connected in the constructor, so this runs for unselected items too. It adjusts handles and
    // canvas; text editing is left to openAnnotationTypeNotified, which runs while the gesture is
    // not Idle.
    const QString tool = GeneralModel::shared().openAnnotationType();
    if (tool == GeneralModel::kAnnotationTypeHidden) {
        setClosesType(AllHandles);
        setCanvasEnabled(false);
    } else if (tool == kToolSketch) {
        setCanvasEnabled(true);
    } else if (tool == kToolText) {
        setClosesType(OnlyBottomRight);
    } else {
        setCanvasEnabled(false);
    }
}

void AnnotationItemView::openAnnotationTypeNotified()
{
    // While m_isHodleCommand is set, a tool change leaves the canvas, the box's gestures and the
    // text's edit flag alone here.
    if (m_isHodleCommand)
        return;
    const QString tool = GeneralModel::shared().openAnnotationType();
    if (tool == kToolText) {
        if (m_text)
            m_text->setIsEdit(true);
    } else if (tool == kToolSketch) {
        setCanvasEnabled(true);
    } else if (tool == GeneralModel::kAnnotationTypeHidden) {
        setIsEnabled(true);
        setCanvasEnabled(false);
        if (m_text)
            m_text->setIsEdit(false);
    }
}

void AnnotationItemView::setCurrentBrushType(qint32 brushType)
{
    // A brush type without a file path leaves the canvas on the brush it has.
    const std::optional<QString> path = brushFilePath(brushType);
    if (m_canvas && path)
        m_canvas->resetWithOBRPath(*path);
}

void AnnotationItemView::applyBrush(bool atCreation)
{
    if (!m_canvas)
        return;
    const GeneralModel &model = GeneralModel::shared();
    setCurrentBrushType(model.currentBrushType());
    m_canvas->setRadius(float(model.currentBrushSize()));
    // Colour and opacity are read when the timer fires, so a value changed within the 200 ms delay
    // is the one used. Passing this as context drops the call if the item is deleted first.
    QTimer::singleShot(kBrushColourDelayMs, this, [this, atCreation] {
        const GeneralModel &current = GeneralModel::shared();
        if (!m_canvas)
            return;
        m_canvas->setRenderColor(current.currentBrushColor());
        m_canvas->setOpacity(float(current.currentBrushOpacity()));
        if (atCreation)
            setFocus();
    });
}

// ---- Painting a sketch

void AnnotationItemView::drawViewWillDrawBegin(strokara::OVDrawView *, QPointF)
{
    // The box must not move under the brush, so its gestures stop for the stroke and resume in
    // drawViewDidDrawEnd. When the tool is not Sketch the canvas is switched off instead and the
    // box keeps its gestures.
    setIsEnabled(false);
    if (GeneralModel::shared().openAnnotationType() != kToolSketch) {
        setCanvasEnabled(false);
        setIsEnabled(true);
    }
}

void AnnotationItemView::drawViewDidDrawBegin(strokara::OVDrawView *, QPointF)
{
    if (project())
        project()->setCurrentSource(source());
}

void AnnotationItemView::drawViewDidDrawEnd(strokara::OVDrawView *, QPointF)
{
    // Comes before save(), so that the source already holds the new stroke and the project is
    // marked when it is saved.
    storeSketch();
    setIsEnabled(true);
    if (project())
        project()->save();
    update();
}

void AnnotationItemView::storeSketch()
{
    auto *sketch = dynamic_cast<OVImageSource *>(source().get());
    if (!sketch || !m_canvas)
        return;
    const QImage picture = m_canvas->image();
    // A null image leaves the source's previous picture in place and the project unmarked.
    if (picture.isNull())
        return;
    sketch->setImage(picture);
    // Marked before the picture is written, so a failed write leaves the
    // project marked as changed.
    if (project())
        project()->setNeedSave(true);
}

void AnnotationItemView::annotationItemDrawViewDisEnabled(AnnotationItemDrawView *)
{
    // Handles go with the canvas state: all of them when it is off, none when it is on, because a
    // press then paints instead of resizing.
    setClosesType(AllHandles);
}

void AnnotationItemView::annotationItemDrawViewDidEnabled(AnnotationItemDrawView *)
{
    setClosesType(NoHandles);
}

// ---- Mouse

bool AnnotationItemView::pressCanvas(QGraphicsSceneMouseEvent *event, int clickCount)
{
    if (!m_canvas || !m_sketchItem || !m_sketchItem->rect().contains(event->pos()))
        return false;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // Two plain presses close in time and place count as a double click. With an interval of 400
    // ms and a distance of 5, presses 250 ms and 2 points apart reach the canvas as click count 2.
    // The first press has no valid timer and stays single.
    if (clickCount < 2 && m_lastPress.isValid() && m_lastPress.elapsed() <= interval
        && (event->pos() - m_lastPressPoint).manhattanLength() <= distance)
        clickCount = 2;
    m_lastPress.start();
    m_lastPressPoint = event->pos();
    // The result is remembered, because moves and the release go to the canvas as long as it is
    // true.
    m_canvasStroke = m_canvas->pressAt(m_sketchItem->canvasPoint(event->pos()), clickCount);
    if (m_canvasStroke) {
        m_sketchItem->setLive(true);
        update();
    }
    return m_canvasStroke;
}

void AnnotationItemView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepted for whichever button, so the press does not pass on to items underneath.
    event->accept();
    if (event->button() == Qt::RightButton) {
        showMenu(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A press the canvas takes ends here: the box is neither focused nor reported as selected.
    if (pressCanvas(event, 1))
        return;
    leftPress(event);
}

void AnnotationItemView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The text is asked when the canvas declines. If both decline, the second click acts as an
    // ordinary press and can still start a drag.
    if (pressCanvas(event, 2) || (m_text && m_text->doubleClicked(event->pos())))
        return;
    leftPress(event);
}

void AnnotationItemView::leftPress(QGraphicsSceneMouseEvent *event)
{
    // Marks the press as handled, so that mouseMoveEvent does not run it a second time.
    m_firstTouch = false;
    setFocus();
    const QString tool = GeneralModel::shared().openAnnotationType();
    // The release under the Sketch tool turned the box's gestures off; they are needed again for
    // this press.
    if (tool == kToolSketch)
        setIsEnabled(true);
    else if (tool == kToolText)
        setClosesType(m_kind == KindText ? OnlyBottomRight : AllHandles);
    AnnotationItemBaseView::mousePressEvent(event);
    // Comes last, since the receiver may delete the box. A press while rotating is not reported as
    // a selection.
    if (gestureType() != Rotating && delegate())
        delegate()->annotationItemBaseViewDidSeleteAnnotation(this, source());
}

void AnnotationItemView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_canvasStroke) {
        m_canvas->dragAt(m_sketchItem->canvasPoint(event->pos()));
        update();
        return;
    }
    if (gestureType() == Idle)
        return;
    // With the Sketch tool, a drag the canvas did not take leaves the box where it is, unless
    // m_isHodleCommand is set.
    if (GeneralModel::shared().openAnnotationType() == kToolSketch && !m_isHodleCommand)
        return;
    // A drag arriving with no press handled since the last release is treated as the press itself,
    // so the base class has a starting point before it is asked to move.
    if (m_firstTouch) {
        leftPress(event);
        return;
    }
    AnnotationItemBaseView::mouseMoveEvent(event);
    GeneralModel::shared().setOperationSource(source());
    update();
}

void AnnotationItemView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_canvasStroke) {
        m_canvasStroke = false;
        m_canvas->releaseAt(m_sketchItem->canvasPoint(event->pos()));
        m_sketchItem->setLive(false);
        update();
        return;
    }
    // Set ahead of the m_isHodleCommand return, so the next drag starts afresh in that case too.
    m_firstTouch = true;
    if (m_isHodleCommand)
        return;
    AnnotationItemBaseView::mouseReleaseEvent(event);
    // Ends the operation that mouseMoveEvent announced with each step of the drag.
    GeneralModel::shared().setOperationSource(nullptr);
    // After a box drag the canvas takes over again for painting; leftPress turns the box's
    // gestures back on when a press reaches it.
    if (GeneralModel::shared().openAnnotationType() == kToolSketch) {
        setCanvasEnabled(true);
        setIsEnabled(false);
    }
}

} // namespace annotations
