#pragma once
// The box every annotation item (and the preview's clip overlay) is built
// on: a graphics item in the transparent view over the preview. It places
// itself from its source's keyframed rectangle and rotation at the current
// time, draws the selection cover, and turns drags into moves, resizes and
// rotations written straight into the source (no undo step), each followed
// by the keyframe change record and the project's save mark.

#include "app/annotations/box/BoxRotation.h"

#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtWidgets/QGraphicsObject>

#include <memory>

class OVSource;
class VideoDataManager;

namespace annotations {

class AnnotationItemBaseViewDelegate;

class AnnotationItemBaseView : public QGraphicsObject {
    Q_OBJECT
public:
    enum GestureType : qint32 { Idle = 0, Selected = 1, Scaling = 2, Rotating = 3 };
    enum ActionType : qint32 { NoAction = 0, Moving = 1, Resizing = 2 };

    AnnotationItemBaseView(std::shared_ptr<OVSource> source, std::shared_ptr<VideoDataManager> project,
                           QGraphicsItem *parent = nullptr);
    ~AnnotationItemBaseView() override;

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    const std::shared_ptr<VideoDataManager> &project() const { return m_project; }
    // Not owned; the layer or the track view that shows the box.
    AnnotationItemBaseViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AnnotationItemBaseViewDelegate *delegate) { m_delegate = delegate; }

    // The canvas frame in the layer (y up) and the layer's height; placement
    // reads them on every refresh.
    void setLayer(const QRectF &canvasUp, double layerHeight);
    QRectF canvasFrame() const { return m_canvas; }
    double layerHeight() const { return m_layerHeight; }

    // The stored flag of the box's gestures (never QGraphicsItem::setEnabled).
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled) { m_isEnabled = enabled; }

    qint32 gestureType() const { return m_gestureType; }
    virtual void setGestureType(qint32 type);
    quint64 closesType() const { return m_closesType; }
    void setClosesType(quint64 type);
    qint32 actionType() const { return m_actionType; }
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF &anchor);
    double currentAngle() const { return m_currentAngle; }
    QSizeF exportSize() const { return m_exportSize; }
    void setExportSize(const QSizeF &size) { m_exportSize = size; }
    QPoint scalePoint() const { return m_scalePoint; }
    bool isMove() const { return m_isMove; }

    // The frame in the layer, y up.
    QRectF frameUp() const { return m_frame; }
    // The time from the source's keyframe start.
    double time() const;

    // Places the box for the current time.
    virtual void refreshFrame();
    // Arrow-key nudges, in project pixels (y up).
    void changedPositionWithOffset(const QPointF &offset);
    // A new frame size in preview points (text size changes): the base size
    // becomes ((W - 16) / s, (H - 16) / s).
    void changedSize(const QSizeF &frameSize);
    void scaleAction();
    void roateAction();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

    // A scene point in the layer's y-up coordinates, and in the box's own.
    QPointF layerPoint(const QPointF &scenePoint) const;
    QPointF boxPoint(const QPointF &scenePoint) const;

private:
    void place(const QRectF &frameUp, double angle);
    void moveStep(const QPointF &delta, bool shift);
    void resizeStep(const QPointF &delta, bool shift);
    void rotateStep(const QPointF &scenePoint, bool shift);
    double scale() const;

    std::shared_ptr<OVSource> m_source;
    std::shared_ptr<VideoDataManager> m_project;
    AnnotationItemBaseViewDelegate *m_delegate = nullptr;
    QRectF m_canvas;
    double m_layerHeight = 0;
    QRectF m_frame;
    bool m_isEnabled = true;
    qint32 m_gestureType = Idle;
    quint64 m_closesType = 0;
    qint32 m_actionType = NoAction;
    QPointF m_anchorPoint;
    double m_currentAngle = 0;
    QSizeF m_exportSize;
    bool m_isMove = false;
    // Press state.
    QPointF m_startLayerPoint;
    QPointF m_startScenePoint;
    QRectF m_startRect;
    QRectF m_startBase;
    QPoint m_scalePoint;
    double m_beforeAngle = 0;
    TurnCounter m_turns;
};

} // namespace annotations
