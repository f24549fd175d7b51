#pragma once
// One cell of the transition picker: the transition's picture and title.
// A press answers a pending transition (GeneralModel's
// willAddTransitionInfo) with "addTransition" and the type, unless the type
// may only end a clip and the pending one is at a clip's start (location 1);
// with none pending it starts a drag of the transition's drag record and
// sets dragedTransitionType. Owned by its picker; main thread.

#include "app/preview/TransitionEntry.h"

#include <QtWidgets/QFrame>

class QLabel;
class TransitionsListView;

class TransitionItemCell : public QFrame {
    Q_OBJECT
public:
    explicit TransitionItemCell(TransitionsListView *list, QWidget *parent = nullptr);

    void setRepresentedObject(const TransitionEntry &entry);
    const TransitionEntry &representedObject() const { return m_entry; }
    QLabel *imageView() const { return m_imageView; }
    QLabel *textField() const { return m_textField; }

    void press(const QPoint &position);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void startDrag(const QPoint &position);

    TransitionsListView *m_list;
    TransitionEntry m_entry;
    QLabel *m_imageView;
    QLabel *m_textField;
};
