// Text editing and the right-click menu of an annotation item.

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/content/AnnotationItemDrawView.h"
#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/AnnotationItemViewDelegate.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace annotations {

namespace {

const QString kRightSelected = QStringLiteral("willRightSeletedAnnotationNotification");
constexpr double kMenuWidth = 220;

} // namespace

// The text children are made first because the constructor takes them over. The kind is read from
// the source before the pointer is moved away. An empty factory leaves them null, and the
// constructor copes with that for a text.
AnnotationItemView *AnnotationItemView::create(std::shared_ptr<OVSource> source,
                                               std::shared_ptr<VideoDataManager> project, qint32 type,
                                               const TextChildrenFactory &textViews, QGraphicsItem *parent)
{
    std::unique_ptr<AnnotationItemTextChildren> text;
    if (kindOf(source.get()) == KindText && textViews)
        text = textViews();
    return new AnnotationItemView(std::move(source), std::move(project), type, std::move(text), parent);
}

// Connects the signals of a text source and its parameter to this item; for other sources it does
// nothing. The item is the context of each connection, so they end with it.
void AnnotationItemView::observeTextParameter()
{
    auto *textSource = dynamic_cast<OVTextSource *>(source().get());
    if (!textSource)
        return;
    connect(textSource, &OVTextSource::animationTextTypeChanged, this, &AnnotationItemView::textAnimationTypeChanged);
    OVSourceParameter *parameter = textSource->parameter();
    if (!parameter)
        return;
    connect(parameter, &OVSourceParameter::isSupportAnimationTextChanged, this,
            &AnnotationItemView::textAnimationTypeChanged);
    // The gesture type is read when the signal arrives, not when connecting: an idle item ignores
    // changes of the look, a selected one applies them at once.
    const auto lookChanged = [this] {
        if (m_text && gestureType() != Idle)
            m_text->setParameter();
    };
    // The signals may carry different arguments, hence the generic lambda; the slot takes none of
    // them, which Qt allows.
    const auto follow = [&](auto signal) { connect(parameter, signal, this, lookChanged); };
    OVSourceParameter::forEachTextLookSignal(follow);
}

void AnnotationItemView::textAnimationTypeChanged()
{
    auto *textSource = dynamic_cast<OVTextSource *>(source().get());
    if (!m_text || !textSource)
        return;
    // The per-character styles show one line.
    const qint32 style = textSource->animationTextType();
    if (style == 3 || style == 4) {
        // The breaks are removed without a space in their place: "ab", a break and "cd" become
        // "abcd". The line is written into the source as well, so changing back to another style
        // does not bring the breaks back.
        QString line = textSource->text();
        line.remove(QLatin1Char('\n'));
        textSource->setText(line);
        m_text->setTextString(line);
        m_text->refreshUI(m_text->bounds());
    }
    // Runs for every style, after the text has been joined, so the refresh sees the final line.
    m_text->refreshSource();
}

void AnnotationItemView::textBeginEdit()
{
    if (!m_text)
        return;
    setClosesType(OnlyBottomRight);
    m_text->setIsEdit(true);
    // An entry already open is left alone; opening it again would record a second undo step and
    // replace what is being typed.
    if (!m_text->isEntryOpen())
        openTextEntry(QCoreApplication::translate("AnnotationItemView", "Double Click to Edit"));
    platform::NotificationCenter::defaultCenter().postNotification(
        AnnotationItemDrawView::kOpenSourcePanelNotification, QVariant::fromValue(source()));
}

// Opens the entry only. Unlike textBeginEdit it leaves the handles and the edit state as they are
// and does not ask for the source panel.
void AnnotationItemView::textDidEdit()
{
    // A text placed a moment ago starts in edit mode: its first double click
    // comes here, and its first edit is undone like any other.
    if (m_text && !m_text->isEntryOpen())
        openTextEntry(QCoreApplication::translate("AnnotationItemView", "Double click to edit"));
}

void AnnotationItemView::openTextEntry(const QString &placeholder)
{
    // Must come before openEntry, or undo would return to a text the entry has already changed.
    // Both callers have checked that m_text is set.
    OVUndoManager::defaultManager().backupSourceText(source());
    m_text->openEntry(m_text->textString(), placeholder);
}

void AnnotationItemView::finishTextEditing()
{
    m_isHodleCommand = false;
    if (m_text)
        m_text->setIsEdit(false);
    // The item goes idle before the project drops its current source. The layer follows that
    // change and skips items that are idle already.
    setGestureType(Idle);
    if (const std::shared_ptr<VideoDataManager> doc = project())
        doc->setCurrentSource(nullptr);
    if (m_itemDelegate)
        m_itemDelegate->annotationItemViewIsBeginMove(this, false);
}

// Ends the editing but not the selection: the gesture type and the project's current source stay,
// unlike in finishTextEditing.
void AnnotationItemView::textEndEdit()
{
    setClosesType(AllHandles);
    if (m_text)
        m_text->setIsEdit(false);
}

void AnnotationItemView::textRefreshSize(const QSizeF &size)
{
    // The inset is added on both sides, so a text 100 wide asks for a box of 100 + 2 * kBoxInset.
    // The size is passed on as it is, even when smaller than the present box.
    changedSize(QSizeF(size.width() + 2 * kBoxInset, size.height() + 2 * kBoxInset));
    update();
}

void AnnotationItemView::textDidChangeAnnotation()
{
    // The views are refreshed before the delegate is told, because the item may not outlive that
    // call.
    if (m_text)
        m_text->refreshSource();
    if (delegate())
        delegate()->annotationItemBaseViewDidChangeAnnotation(this, source());
}

void AnnotationItemView::textDidDeleted()
{
    if (delegate())
        delegate()->annotationItemBaseViewDeleteAnnotation(this, source());
}

void AnnotationItemView::textAnimationDidSelect()
{
    if (delegate())
        delegate()->annotationItemBaseViewDidSeleteAnnotation(this, source());
}

void AnnotationItemView::inputFinished(const QString &text)
{
    if (!m_text)
        return;
    // The text goes to the views and to the source before anything is measured, so textSize
    // answers for the new text.
    m_text->setTextString(text);
    if (auto *textSource = dynamic_cast<OVTextSource *>(source().get()))
        textSource->setText(text);
    const QSizeF needed = m_text->textSize();
    // Width and height are compared separately: a 200 x 40 frame with a text needing 150 x 60
    // stays 200 wide and becomes 60 + 2 * kBoxInset high.
    const QSizeF frame = frameUp().size();
    // The box grows to the text and never shrinks.
    changedSize(QSizeF(std::max(frame.width(), needed.width() + 2 * kBoxInset),
                       std::max(frame.height(), needed.height() + 2 * kBoxInset)));
    refreshFrame();
    m_text->refreshSource();
    // The entry closes only once the text and the new box are in place.
    m_text->closeEntry();
}

void AnnotationItemView::textInputChangeItemGestureType(qint32 type)
{
    setGestureType(type);
}

// ---- Menu

std::vector<AnnotationMenuRow> AnnotationItemView::menuRows() const
{
    // An item without a source counts as showing no key frames. The last flag tells whether the
    // item is being rotated right now.
    return annotationMenuRows(m_kind == KindText, source() && source()->isShowKeyFrames(), gestureType() == Rotating);
}

void AnnotationItemView::showMenu(QGraphicsSceneMouseEvent *event)
{
    // The menu of an earlier showing goes before the rows it reads.
    m_menu.reset();
    // The rows are taken once, at this showing; a later change of the gesture type appears only
    // when the menu is opened again. The model has to outlive the menu, which holds a plain
    // pointer to it.
    m_menuModel = std::make_unique<AnnotationItemMenu>(menuRows(),
                                                       [this](AnnotationMenuEntry entry) { menuAction(entry); });
    m_menu.reset(ToolMenuView::createMenuWithWidth(kMenuWidth, QStringLiteral("annotationItemMenu")));
    m_menu->setIsOnlyATime(true);
    m_menu->setDelegate(m_menuModel.get());
    m_menu->setDatasource(m_menuModel.get());
    QWidget *view = event->widget();
    // The event gives a screen position while the menu wants one inside the view. An event without
    // a widget builds the menu but shows nothing.
    if (view)
        m_menu->showFromPoint(view->mapFromGlobal(event->screenPos()), 3, view);
}

void AnnotationItemView::menuAction(AnnotationMenuEntry entry)
{
    switch (entry) {
    case AnnotationMenuEntry::Edit:
        textBeginEdit();
        break;
    case AnnotationMenuEntry::ShowKeyFrames:
    case AnnotationMenuEntry::HideKeyFrames:
    case AnnotationMenuEntry::Duration:
        // The three entries share one notification; the receiver tells them apart by the entry's
        // number under "menuItem".
        platform::NotificationCenter::defaultCenter().postNotification(
            kRightSelected, QVariantMap{{QStringLiteral("source"), QVariant::fromValue(source())},
                                        {QStringLiteral("menuItem"), qint32(entry)}});
        break;
    case AnnotationMenuEntry::MoveScale:
        scaleAction();
        break;
    case AnnotationMenuEntry::Rotate:
        roateAction();
        break;
    case AnnotationMenuEntry::Delete:
        // The delegate may remove this item during the call, so nothing of the item is used after
        // it.
        if (delegate())
            delegate()->annotationItemBaseViewDeleteAnnotation(this, source());
        break;
    }
}

} // namespace annotations
