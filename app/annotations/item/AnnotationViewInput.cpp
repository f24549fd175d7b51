// The annotation layer's input: presses and their routing, the layer's
// cursor, and drops of files and stickers.

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/AnnotationView.h"
#include "app/annotations/item/BoxCursor.h"
#include "app/annotations/layer/LayerDropReader.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

namespace annotations {

namespace {

// Decides who gets each mouse press (a held item, the selected item, an item under the pointer,
// the bare layer or the preview) and turns drops into annotations. The press handler records its
// choice in m_heldItem or m_pressWentUp, and the move and release handlers read those, so one
// gesture stays with one receiver until its release. New texts, sketches and dropped files all go
// through addAnnotation. The layer's cursor is tracked by name, and an empty name means none is
// set.
const QString kToolText = QStringLiteral("Text");
const QString kToolSketch = QStringLiteral("Sketch");
const QString kCursorCross = QStringLiteral("cur_cross");
const QString kCursorMove = QStringLiteral("cur_move");

bool drawsOrWrites()
{
    const QString tool = GeneralModel::shared().openAnnotationType();
    return tool == kToolText || tool == kToolSketch;
}

} // namespace

// ---- Presses ----------------------------------------------------------

void AnnotationView::mousePressEvent(QMouseEvent *event)
{
    m_pressWentUp = false;
    // A Ctrl hold under the Text or Sketch tool: the held item takes it all.
    if (m_currentItem && m_currentItem->isHodleCommand() && m_currentItem->isVisible()) {
        m_heldItem = m_currentItem;
        // Grabbed before the base call so that the scene delivers this press to the held item
        // instead of hit-testing. An explicit grab is not dropped by the scene on release, so
        // mouseReleaseEvent has to undo it.
        m_heldItem->grabMouse();
        QGraphicsView::mousePressEvent(event);
        event->accept();
        return;
    }
    // The selected item takes a press anywhere in its shape, even where
    // another item lies above it: it is lifted for this one press.
    const std::shared_ptr<VideoDataManager> doc = project();
    AnnotationItemView *selected = doc && doc->currentSource() ? itemOf(doc->currentSource()) : nullptr;
    const QPointF scenePoint = mapToScene(event->position().toPoint());
    // Tested in the item's own coordinates, so a rotated box is hit by its real outline and not by
    // its bounding rectangle.
    if (selected && selected->isVisible() && selected->contains(selected->mapFromScene(scenePoint))) {
        const double z = selected->zValue();
        selected->setZValue(zOnTopOfItems());
        QGraphicsView::mousePressEvent(event);
        // The lift is needed only while the scene picks its target. An item that accepts the press
        // becomes the mouse grabber and keeps the drag after its stacking value is restored.
        selected->setZValue(z);
        return;
    }
    QGraphicsView::mousePressEvent(event);
    // The base class copies the scene's answer into the event, so an unaccepted press here means
    // that no item took it.
    if (event->isAccepted())
        return;
    if (pressBareLayer(event)) {
        event->accept();
        return;
    }
    m_pressWentUp = true;
    event->ignore();
}

// Returns true when the press is used up, even if nothing is added, and false to pass it on to the
// preview.
bool AnnotationView::pressBareLayer(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QString tool = GeneralModel::shared().openAnnotationType();
    if (tool == kToolText) {
        AnnotationItemTextChildren *text = m_currentItem ? m_currentItem->textChildren() : nullptr;
        // While the current text is being edited, a press outside it is swallowed without adding a
        // second text.
        if (!text || !text->isEdit())
            addText(event->position());
        return true;
    }
    if (tool == kToolSketch) {
        AnnotationItemDrawView *canvas = m_currentItem ? m_currentItem->annotationItemDrawView() : nullptr;
        // With an enabled sketch canvas the press clears the current source instead of stacking
        // another sketch; the next sketch needs a further press.
        if (canvas && canvas->enabled()) {
            if (const std::shared_ptr<VideoDataManager> doc = project())
                doc->setCurrentSource(nullptr);
        } else {
            addSketch();
        }
        return true;
    }
    return false;
}

void AnnotationView::addText(const QPointF &point)
{
    const std::shared_ptr<OVTextSource> text = OVTextSource::init();
    if (const std::shared_ptr<OVSourceParameter> shared = GeneralModel::shared().sourceParameter())
        text->setParameter(shared->copy());
    addAnnotation(text, point, false);
    // Made current only after addAnnotation has created its item, because selection follows the
    // current source and looks for that item.
    if (const std::shared_ptr<VideoDataManager> doc = project())
        doc->setCurrentSource(text);
}

void AnnotationView::addSketch()
{
    const std::shared_ptr<OVImageSource> sketch = OVImageSource::init();
    sketch->setImageType(OVImageSource::ImageSketch);
    addAnnotation(sketch, std::nullopt, false);
    if (const std::shared_ptr<VideoDataManager> doc = project())
        doc->setCurrentSource(sketch);
}

void AnnotationView::mouseMoveEvent(QMouseEvent *event)
{
    // The scene never saw this press, so its moves are kept from it too.
    if (m_pressWentUp) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    if (!m_canvas.contains(point))
        removeCursor();
    else if (GeneralModel::shared().openAnnotationType() == kToolSketch)
        addCursor(kCursorCross);
    QGraphicsView::mouseMoveEvent(event);
    // A drag on the bare layer goes on to the preview, except under the
    // Text and Sketch tools, which ignore it.
    if (event->buttons() != Qt::NoButton && !m_scene.mouseGrabberItem() && !drawsOrWrites())
        event->ignore();
}

void AnnotationView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressWentUp) {
        m_pressWentUp = false;
        event->ignore();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
    if (m_heldItem) {
        // Ungrabbed after the base call, so the held item still receives this release.
        m_heldItem->ungrabMouse();
        m_heldItem = nullptr;
    }
}

void AnnotationView::wheelEvent(QWheelEvent *event)
{
    // The preview zooms; the layer never scrolls.
    event->ignore();
}

void AnnotationView::keyPressEvent(QKeyEvent *event)
{
    // The focused item (a text being edited) gets the key; nothing scrolls.
    QCoreApplication::sendEvent(&m_scene, event);
    event->accept();
}

void AnnotationView::keyReleaseEvent(QKeyEvent *event)
{
    QCoreApplication::sendEvent(&m_scene, event);
    event->accept();
}

// ---- Cursor -----------------------------------------------------------

void AnnotationView::addCursor(const QString &name)
{
    // The first cursor wins: the cross requested on each sketch move cannot replace a move cursor
    // already showing. Changing cursors takes a removeCursor() first.
    if (!m_cursorName.isEmpty())
        return;
    m_cursorName = name;
    viewport()->setCursor(boxCursor(name));
}

void AnnotationView::removeCursor()
{
    if (m_cursorName.isEmpty())
        return;
    m_cursorName.clear();
    viewport()->unsetCursor();
}

void AnnotationView::annotationItemViewIsBeginMove(AnnotationItemView *, bool isBeginMove)
{
    removeCursor();
    if (isBeginMove)
        addCursor(kCursorMove);
}

// ---- Drops ------------------------------------------------------------

bool AnnotationView::acceptsDropAt(const QPointF &point) const
{
    // In a layer 1000 points wide, x = 712 is still accepted and x = 713 is refused.
    return QRectF(0, 0, width() - kDropStripWidth, height()).contains(point);
}

// Returns true if at least one file became an annotation: of three files with one of unknown type,
// two are added and the result is true. Without a point the strip check is skipped.
bool AnnotationView::performDrop(const QMimeData &mimeData, std::optional<QPointF> point)
{
    if (point && !acceptsDropAt(*point))
        return false;
    bool added = false;
    for (const QString &path : LayerDropReader::filesOf(mimeData))
        addDroppedFile(path, point, &added);
    return added;
}

void AnnotationView::addDroppedFile(const QString &path, std::optional<QPointF> point, bool *added)
{
    const qint32 type = Model::sourceTypeWithFilePath(path);
    if (type == OVSource::TypeOther)
        return;
    const std::shared_ptr<VideoDataManager> doc = project();
    const OVSource::ProjectContextPtr context = doc ? doc->projectContext() : nullptr;
    const SourcePtr source = OVSource::sourceWithFilePath(path, context);
    if (!source)
        return;
    source->setSourceType(type);
    // Set before addAnnotation, so the layer and its delegate receive the picture already marked
    // as an overlay; sources of other classes skip this.
    if (auto *picture = dynamic_cast<OVImageSource *>(source.get()))
        picture->setImageType(OVImageSource::ImageOverlay);
    addAnnotation(source, point, false);
    *added = true;
}

void AnnotationView::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the content is checked on entry; the position is judged on each move, since the pointer
    // may enter or leave the right strip during the drag.
    if (LayerDropReader::isOffered(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AnnotationView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDropAt(event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AnnotationView::dropEvent(QDropEvent *event)
{
    if (performDrop(*event->mimeData(), event->position())) {
        // Reported as a copy so that the drag's origin does not remove its files, as it might
        // after a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace annotations
