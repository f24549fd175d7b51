#pragma once
// The keyframe diamond of an inspector row: a small square turned by 45
// degrees, orange while its property has a key at the playhead ("Remove
// Keyframe") and light grey otherwise ("Add Keyframe"). A press reports to
// the delegate while the diamond is enabled. Main thread.

#include <QtWidgets/QWidget>

class RhombusView;

class RhombusViewDelegate {
public:
    virtual ~RhombusViewDelegate() = default;
    virtual void clickEvent(RhombusView *diamond) = 0;
};

class RhombusView : public QWidget {
    Q_OBJECT
public:
    static const QString kIdentifier; // "Rhombus"

    explicit RhombusView(QWidget *parent = nullptr);

    bool highlight() const { return m_highlight; }
    void setHighlight(bool highlight);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    RhombusViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(RhombusViewDelegate *delegate) { m_delegate = delegate; }

    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_highlight = false;
    bool m_enabled = true;
    RhombusViewDelegate *m_delegate = nullptr;
};
