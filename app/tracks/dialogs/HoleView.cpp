/*
 * Turns drags on the corners of a crop hole into a new frame for the hole. A press decides which
 * corner is held, each move adds the pointer's travel to a copy of the frame, and the copy goes to
 * setHoleFrame if it passes the size and mask checks. The frame is kept y-up while Qt places and
 * paints the widget y-down, so geometry and pointer positions are flipped on the way through.
 */
#include "app/tracks/dialogs/HoleView.h"

#include "app/shell/widgets/InterfaceImage.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

HoleView::HoleView(QWidget *mask)
    : QWidget(mask)
{
    setObjectName(QStringLiteral("holeView"));
    setAttribute(Qt::WA_NoSystemBackground);
    setHoleFrame(QRectF(100, 100, 200, 100));
}

void HoleView::setHoleFrame(const QRectF &frame)
{
    m_frame = frame;
    const double maskHeight = parentWidget() ? parentWidget()->height() : 0;
    // toAlignedRect rounds outwards to whole pixels, so the widget covers a fractional frame while
    // m_frame keeps the exact numbers.
    setGeometry(platform::flippedRect(frame, maskHeight).toAlignedRect());
    update();
}

QPointF HoleView::inMask(const QPointF &local) const
{
    // The widget itself moves during a drag, so a local position would shift under a still
    // pointer. Mask coordinates stay put.
    const QPointF inParent = mapToParent(local);
    return platform::flippedPoint(inParent, parentWidget() ? parentWidget()->height() : 0);
}

void HoleView::mousePressEvent(QMouseEvent *event)
{
    // The press in the hole's own y-up coordinates.
    const double x = event->position().x();
    // In a view 100 high, a press at Qt y 95 becomes y 5, within reach of the bottom edge.
    const double y = height() - event->position().y();
    const double w = width();
    const double h = height();
    if (x < kCornerReach && y < kCornerReach)
        m_verticesNumber = 1;
    else if (y < kCornerReach && x > w - kCornerReach)
        m_verticesNumber = 2;
    else if (x > w - kCornerReach && y > h - kCornerReach)
        m_verticesNumber = 3;
    else if (x < kCornerReach && y > h - kCornerReach)
        m_verticesNumber = 4;
    else
        m_verticesNumber = 0;
    m_prePoint = inMask(event->position());
    event->accept();
}

void HoleView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pointer = inMask(event->position());
    event->accept();
    if (m_verticesNumber == 0) {
        m_prePoint = pointer;
        return;
    }
    const double dx = pointer.x() - m_prePoint.x();
    const double dy = pointer.y() - m_prePoint.y();
    double x = m_frame.x(), y = m_frame.y(), w = m_frame.width(), h = m_frame.height();
    switch (m_verticesNumber) {
    // Moving the left or bottom edge also takes the step off the size: with dx 10, x 100 and width
    // 200 become 110 and 190, and the right edge stays at 300.
    case 1: x += dx, y += dy, w -= dx, h -= dy; break;
    case 2: y += dy, w += dx, h -= dy; break;
    case 3: w += dx, h += dy; break;
    case 4: x += dx, w -= dx, h += dy; break;
    default: break;
    }
    const QWidget *mask = parentWidget();
    const double maskWidth = mask ? mask->width() : 0;
    const double maskHeight = mask ? mask->height() : 0;
    // Returning here leaves m_prePoint at the last accepted position, so the next step is measured
    // from there.
    if (x < 0 || y < 0 || w < kMinimumSide || x + w > maskWidth || h < kMinimumSide || y + h > maskHeight) return;
    setHoleFrame(QRectF(x, y, w, h));
    if (m_changeFrameBlock) m_changeFrameBlock();
    m_prePoint = pointer;
}

void HoleView::mouseReleaseEvent(QMouseEvent *event)
{
    m_verticesNumber = 0;
    event->accept();
}

void HoleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 1));
    // The inset keeps the outline inside the widget, which would clip it.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    const int side = 8;
    struct Corner {
        const char *name;
        QPoint at;
    };
    // These image numbers differ from the vertex numbers: the bottom-left corner is vertex 1 but
    // shows crop_corner_4.
    const Corner corners[] = {{"crop_corner_4", QPoint(0, height() - side)},
                              {"crop_corner_3", QPoint(width() - side, height() - side)},
                              {"crop_corner_2", QPoint(width() - side, 0)},
                              {"crop_corner_1", QPoint(0, 0)}};
    for (const Corner &corner : corners)
        painter.drawImage(QRect(corner.at, QSize(side, side)), shell::InterfaceImage::named(QLatin1String(corner.name)));
}
