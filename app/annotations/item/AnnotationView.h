#pragma once
// The transparent view laid over the preview's track views: one scene whose
// rectangle is the view's, holding the boxes of the annotations (and the
// clip overlay). The canvas frame is given in the view's own (y-down)
// coordinates and handed to every box in the layer's y-up values.

#include <QtCore/QRectF>
#include <QtWidgets/QGraphicsView>

namespace annotations {

class AnnotationItemBaseView;

class AnnotationView : public QGraphicsView {
    Q_OBJECT
public:
    explicit AnnotationView(QWidget *parent = nullptr);

    void setCanvasFrame(const QRectF &canvasQt);
    QRectF canvasFrame() const { return m_canvas; }
    // Takes the box into the scene and places it.
    void addBox(AnnotationItemBaseView *box);
    // Places every box again (after a time, scale or size change).
    void refreshBoxes();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QGraphicsScene m_scene;
    QRectF m_canvas;
};

} // namespace annotations
