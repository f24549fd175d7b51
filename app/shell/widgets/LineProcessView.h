#pragma once
// A thin horizontal progress line: the track across the whole width, the
// progress from the left for current / total of the width. A total between
// 0 and 1 is raised to 1 (stored); a line width under 1 draws 2 px wide.
// The drawn fraction is clamped to [0, 1] (NaN draws none).

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class LineProcessView : public QWidget {
public:
    explicit LineProcessView(QWidget *parent = nullptr);

    float currentProcess() const { return m_currentProcess; }
    void setCurrentProcess(float value);
    float totalProcess() const { return m_totalProcess; }
    void setTotalProcess(float value);
    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);
    qint64 lineWidth() const { return m_lineWidth; }
    void setLineWidth(qint64 width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_currentProcess = 0;
    float m_totalProcess = 0;
    QColor m_bgColor = QColor(204, 204, 204);
    QColor m_foreColor = QColor(0, 255, 166);
    qint64 m_lineWidth = 2;
};
