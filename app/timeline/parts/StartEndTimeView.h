#pragma once
// The Start/End tooltip shown beside the pointer while a layer bar or a
// clip is moved or trimmed: "Start:<time>" over "End:<time>" on the
// project's clock, on white with a black border and round corners.
// Main thread only.

#include <QtWidgets/QWidget>

#include <memory>

class OVSource;
class QLabel;

class StartEndTimeView : public QWidget {
    Q_OBJECT

public:
    explicit StartEndTimeView(QWidget *parent = nullptr);

    // Shows the source's start and end (start + duration).
    void setSource(const std::shared_ptr<OVSource> &source);
    std::shared_ptr<OVSource> source() const { return m_source; }
    void showStartTime(double start, double end);

    QString startText() const;
    QString endText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<OVSource> m_source;
    QLabel *m_startLabel;
    QLabel *m_endLabel;
};
