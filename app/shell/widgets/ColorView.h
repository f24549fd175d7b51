#pragma once
// A flat colour swatch with optionally rounded corners and a tag. Without a
// colour it draws nothing.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class ColorView : public QWidget {
public:
    explicit ColorView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    float radius() const { return m_radius; }
    void setRadius(float radius);
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    float m_radius = 0;
    qint64 m_tag = 0;
};
