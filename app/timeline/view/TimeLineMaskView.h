#pragma once
// The zoom tool's overlay over the timeline: its cursor is the zoom-in lens,
// or the zoom-out lens while Alt is held; a drag hands the object scale a
// step for every move, the distance moved over 300 points (negated with
// Alt), and the release ends the zoom. Main thread only.

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <functional>

class TimeLineMaskView : public QWidget {
    Q_OBJECT
public:
    explicit TimeLineMaskView(QWidget *parent = nullptr);

    // Called with each step of a drag.
    void setGenerateValueBlock(std::function<void(float step)> block) { m_generateValueBlock = std::move(block); }
    // Called at the release of a drag.
    void setEndBlock(std::function<void()> block) { m_endBlock = std::move(block); }
    // The name of the lens cursor shown now ("cur_zoomin" or "cur_zoomout").
    QString cursorName() const { return m_cursorName; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showLens(bool zoomOut);

    std::function<void(float)> m_generateValueBlock;
    std::function<void()> m_endBlock;
    QPointF m_previousPoint;
    QString m_cursorName;
};
