#pragma once
// The time ruler above the layer rows: a white tick 2 px wide and 6 high at
// every major step of media time, labels as the step calls for (see
// RulerScale), the green blade mark while the blade tool hovers over a layer
// or clip ("ShowBladeMark"), and a click that moves the playhead there. Its
// x is media time × the timeline scale (the timeline places it at
// 29 − the scroll offset). Main thread only.

#include <QtWidgets/QWidget>

#include <memory>

class RulerViewDelegate;

class RulerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    static inline const QColor kBladeMarkColor{39, 255, 166};

    explicit RulerView(QWidget *parent = nullptr);
    ~RulerView() override;

    // The major step in seconds; storing it does not redraw.
    double scaleValue() const { return m_scaleValue; }
    void setScaleValue(double step) { m_scaleValue = step; }
    // Points between two ticks; storing it redraws the ruler.
    double space() const { return m_space; }
    void setSpace(double space);

    RulerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(RulerViewDelegate *delegate) { m_delegate = delegate; }

    // The blade mark, null while none is shown.
    QWidget *bladeMarkView() const { return m_bladeMark; }
    void showBladeMark(const QVariant &record);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double m_scaleValue = 0.1;
    double m_space = 0;
    RulerViewDelegate *m_delegate = nullptr;
    QWidget *m_bladeMark = nullptr;
    quint64 m_observer = 0;
};
