#pragma once
// The text views of a text annotation item: the animated text, shown while
// the item is not selected (and alone when export renders it), the static,
// editable text shown while it is selected, and the text entry window they
// open. They report to the item through its text calls. The views are
// children of the item and go with it; this object only points at them.
// An entry window still open when they go is closed with them. Main thread.

#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/textitem/AnnotationItemTextViewDelegate.h"
#include "app/annotations/textitem/TextInputVCDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace annotations {

class AnnotationAnimationTextView;
class AnnotationItemTextView;
class TextInputVC;

class AnnotationTextChildViews : public QObject,
                                 public AnnotationItemTextChildren,
                                 private AnnotationItemTextViewDelegate,
                                 private TextInputVCDelegate {
    Q_OBJECT
public:
    AnnotationTextChildViews() = default;
    ~AnnotationTextChildViews() override;
    // What the annotation layer's maker hands in to show texts through these.
    static TextChildrenFactory factory();

    AnnotationAnimationTextView *animationTextView() const { return m_animated; }
    // Null in the export context.
    AnnotationItemTextView *staticTextView() const { return m_static; }
    // The open entry window, or null.
    TextInputVC *textInputVC() const;

    void attach(AnnotationItemView &item) override;
    void setStaticVisible(bool visible) override;
    void setIsEdit(bool edit) override;
    QString textString() const override;
    void setTextString(const QString &text) override;
    QSizeF textSize() const override;
    void refreshUI(const QRectF &bounds) override;
    bool hasFocus() const override;
    bool doubleClicked(const QPointF &point) override;
    void setAnimatedVisible(bool visible) override;
    void setCurrentTime(double time) override;
    void setIsPlay(bool play) override;
    void refreshSource() override;
    void setParameter() override;
    bool isEntryOpen() const override;
    void openEntry(const QString &text, const QString &placeholder) override;
    void closeEntry() override;
    void discardEntry() override;

private:
    // AnnotationItemTextViewDelegate
    void annotationItemTextViewRefreshSize(AnnotationItemTextView *view, const QSizeF &size) override;
    void annotationItemTextViewDidChangeAnnotation(AnnotationItemTextView *view, const SourcePtr &source) override;
    void annotationItemTextViewBeginEdit(AnnotationItemTextView *view, const SourcePtr &source) override;
    void annotationItemTextViewDidEdit(AnnotationItemTextView *view, const SourcePtr &source) override;
    void annotationItemTextViewEndEdit(AnnotationItemTextView *view, const SourcePtr &source) override;
    // TextInputVCDelegate
    void inputFinishedWithAttributedString(const QString &text) override;
    void textInputChangeItemGestureType(quint64 type) override;
    void textInputFinishEditing() override;

    AnnotationItemView *m_item = nullptr;
    AnnotationAnimationTextView *m_animated = nullptr;
    AnnotationItemTextView *m_static = nullptr;
    QPointer<TextInputVC> m_input;
};

} // namespace annotations
