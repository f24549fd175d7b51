#pragma once
// One cell of the text panel's style picker: the style's name and, while
// the pointer rests on it, a preview that plays the style on the sample
// "TEXT" (2 s long) in a loop of 3 s, one step per frame of the project's
// frame rate. A click anywhere on the cell, its preview included, picks
// the style. Main thread.

#include "app/annotations/text/TextAnimationPainter.h"
#include "app/annotations/textitem/AnimatedTextItemDelegate.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

class QLabel;

namespace annotations {

class AnimatedTextItem : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedTextItem(QWidget *parent = nullptr);

    // {"delegate", "textType", "name", "isSeleted"}; the delegate travels as
    // a pointer to AnimatedTextItemDelegate.
    void setRepresentedObject(const QVariantMap &object);

    int animationType() const { return m_animationType; }
    bool isSeleted() const { return m_isSeleted; }
    bool isHighlight() const { return m_isHighlight; }
    void setIsHighlight(bool highlight);
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *textLabel() const { return m_textLabel; }
    // The preview's border and the sample's colour.
    QColor borderColor() const;
    QColor sampleColor() const;

    // The loop: from 0, one tick per frame; the first tick past 3 s shows
    // the sample at rest at 0.
    void startTimer();
    void stopTimer();
    void timerAction();
    bool isPlaying() const { return m_timer.isActive(); }
    double currentTime() const { return m_currentTime; }
    // The frame rate of the loop: the project's, 30 when it has none.
    static double previewFPS();
    // The preview's sample as the painter draws it, and its last step.
    const TextAnimationPainter &preview() const { return m_preview; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UIinit();
    QRect borderRect() const;
    TextAnimationPainter::Text sample() const;
    TextAnimationPainter::Placement placement() const;
    void initializeUI();
    void setCurrentTime(double time);
    void applyColors();

    int m_animationType = 0;
    bool m_isSeleted = false;
    bool m_isHighlight = false;
    AnimatedTextItemDelegate *m_delegate = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QTimer m_timer;
    qint64 m_ticks = 0;
    double m_fps = 30;
    double m_currentTime = 0;
    TextAnimationPainter m_preview;
};

} // namespace annotations
