/*
 * Links an annotation item to its two text views and its entry window, and passes calls in both
 * directions. What the item sets, such as visibility, text and time, goes to the base class first
 * and then to the view that shows it. What the views and the entry report arrives through the
 * private delegate methods and goes on to the item. attach has to come first, because until then
 * there are no views and openEntry returns at once. In the export context there is no static view,
 * so the base class answers for text and size.
 */
#include "app/annotations/textitem/AnnotationTextChildViews.h"

#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/textitem/AnnotationAnimationTextView.h"
#include "app/annotations/textitem/AnnotationItemTextView.h"
#include "app/annotations/textitem/TextInputVC.h"
#include "app/model/sources/OVTextSource.h"

#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <utility>

namespace annotations {

namespace {

// The view showing the item's scene first, if any.
QGraphicsView *viewOf(const QGraphicsItem &item)
{
    const QGraphicsScene *scene = item.scene();
    return scene && !scene->views().isEmpty() ? scene->views().constFirst() : nullptr;
}

} // namespace

AnnotationTextChildViews::~AnnotationTextChildViews()
{
    // The views outlive this object by a moment, inside the item's end.
    if (m_static)
        m_static->setDelegate(nullptr);
    // An open entry window goes with its item, telling it nothing: the
    // typing is dropped and the editing flag clears.
    if (m_input) {
        // The delegate is cleared before close(), because closing hands the typed text over at
        // once and would call into an item that is being destroyed.
        m_input->setDelegate(nullptr, nullptr);
        m_input->close();
    }
}

TextChildrenFactory AnnotationTextChildViews::factory()
{
    // Each call makes a fresh object without views; attach creates them once the item is known.
    return [] { return std::make_unique<AnnotationTextChildViews>(); };
}

void AnnotationTextChildViews::attach(AnnotationItemView &item)
{
    m_item = &item;
    // The cast gives null when the item's source is not a text source, and both views receive that
    // null as it is.
    auto source = std::dynamic_pointer_cast<OVTextSource>(item.source());
    if (item.contextType() != AnnotationItemView::Export) {
        // The static view starts with an empty rectangle and hidden; refreshUI passes it the
        // bounds and setStaticVisible shows it.
        m_static = new AnnotationItemTextView(QRectF(), source, item.project(), &item);
        m_static->setDelegate(this);
        m_static->setVisible(false);
    }
    m_animated = new AnnotationAnimationTextView(source, item.project(), &item);
    // Clicks on the animated text belong to the box under it.
    m_animated->setAcceptedMouseButtons(Qt::NoButton);
    m_animated->setVisible(false);
}

void AnnotationTextChildViews::setStaticVisible(bool visible)
{
    AnnotationItemTextChildren::setStaticVisible(visible);
    if (m_static)
        m_static->setVisible(visible);
}

void AnnotationTextChildViews::setIsEdit(bool edit)
{
    AnnotationItemTextChildren::setIsEdit(edit);
    if (m_static)
        m_static->setIsEdit(edit);
}

QString AnnotationTextChildViews::textString() const
{
    // The static view's text takes precedence where that view exists, and textSize measures this
    // same text.
    return m_static ? m_static->textString() : AnnotationItemTextChildren::textString();
}

void AnnotationTextChildViews::setTextString(const QString &text)
{
    AnnotationItemTextChildren::setTextString(text);
    if (m_static) {
        m_static->setTextString(text);
        m_static->update();
    }
}

QSizeF AnnotationTextChildViews::textSize() const
{
    return m_static ? m_static->fetchTextSize(textString()) : AnnotationItemTextChildren::textSize();
}

void AnnotationTextChildViews::refreshUI(const QRectF &bounds)
{
    AnnotationItemTextChildren::refreshUI(bounds);
    if (m_static)
        m_static->refreshUI(bounds);
    if (!m_item || !m_animated)
        return;
    // The animated text draws in the layer's coordinates: the item's parent,
    // or the scene when it has none.
    const QGraphicsItem *layer = m_item->parentItem();
    // toLayer maps the item's coordinates to the layer's, and its inverse in the final transform
    // cancels the item's own position and turn. If the item sits unturned at (100, 50) in its
    // parent, the inverse moves by (-100, -50), so with no layer turn a point drawn at (100, 50)
    // lands on the item's origin. The layer turn is the left factor and so applies first, while
    // points are still in layer coordinates.
    const QTransform toLayer = layer ? m_item->itemTransform(layer) : m_item->sceneTransform();
    // The frame's right edge is the width used only when the item has neither a parent nor a
    // scene.
    double layerWidth = m_item->canvasFrame().right();
    if (layer)
        layerWidth = layer->boundingRect().width();
    else if (m_item->scene())
        layerWidth = m_item->scene()->sceneRect().width();
    m_animated->setLayer(m_item->canvasFrame(), QSizeF(layerWidth, m_item->layerHeight()));
    m_animated->refreshAnimationUI();
    // Drawn in the layer's coordinates, turned as the text's pose says
    // whatever way the box itself is turned.
    m_animated->setTransform(m_animated->layerTurn() * toLayer.inverted());
}

bool AnnotationTextChildViews::hasFocus() const
{
    return (m_static && m_static->hasFocus()) || (m_animated && m_animated->hasFocus());
}

bool AnnotationTextChildViews::doubleClicked(const QPointF &point)
{
    // The point is in the item's coordinates and is mapped into the static view's. False tells the
    // caller that the text did not take the click: no static view, a hidden one, or a miss.
    if (!m_static || !m_static->isVisible() || !m_static->contains(m_static->mapFromParent(point)))
        return false;
    // A double click toggles: it ends an edit in progress and otherwise starts one.
    if (m_static->isEdit())
        m_static->didEdit();
    else
        m_static->beginEdit();
    return true;
}

void AnnotationTextChildViews::setAnimatedVisible(bool visible)
{
    AnnotationItemTextChildren::setAnimatedVisible(visible);
    if (m_animated)
        m_animated->setVisible(visible);
}

void AnnotationTextChildViews::setCurrentTime(double time)
{
    AnnotationItemTextChildren::setCurrentTime(time);
    if (m_animated)
        m_animated->setCurrentTime(time);
}

void AnnotationTextChildViews::setIsPlay(bool play)
{
    AnnotationItemTextChildren::setIsPlay(play);
    if (m_animated)
        m_animated->setIsPlay(play);
}

void AnnotationTextChildViews::refreshSource()
{
    // New source content rebuilds the animated text, while the static view only repaints;
    // setParameter differs in calling the static view's own setParameter.
    if (m_animated)
        m_animated->refreshAnimationUI();
    if (m_static)
        m_static->update();
}

void AnnotationTextChildViews::setParameter()
{
    if (m_animated)
        m_animated->refreshAnimationUI();
    if (m_static)
        m_static->setParameter();
}

TextInputVC *AnnotationTextChildViews::textInputVC() const
{
    return m_input;
}

bool AnnotationTextChildViews::isEntryOpen() const
{
    // The pointer alone is not enough: a closed entry is deleted later, from the event loop, so
    // m_input can still point at one that is no longer open.
    return m_input && m_input->isOpen();
}

void AnnotationTextChildViews::openEntry(const QString &text, const QString &placeholder)
{
    if (!m_item)
        return;
    AnnotationItemTextChildren::openEntry(text, placeholder);
    QGraphicsView *view = viewOf(*m_item);
    QWidget *viewport = view ? view->viewport() : nullptr;
    // The rectangle is in viewport coordinates, as the entry expects. With no view showing the
    // scene, the viewport is null and the entry opens without being placed.
    const QRect rect = view ? view->mapFromScene(m_item->sceneBoundingRect()).boundingRect() : QRect();
    m_input = TextInputVC::popoverTextInput(entryText(), m_item->source(), viewport, rect);
    // This object is passed twice, as the delegate and as the owner whose lifetime decides whether
    // the delegate may still be called.
    m_input->setDelegate(this, this);
}

void AnnotationTextChildViews::discardEntry()
{
    AnnotationItemTextChildren::discardEntry();
    // Emptying m_input first makes isEntryOpen answer false while the entry closes, and clearing
    // the delegate keeps the discarded text from reaching the item.
    if (const QPointer<TextInputVC> input = std::exchange(m_input, nullptr)) {
        input->setDelegate(nullptr, nullptr);
        input->close();
    }
}

void AnnotationTextChildViews::closeEntry()
{
    // The entry closes and goes by itself; only the link to it ends here.
    AnnotationItemTextChildren::closeEntry();
    m_input = nullptr;
}

void AnnotationTextChildViews::annotationItemTextViewRefreshSize(AnnotationItemTextView *, const QSizeF &size)
{
    // m_item needs no check in these callbacks: the static view gets its delegate in attach, and
    // the entry gets one only after openEntry has tested m_item.
    m_item->textRefreshSize(size);
}

void AnnotationTextChildViews::annotationItemTextViewDidChangeAnnotation(AnnotationItemTextView *, const SourcePtr &)
{
    m_item->textDidChangeAnnotation();
}

void AnnotationTextChildViews::annotationItemTextViewBeginEdit(AnnotationItemTextView *, const SourcePtr &)
{
    m_item->textBeginEdit();
}

void AnnotationTextChildViews::annotationItemTextViewDidEdit(AnnotationItemTextView *, const SourcePtr &)
{
    m_item->textDidEdit();
}

void AnnotationTextChildViews::annotationItemTextViewEndEdit(AnnotationItemTextView *, const SourcePtr &)
{
    m_item->textEndEdit();
}

void AnnotationTextChildViews::inputFinishedWithAttributedString(const QString &text)
{
    m_item->inputFinished(text);
}

void AnnotationTextChildViews::textInputChangeItemGestureType(quint64 type)
{
    m_item->textInputChangeItemGestureType(qint32(type));
}

void AnnotationTextChildViews::textInputFinishEditing()
{
    m_item->finishTextEditing();
}

} // namespace annotations
