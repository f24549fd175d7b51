/*
 * Paints the shade around the crop hole and keeps its own copy of the hole rectangle in step with
 * the child HoleView. The copy is written by the child's callback or by setCropRect, and painting
 * reads the copy alone.
 */
#include "app/tracks/dialogs/CropMaskView.h"

#include "app/tracks/dialogs/HoleView.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

CropMaskView::CropMaskView(QWidget *parent)
    : QWidget(parent)
    , m_holeView(new HoleView(this))
{
    setObjectName(QStringLiteral("cropMaskView"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_cropRect = m_holeView->holeFrame();
    m_holeView->setChangeFrameBlock([this] {
        m_cropRect = m_holeView->holeFrame();
        update();
        if (m_change) m_change(this);
    });
}

void CropMaskView::setCropRect(const QRectF &rect)
{
    m_cropRect = rect;
    m_holeView->setHoleFrame(rect);
    update();
}

void CropMaskView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_holeView->setHoleFrame(m_cropRect);
}

void CropMaskView::paintEvent(QPaintEvent *event)
{
    // Only the picture outside the hole darkens; the hole shows it as it is.
    QPainter painter(this);
    const QRectF hole = platform::flippedRect(m_cropRect, height());
    // toAlignedRect rounds outwards, so a pixel the hole covers only in part stays bright; the
    // clip leaves the rest to darken.
    painter.setClipRegion(event->region() - QRegion(hole.toAlignedRect()));
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5));
}
