#pragma once
// The static text of a selected text annotation, inside its item box: the
// source's text drawn with its record's look at the project's scale,
// filling the box's content. A double click starts an edit (or, while
// editing, asks for the entry again); "editTextNotification" starts an
// edit only when it carries this view's source; undoing or redoing a text
// change of the source shows the source's text again, the box keeping its
// size. The hosting item view is the delegate. Main thread.

#include "app/annotations/text/TextRenderer.h"

#include <QtCore/QRectF>
#include <QtWidgets/QGraphicsObject>

#include <memory>

class OVSource;
class OVTextSource;
class VideoDataManager;

namespace annotations {

class AnnotationItemTextViewDelegate;

class AnnotationItemTextView : public QGraphicsObject {
    Q_OBJECT
public:
    AnnotationItemTextView(const QRectF &frame, std::shared_ptr<OVTextSource> source,
                           std::shared_ptr<VideoDataManager> project, QGraphicsItem *parent = nullptr);
    ~AnnotationItemTextView() override;

    const std::shared_ptr<OVTextSource> &source() const { return m_source; }
    void setSource(std::shared_ptr<OVTextSource> source);
    // Redraws with the source's record and writes text and record back.
    void setParameter();
    void didChangeValue();

    QString textString() const { return m_textString; }
    // Does not redraw.
    void setTextString(const QString &text) { m_textString = text; }
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool edit) { m_isEdit = edit; }
    void setDelegate(AnnotationItemTextViewDelegate *delegate) { m_delegate = delegate; }

    // The size of `text` drawn with the source's look at the project's
    // scale, unwrapped, rounded up.
    QSizeF fetchTextSize(const QString &text) const;
    void refreshUI(const QRectF &frame);
    void beginEdit();
    void didEdit();
    void endEdit();
    void refreshSize(const QSizeF &size);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    double scale() const;
    TextLook look() const;

    std::shared_ptr<OVTextSource> m_source;
    std::shared_ptr<VideoDataManager> m_project;
    QRectF m_frame;
    QString m_textString;
    bool m_isEdit = false;
    AnnotationItemTextViewDelegate *m_delegate = nullptr;
    TextRenderer m_renderer;
};

} // namespace annotations
