#pragma once
// The annotation layer's drawing, kept in a picture of the whole layer.
//
// The layer lies transparent over the preview's track views, so each time a
// video frame below is shown the layer is painted again over it. Drawing
// its items each time costs far more than laying down a picture of them:
// the cache draws only the parts of the scene that changed since its last
// drawing (the scene's changed rectangles, marked stale here) and otherwise
// hands out what it drew before.
//
// Coordinates are the layer's viewport pixels (logical, the picture holds
// them at the device pixel ratio). Main thread only.

#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <functional>

class QPainter;

namespace annotations {

class LayerPaintCache {
public:
    // Draws the layer's content for `region` with `painter` (cleared
    // beforehand, clipped to the region).
    using Draw = std::function<void(QPainter &painter, const QRegion &region)>;

    // Marks a part of the layer to be drawn again before it is next shown.
    void markStale(const QRegion &region) { m_stale += region; }
    // Everything is drawn again before it is next shown.
    void invalidate() { m_whole = true; }

    // Lays the cached picture of `exposed` down with `painter`, after
    // drawing again through `draw` what is stale (everything when the size
    // or the pixel ratio changed).
    void paint(QPainter &painter, const QRegion &exposed, QSize size, qreal pixelRatio, const Draw &draw);

private:
    void refresh(QSize size, qreal pixelRatio, const Draw &draw);

    QImage m_picture;
    QRegion m_stale;
    bool m_whole = true;
};

} // namespace annotations
