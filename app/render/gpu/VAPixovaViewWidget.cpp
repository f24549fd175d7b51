#include "app/render/gpu/VAPixovaViewWidget.h"

#include "app/render/gpu/PixovaFrameShift.h"
#include "app/render/gpu/VAPixovaView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QPainter>

VAPixovaViewWidget::VAPixovaViewWidget(std::shared_ptr<VAPixovaView> view, QWidget *parent)
    : QWidget(parent), m_view(std::move(view))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_view->setHasSuperview(true);
    m_view->reshape((QSizeF(size()) * devicePixelRatioF()).toSize());
    // The handler runs on the processing queue: it only hands the guard to
    // the main thread, which alone looks at it.
    const QPointer<VAPixovaViewWidget> widget(this);
    m_view->setFrameDrawnHandler([widget] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [widget] { if (widget) widget->update(); }, Qt::QueuedConnection);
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
    const VAPixovaView::ShownFrame shown = m_view->shownFrame();
    if (shown.image.isNull()) return;
    // A picture moved since it was drawn shows its drawn image moved (no
    // draw is on its way for a move alone), and only its frame's pixels:
    // the rest of the image is transparent.
    QPoint shift;
    QRect source = shown.image.rect();
    if (shown.settings) {
        shift = PixovaFrameShift::between(*shown.settings, m_view->drawSettings()).value_or(QPoint());
        if (const std::optional<QRect> painted = PixovaFrameShift::paintedPixels(*shown.settings))
            source &= *painted;
    }
    if (source.isEmpty()) return;
    // The image has the widget's pixel size, unless a resize is on its way.
    const double scaleX = double(width()) / shown.image.width();
    const double scaleY = double(height()) / shown.image.height();
    const QRectF target((source.x() + shift.x()) * scaleX, (source.y() + shift.y()) * scaleY, source.width() * scaleX,
                        source.height() * scaleY);
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawImage(target, shown.image, source);
}

void VAPixovaViewWidget::resizeEvent(QResizeEvent *)
{
    m_view->reshape((QSizeF(size()) * devicePixelRatioF()).toSize());
}
