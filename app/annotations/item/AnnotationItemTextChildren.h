#pragma once
// What an annotation item asks of the text views of a text annotation: the
// static, editable text and the animated text drawn at a time, and the text
// entry. This class keeps their state only (the text, the edit flag, which
// one shows, whether an entry is open) and draws nothing; the text item's
// views override it to show and edit the text.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace annotations {

class AnnotationItemView;
class AnnotationItemTextChildren;

// Makes the text views of one text annotation's item. Whoever makes the
// annotation layer hands one in (the text item's views, textitem/), so
// the items never name the views; without one a text item keeps the text
// state only.
using TextChildrenFactory = std::function<std::unique_ptr<AnnotationItemTextChildren>()>;

class AnnotationItemTextChildren {
public:
    virtual ~AnnotationItemTextChildren() = default;

    // Called once by the text item that owns these children, after it is
    // made and before it sets their state; views are made here.
    virtual void attach(AnnotationItemView &) {}

    // Static text view.
    virtual bool isStaticVisible() const { return m_staticVisible; }
    virtual void setStaticVisible(bool visible) { m_staticVisible = visible; }
    virtual bool isEdit() const { return m_isEdit; }
    virtual void setIsEdit(bool edit) { m_isEdit = edit; }
    virtual QString textString() const { return m_text; }
    virtual void setTextString(const QString &text) { m_text = text; }
    // The size the text needs, in preview points.
    virtual QSizeF textSize() const;
    // Lays the views out over the item's content rectangle.
    virtual void refreshUI(const QRectF &bounds) { m_bounds = bounds; }
    QRectF bounds() const { return m_bounds; }
    // Whether the static or the animated view has the keyboard focus.
    virtual bool hasFocus() const { return false; }
    // A double click on the item at `point` (item coordinates): true when
    // the static text took it. The scene gives a double click to the item
    // that took the first press, which is the box, never the text in it.
    virtual bool doubleClicked(const QPointF &) { return false; }

    // Animated text view.
    virtual bool isAnimatedVisible() const { return m_animatedVisible; }
    virtual void setAnimatedVisible(bool visible) { m_animatedVisible = visible; }
    virtual void setCurrentTime(double time) { m_time = time; }
    double currentTime() const { return m_time; }
    virtual void setIsPlay(bool play) { m_isPlay = play; }
    bool isPlay() const { return m_isPlay; }
    // The source's text or style changed.
    virtual void refreshSource() {}
    // A value of the source's text look changed while the item is selected.
    virtual void setParameter() {}

    // Text entry: opened with the text to edit (the placeholder when empty);
    // the entry reports back through the item's inputFinished().
    virtual bool isEntryOpen() const { return m_entryOpen; }
    virtual void openEntry(const QString &text, const QString &placeholder);
    virtual void closeEntry() { m_entryOpen = false; }
    // Closes an open entry without handing its text back (its item goes).
    virtual void discardEntry() { m_entryOpen = false; }
    QString entryText() const { return m_entryText; }

private:
    bool m_staticVisible = false;
    bool m_animatedVisible = false;
    bool m_isEdit = false;
    bool m_isPlay = false;
    bool m_entryOpen = false;
    double m_time = 0;
    QString m_text;
    QString m_entryText;
    QRectF m_bounds;
};

} // namespace annotations
