#include "app/render/gpu/VAPixovaViewWidget.h"

#include "app/render/gpu/VAPixovaView.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

VAPixovaViewWidget::VAPixovaViewWidget(std::shared_ptr<VAPixovaView> view, QWidget *parent)
    : QWidget(parent), m_view(std::move(view))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_view->setHasSuperview(true);
    m_view->reshape((QSizeF(size()) * devicePixelRatioF()).toSize());
    const QPointer<VAPixovaViewWidget> widget(this);
    m_view->setFrameDrawnHandler([widget] {
        QMetaObject::invokeMethod(
            widget.data(), [widget] { if (widget) widget->update(); }, Qt::QueuedConnection);
    });
}

VAPixovaViewWidget::~VAPixovaViewWidget()
{
    m_view->setFrameDrawnHandler({});
    m_view->setHasSuperview(false);
}

void VAPixovaViewWidget::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void VAPixovaViewWidget::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0) return;
    const QImage frame = m_view->shownImage();
    if (frame.isNull()) return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawImage(rect(), frame);
}

void VAPixovaViewWidget::resizeEvent(QResizeEvent *)
{
    m_view->reshape((QSizeF(size()) * devicePixelRatioF()).toSize());
}
