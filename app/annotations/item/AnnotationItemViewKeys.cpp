// The shortcuts of an annotation item ("pressShortcuts": key releases and
// modifier changes; Ctrl where the shortcuts say Command).

#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/AnnotationItemViewDelegate.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <optional>

namespace annotations {

namespace {

// The move of an arrow key, y up; none for any other key.
std::optional<QPointF> arrowOffset(int key)
{
    // An unlisted key gives no value rather than a zero move, so callers can tell it from an
    // arrow.
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-1, 0);
    case Qt::Key_Right:
        return QPointF(1, 0);
    case Qt::Key_Down:
        return QPointF(0, -1);
    case Qt::Key_Up:
        return QPointF(0, 1);
    default:
        return std::nullopt;
    }
}

bool textHasFocus()
{
    // Without a focus widget every cast yields null and the answer is false. Spin boxes are tested
    // by themselves because their inner line edit passes the focus on to the spin box.
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus);
}

} // namespace

void AnnotationItemView::shortcutEvent(const platform::ShortcutEvent &event)
{
    // Only the item of the project's current source answers, so one key record never moves or
    // deletes several annotations.
    if (!project() || !source() || project()->currentSource() != source())
        return;
    if (m_text && m_text->isEntryOpen())
        return;
    // The hold comes before the selection test, so it also works on an idle item. Under the Text
    // and Sketch tools it uses up plain keys too, and the arrows and Delete below then see
    // nothing.
    if (handleHold(event))
        return;
    if (gestureType() != Idle && !textHasFocus())
        handleSelectedKeys(event);
}

// The Ctrl hold of the Text and Sketch tools, and Ctrl+Return on a text.
// True when the event was used up.
bool AnnotationItemView::handleHold(const platform::ShortcutEvent &event)
{
    const QString tool = GeneralModel::shared().openAnnotationType();
    const bool holdTool = tool == QLatin1String("Text") || tool == QLatin1String("Sketch");
    const bool ctrl = event.modifiers & Qt::ControlModifier;
    const bool isReturn = event.key == Qt::Key_Return || event.key == Qt::Key_Enter;
    // Tested before the tool, so Ctrl+Return ends text editing under every tool. On another kind
    // it returns before the hold state is touched.
    if (ctrl && isReturn) {
        if (m_kind != KindText)
            return false;
        finishTextEditing();
        return true;
    }
    if (!holdTool)
        return false;
    // Follows Ctrl with each event: the record that comes without Ctrl is what ends the hold.
    m_isHodleCommand = ctrl;
    if (ctrl) {
        if (tool == QLatin1String("Text")) {
            if (m_text)
                m_text->setIsEdit(false);
            setClosesType(OnlyBottomRight);
        } else {
            setCanvasEnabled(false);
            setClosesType(NoHandles);
        }
    } else if (tool == QLatin1String("Sketch")) {
        setCanvasEnabled(true);
    }
    // Comes last because the delegate may delete the item; only a constant is returned afterwards.
    if (m_itemDelegate)
        m_itemDelegate->annotationItemViewIsBeginMove(this, ctrl);
    return true;
}

void AnnotationItemView::handleSelectedKeys(const platform::ShortcutEvent &event)
{
    const std::optional<QPointF> arrow = arrowOffset(event.key);
    // Shift is tested before Ctrl, so Shift+Ctrl+Up still moves by ten: (0, 1) * 10 gives (0, 10).
    // Shift with any other key ends here, which keeps Shift+Delete from deleting.
    if (event.modifiers & Qt::ShiftModifier) {
        if (arrow)
            changedPositionWithOffset(*arrow * 10);
        return;
    }
    if (event.modifiers & Qt::ControlModifier) {
        if (event.key == Qt::Key_R)
            setGestureType(Rotating);
        else if (event.key == Qt::Key_T)
            setGestureType(Selected);
        return;
    }
    if (event.key == Qt::Key_Escape) {
        // The canvas is switched off before the delegate hears of it, since the item may be gone
        // after that call.
        if (m_kind == KindSketch)
            setCanvasEnabled(false);
        if (delegate())
            delegate()->annotationItemBaseViewDisSeleteAnnotation(this, source());
        return;
    }
    if (event.key == Qt::Key_Backspace || event.key == Qt::Key_Delete) {
        // Being selected is not enough to delete: the item or its text must also hold the keyboard
        // focus.
        if (hasItemFocus() && delegate())
            delegate()->annotationItemBaseViewDeleteAnnotation(this, source());
        return;
    }
    if (arrow)
        changedPositionWithOffset(*arrow);
}

bool AnnotationItemView::hasItemFocus() const
{
    return (scene() && scene()->focusItem() == this) || (m_text && m_text->hasFocus());
}

} // namespace annotations
