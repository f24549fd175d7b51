#pragma once
// One cell of the look picker: the clip's starting picture rendered through
// the cell's look, the look's title, a border that shows the look in force,
// and a play button that runs the clip's thumbnail strip through the look.
// A press applies the look to the selected track clip (one undo step, the
// project marked for saving, the parameters saved, "selectedItem" posted),
// or, with no track clip selected, starts a drag of the look's drag record.
// The cell highlights itself when "selectedItem" carries its own entry, and
// after an undo of a look change posts "selectedItem" itself when the
// restored look is its own. The pictures go through the look on the
// processing queue and show when they come back (nothing waits for them);
// only the newest picture asked for shows. Owned by its picker; main
// thread.

#include "app/preview/LookEntry.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFrame>

#include <memory>

class FilterListView;
class QLabel;
class QToolButton;

class FilterCellItem : public QFrame {
    Q_OBJECT
public:
    // The preview's frame interval (seconds).
    static constexpr double kPreviewInterval = 1.0 / 12.0;
    // Posted with the look entry applied (a `LookEntry`).
    static const QString kSelectedItemNotification; // "selectedItem"

    explicit FilterCellItem(FilterListView *list, QWidget *parent = nullptr);
    ~FilterCellItem() override;

    // Shows the entry: the border, the highlight, the title, and the
    // thumbnail once it comes back through the look.
    void setRepresentedObject(const LookEntry &entry);
    const LookEntry &representedObject() const { return m_entry; }
    qint32 index() const { return m_index; }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Applies the look or starts the drag.
    void press(const QPoint &position);
    // The play button: tells the picker (which stops the other preview),
    // then starts this one.
    void playAction();
    void preperPlay();
    void timerAction();
    void stopPlay();
    bool isPlaying() const { return m_timer.isActive(); }
    double currentTime() const { return m_currentTime; }

    QImage image() const { return m_image; }
    // A picture was sent through the look and has not come back yet.
    bool isImagePending() const { return m_imagePending; }
    QLabel *textField() const { return m_textField; }
    QToolButton *playButton() const { return m_playBtn; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void showImage(const QImage &image);
    // Sends the picture through the cell's look; it shows when it comes
    // back, unless a newer one was asked for meanwhile.
    void filterImage(const QImage &image);
    void applyLook();
    void startDrag(const QPoint &position);

    FilterListView *m_list;
    LookEntry m_entry;
    bool m_highlighted = false;
    qint32 m_index = 0;
    QImage m_image;
    QLabel *m_imageView;
    QLabel *m_textField;
    QToolButton *m_playBtn;
    QTimer m_timer;
    double m_currentTime = 0;
    quint64 m_imageAsked = 0;
    bool m_imagePending = false;
};
