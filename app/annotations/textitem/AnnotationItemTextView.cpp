/*
 * Shows a text at rest and links it to its source and its delegate. The view holds its own copy of
 * the string, which look() puts over the source's, so drawing and measuring use the copy.
 * setSource() and setParameter() end in didChangeValue(), which writes the copy back and informs
 * the delegate; an undo notice runs the other way, from source to copy. Edit requests and size
 * changes are handed on to the delegate, which is a plain pointer and may be null.
 */
#include "app/annotations/textitem/AnnotationItemTextView.h"

#include "app/annotations/textitem/AnnotationItemTextViewDelegate.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>
#include <limits>

namespace annotations {

namespace {

const QString kEditTextNotification = QStringLiteral("editTextNotification");
const QString kTextAction = QStringLiteral("text");

std::shared_ptr<OVSource> noticeSource(const QVariant &value)
{
    return value.value<std::shared_ptr<OVSource>>();
}

} // namespace

AnnotationItemTextView::AnnotationItemTextView(const QRectF &frame, std::shared_ptr<OVTextSource> source,
                                               std::shared_ptr<VideoDataManager> project, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_project(std::move(project))
    , m_frame(frame)
{
    setPos(frame.topLeft());
    setAcceptedMouseButtons(Qt::LeftButton);
    // The delegate is still null here, so this first write to the source is not reported to it.
    setSource(std::move(source));
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &notice) {
        const QVariantMap record = notice.object.toMap();
        // Notices for other actions or other sources are passed over. A match refreshes the copy
        // directly instead of calling setSource(), which would write the text back and inform the
        // delegate.
        if (record.value(OVUndoManager::kActionKey).toString() != kTextAction || !m_source
            || noticeSource(record.value(OVUndoManager::kDataKey)) != m_source)
            return;
        m_textString = m_source->text();
        update();
    });
    // The notice names the text to edit; every other text stays as it is.
    center.addObserver(this, kEditTextNotification, [this](const platform::Notification &notice) {
        if (m_source && noticeSource(notice.object) == m_source)
            beginEdit();
    });
}

AnnotationItemTextView::~AnnotationItemTextView()
{
    // The observers capture this view by raw pointer, so they must be gone before it is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AnnotationItemTextView::setSource(std::shared_ptr<OVTextSource> source)
{
    m_source = std::move(source);
    m_textString = m_source ? m_source->text() : QString();
    setParameter();
}

void AnnotationItemTextView::setParameter()
{
    update();
    didChangeValue();
}

void AnnotationItemTextView::didChangeValue()
{
    if (!m_source)
        return;
    // The source gets the text before the delegate is called, so the delegate can read the new
    // value from it.
    m_source->setText(m_textString);
    if (m_delegate)
        m_delegate->annotationItemTextViewDidChangeAnnotation(this, m_source);
}

double AnnotationItemTextView::scale() const
{
    return m_project ? double(m_project->scale()) : 1.0;
}

// The string comes from the view, so text given to setTextString() is drawn before it has been
// written to the source.
TextLook AnnotationItemTextView::look() const
{
    TextLook look = m_source ? textLookOfSource(*m_source) : TextLook();
    look.text = m_textString;
    return look;
}

QSizeF AnnotationItemTextView::fetchTextSize(const QString &text) const
{
    // A separate renderer leaves the width and layout of the one used for painting alone. The
    // width of about 1.07 billion pixels keeps lines from wrapping while still fitting an int when
    // rounded up. A measured 40.2 × 17.5 is returned as 41 × 18.
    TextRenderer measure;
    TextLook shown = look();
    shown.text = text;
    measure.setLook(shown, scale());
    measure.setWidth(std::numeric_limits<int>::max() / 2.0);
    const QSizeF size = measure.size();
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

void AnnotationItemTextView::refreshUI(const QRectF &frame)
{
    // Must come before the frame changes, since boundingRect() is taken from it. A frame at (30,
    // 40) sized 200 × 50 becomes position (30, 40) and a local rectangle of 200 × 50 at the
    // origin.
    prepareGeometryChange();
    m_frame = frame;
    setPos(frame.topLeft());
    update();
}

void AnnotationItemTextView::beginEdit()
{
    if (m_delegate)
        m_delegate->annotationItemTextViewBeginEdit(this, m_source);
}

void AnnotationItemTextView::didEdit()
{
    if (m_delegate)
        m_delegate->annotationItemTextViewDidEdit(this, m_source);
}

void AnnotationItemTextView::endEdit()
{
    if (m_delegate)
        m_delegate->annotationItemTextViewEndEdit(this, m_source);
}

void AnnotationItemTextView::refreshSize(const QSizeF &size)
{
    if (m_delegate)
        m_delegate->annotationItemTextViewRefreshSize(this, size);
}

QRectF AnnotationItemTextView::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_frame.size());
}

void AnnotationItemTextView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The current look, scale and width are handed over at each paint, so setters elsewhere need
    // no more than update() to show a change.
    m_renderer.setLook(look(), scale());
    m_renderer.setWidth(m_frame.width());
    m_renderer.paint(*painter, boundingRect());
}

// An ignored press goes on to the items beneath, and this item does not become the mouse grabber.
void AnnotationItemTextView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Presses and drags belong to the box that holds the text.
    event->ignore();
}

void AnnotationItemTextView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // beginEdit() does not set this flag itself; the choice here relies on the owner calling
    // setIsEdit() when an edit starts and ends.
    if (m_isEdit)
        didEdit();
    else
        beginEdit();
}

} // namespace annotations
