/*
 * Wraps a drawing canvas so that an annotation item can feed it the mouse and the editor can step
 * its history. Presses, drags and releases become pointer calls while the canvas is enabled;
 * otherwise the caller learns that they were not taken. Undo and redo arrive as notifications
 * shared by all canvases, so each canvas compares the source sent along with its own before
 * acting.
 */
#include "app/annotations/content/AnnotationItemDrawView.h"

#include "app/annotations/content/AnnotationItemDrawViewDelegate.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace annotations {

const QString AnnotationItemDrawView::kOpenSourcePanelNotification =
    QStringLiteral("openSourcePancelNotification");

AnnotationItemDrawView::AnnotationItemDrawView(QSizeF size)
    : strokara::OVDrawView(size)
{
}

std::unique_ptr<AnnotationItemDrawView> AnnotationItemDrawView::create(QSizeF size, std::shared_ptr<OVSource> source)
{
    // Written as negated comparisons so that a NaN size is refused too.
    if (!(size.width() >= 1) || !(size.height() >= 1))
        return nullptr;
    std::unique_ptr<AnnotationItemDrawView> view(new AnnotationItemDrawView(size));
    if (!view->isValid())
        return nullptr;
    view->m_source = std::move(source);
    auto &center = platform::NotificationCenter::defaultCenter();
    AnnotationItemDrawView *raw = view.get();
    // The handlers hold a bare pointer to the view, so they must not outlive it; the destructor
    // removes them.
    center.addObserver(raw, OVUndoManager::kSketchUndoNotification,
                       [raw](const platform::Notification &n) { raw->stepHistory(true, n.object); });
    center.addObserver(raw, OVUndoManager::kSketchRedoNotification,
                       [raw](const platform::Notification &n) { raw->stepHistory(false, n.object); });
    return view;
}

AnnotationItemDrawView::~AnnotationItemDrawView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AnnotationItemDrawView::setEnabled(bool enabled)
{
    // Set before the delegate is told, so a delegate that asks enabled() gets the new value.
    m_enabled = enabled;
    if (!m_itemDelegate)
        return;
    if (enabled)
        m_itemDelegate->annotationItemDrawViewDidEnabled(this);
    else
        m_itemDelegate->annotationItemDrawViewDisEnabled(this);
}

void AnnotationItemDrawView::loadPicture(const QImage &picture, QRectF rect)
{
    if (picture.isNull())
        return;
    drawImage(picture, rect);
    // The history is reset after the painting; the other way round, the loaded picture would
    // itself be a step that Undo could take back.
    resetUndoManager();
}

bool AnnotationItemDrawView::pressAt(QPointF point, int clickCount)
{
    // Enabling comes before the check below, so the double click that switches the canvas on also
    // begins a stroke.
    if (clickCount > 1) {
        setEnabled(true);
        platform::NotificationCenter::defaultCenter().postNotification(kOpenSourcePanelNotification,
                                                                       QVariant::fromValue(m_source));
    }
    if (!m_enabled)
        return false;
    pointerBegin(point, -1, -1);
    return true;
}

bool AnnotationItemDrawView::dragAt(QPointF point)
{
    if (!m_enabled)
        return false;
    pointerMove(point, -1, -1);
    return true;
}

bool AnnotationItemDrawView::releaseAt(QPointF point)
{
    // A stroke begun before the canvas was switched off still ends here, so
    // its end is reported and the canvas does not stay in the stroke.
    if (m_enabled || digitPenMoving())
        pointerCancel(point, -1, -1);
    // Tells whether the canvas is enabled, not whether a stroke was ended: a release that finishes
    // a stroke on a disabled canvas still returns false.
    return m_enabled;
}

void AnnotationItemDrawView::stepHistory(bool back, const QVariant &object)
{
    // An object of another type converts to a null pointer, which cannot equal the source once
    // that is known to be set.
    if (!m_source || object.value<std::shared_ptr<OVSource>>() != m_source)
        return;
    if (back)
        undo();
    else
        redo();
    auto *sketch = dynamic_cast<OVImageSource *>(m_source.get());
    const QImage picture = image();
    // A null picture is not stored, so a failed read leaves the source's picture as it was.
    if (sketch && !picture.isNull())
        sketch->setImage(picture);
}

} // namespace annotations
