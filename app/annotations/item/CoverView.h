#pragma once
// A black cover with a polygon cut out of it: laid over a box's content, it
// blacks out what lies outside the outline (the preview's canvas) and lets
// what lies inside show through. Without points it is entirely black. It
// takes no press. The cut-out shape is made once per rectangle and outline.

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGraphicsItem>

#include <optional>

namespace annotations {

class CoverView : public QGraphicsItem {
public:
    explicit CoverView(QGraphicsItem *parent = nullptr);

    void setRect(const QRectF &rect);
    // The outline in the cover's own coordinates.
    QPolygonF points() const { return m_points; }
    void setPoints(const QPolygonF &points);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    const QPainterPath &cover() const;

    QRectF m_rect;
    QPolygonF m_points;
    mutable std::optional<QPainterPath> m_cover;
};

} // namespace annotations
