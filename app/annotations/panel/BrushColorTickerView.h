#pragma once
// One colour swatch of the brush panel, 20 x 20: a disc of its colour in a
// light-grey edge, and the ring (0, 255, 166) round it while highlighted. A
// press highlights it, then calls the click handler with it. Main thread.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

namespace annotations {

class BrushColorTickerView : public QWidget {
public:
    using ClickActionHandler = std::function<void(BrushColorTickerView *)>;

    explicit BrushColorTickerView(QWidget *parent = nullptr);

    // Black when none was given.
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isHighlight() const { return m_isHighlight; }
    void setIsHighlight(bool highlight);
    void setClickActionHandler(ClickActionHandler handler) { m_clickActionHandler = std::move(handler); }

    // The ring's colour.
    static QColor ringColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::black;
    bool m_isHighlight = false;
    ClickActionHandler m_clickActionHandler;
};

} // namespace annotations
