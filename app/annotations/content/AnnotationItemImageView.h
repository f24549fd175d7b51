#pragma once
// The picture or sticker of an annotation item: the picture scaled to fit
// the item's content rectangle, its aspect ratio kept, centred. The item
// hands it the picture (or the GIF frame) for every time.

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsItem>

#include <memory>

class OVSource;

namespace annotations {

class AnnotationItemImageView : public QGraphicsItem {
public:
    AnnotationItemImageView(std::shared_ptr<OVSource> source, QGraphicsItem *parent);

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void setRect(const QRectF &rect);
    // Where the picture lands inside the rectangle; empty without a picture.
    QRectF pictureRect() const;

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    std::shared_ptr<OVSource> m_source;
    QImage m_image;
    QRectF m_rect;
};

} // namespace annotations
