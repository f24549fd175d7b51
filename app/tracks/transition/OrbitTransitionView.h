#pragma once
// The marker of one transition on a clip row, laid above the clips it
// joins. It knows its transition, the seconds it shows, its scale (the
// clip height over 60), whether its track is hidden, and an alpha value
// (0 while its press is handed on to a clip and it is left alone by the
// layout). Owned by its row's document view; main thread.

#include <QtWidgets/QWidget>

#include <memory>

class OrbitTransition;
class OrbitTransitionViewDelegate;

class OrbitTransitionView : public QWidget {
    Q_OBJECT

public:
    explicit OrbitTransitionView(QWidget *parent = nullptr);

    std::shared_ptr<OrbitTransition> transition() const { return m_transition; }
    void setTransition(const std::shared_ptr<OrbitTransition> &transition);
    OrbitTransitionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(OrbitTransitionViewDelegate *delegate) { m_delegate = delegate; }
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    double orbitScale() const { return m_orbitScale; }
    void setOrbitScale(double scale) { m_orbitScale = scale; }
    bool isDisable() const { return m_disable; }
    void setDisable(bool disable);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<OrbitTransition> m_transition;
    OrbitTransitionViewDelegate *m_delegate = nullptr;
    double m_duration = 0;
    double m_orbitScale = 1;
    bool m_disable = false;
    double m_alpha = 1;
};
