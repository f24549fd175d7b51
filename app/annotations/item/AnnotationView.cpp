#include "app/annotations/item/AnnotationView.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/item/AnnotationItemBaseView.h"

#include <QtGui/QResizeEvent>

namespace annotations {

AnnotationView::AnnotationView(QWidget *parent)
    : QGraphicsView(parent)
{
    setScene(&m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
}

void AnnotationView::setCanvasFrame(const QRectF &canvasQt)
{
    m_canvas = canvasQt;
    refreshBoxes();
}

void AnnotationView::addBox(AnnotationItemBaseView *box)
{
    m_scene.addItem(box);
    box->setLayer(toQt(m_canvas, m_scene.sceneRect().height()), m_scene.sceneRect().height());
    box->refreshFrame();
}

void AnnotationView::refreshBoxes()
{
    const double height = m_scene.sceneRect().height();
    for (QGraphicsItem *item : m_scene.items()) {
        if (auto *box = qobject_cast<AnnotationItemBaseView *>(item->toGraphicsObject())) {
            box->setLayer(toQt(m_canvas, height), height);
            box->refreshFrame();
        }
    }
}

void AnnotationView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    m_scene.setSceneRect(0, 0, event->size().width(), event->size().height());
    refreshBoxes();
}

} // namespace annotations
