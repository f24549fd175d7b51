#pragma once
// The marker of one transition on a clip row, laid above the clips it
// joins: black at half alpha ((255, 195, 10) when selected), the type's
// picture centred at 30 x 21 times its scale, the seconds ("%0.1fs") and,
// while an edge is dragged, a 5-point (29, 192, 123) bar on that edge.
// Its edges (8 points: the right one for a head transition, the left one
// for a tail, both between clips) change the length through the row; a
// press elsewhere may go on to the clip underneath; right click and the
// Delete key remove it. Owned by its row's document view; main thread.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>

class OrbitTransition;
class OrbitTransitionViewDelegate;
class QLabel;

class OrbitTransitionView : public QWidget {
    Q_OBJECT

public:
    // Posted with the view when a clip view or a marker becomes selected.
    static const QString kSelectedViewNotification; // "SelectedViewNotification"

    explicit OrbitTransitionView(QWidget *parent = nullptr);
    ~OrbitTransitionView() override;

    std::shared_ptr<OrbitTransition> transition() const { return m_transition; }
    void setTransition(const std::shared_ptr<OrbitTransition> &transition);
    OrbitTransitionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(OrbitTransitionViewDelegate *delegate) { m_delegate = delegate; }
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    double orbitScale() const { return m_orbitScale; }
    // Sizes the picture to (30, 21) x scale, centred.
    void setOrbitScale(double scale);
    bool isDisable() const { return m_disable; }
    void setDisable(bool disable);
    // 0 while its press is handed on to a clip: it keeps its events but is
    // neither painted nor laid out.
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    bool isSelected() const { return m_selected; }
    // Selecting clears the project's current source.
    void setSelected(bool selected);
    bool isHighlight() const { return m_highlight; }
    void setHighlight(bool highlight);
    bool isLeft() const { return m_isLeft; }
    void setIsLeft(bool left) { m_isLeft = left; }
    bool isAdjustTransition() const { return m_isAdjustTransition; }
    void setIsAdjustTransition(bool adjust) { m_isAdjustTransition = adjust; }
    QLabel *imageView() const { return m_imageView; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QMenu *menu() const { return m_menu; }
    // The picture's name of a type ("transition_blend01"); empty outside 1..11.
    static QString imageNamedWithType(int type);
    // The menu's item by id: "delete".
    void menuAction(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool ignoresPointer() const;
    bool isOverEdge(double x) const;
    void showMenu(QPoint globalPosition);
    void layoutParts();
    void postSelected();

    std::shared_ptr<OrbitTransition> m_transition;
    OrbitTransitionViewDelegate *m_delegate = nullptr;
    QLabel *m_imageView = nullptr;
    QLabel *m_timeLabel = nullptr;
    QPointer<QMenu> m_menu;
    double m_duration = 0;
    double m_orbitScale = 1;
    bool m_disable = false;
    double m_alpha = 1;
    bool m_selected = false;
    bool m_highlight = false;
    bool m_isLeft = false;
    bool m_isAdjustTransition = false;
    bool m_isDrag = false;
    bool m_pressed = false;
    QList<double> m_pressDurations;
};
