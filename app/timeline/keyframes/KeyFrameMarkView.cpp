/*
 * Shows one key as a circle and turns mouse input into either a delayed selection or a drag. A
 * press starts the timer; the first move stops it and passes positions to the row, which moves the
 * keys, and the release ends the drag. If no move comes, the timer fires selectedMark. The row in
 * turn places the mark through setMarkX or moveDragX.
 */
#include "app/timeline/keyframes/KeyFrameMarkView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/timeline/keyframes/KeyFrameMoves.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdio>

namespace {

const QColor kMarkColor(255, 255, 255);
const QColor kSelectedColor(255, 195, 10);
// The mark's y in its row, from the bottom.
constexpr double kMarkBottom = 2;

// As C's "%0.1f" writes it (an exact half of the binary value to even);
// QString's own formatting rounds halves up.
QString oneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f", value);
    return QString::fromLatin1(text);
}

} // namespace

KeyFrameMarkView::KeyFrameMarkView(KeyFramesRowView *row) : QWidget(row), m_row(row), m_selectTimer(new QTimer(this))
{
    resize(int(timeline::kMarkSize), int(timeline::kMarkSize));
    m_selectTimer->setSingleShot(true);
    m_selectTimer->setInterval(kSelectDelayMs);
    connect(m_selectTimer, &QTimer::timeout, this, &KeyFrameMarkView::selectedMark);
}

QString KeyFrameMarkView::toolTipText(const QVariantMap &record, double keyFrameStart)
{
    const QString time = QCoreApplication::translate("KeyFrameMarkView", "Time");
    const QString clock = GeneralModel::timeStringWithSeconds(keyFrameStart + timeline::keyFrameTime(record));
    if (record.contains(QStringLiteral("point"))) {
        const QPointF point = record.value(QStringLiteral("point")).toPointF();
        return QStringLiteral("[%1;x,y]=[%2;%3,%4]").arg(time, clock, oneDecimal(point.x()), oneDecimal(point.y()));
    }
    return QStringLiteral("[%1;v]=[%2;%3]")
        .arg(time, clock, oneDecimal(record.value(QStringLiteral("value")).toDouble()));
}

// Reads the key start from the mark's source, so setSource has to come first for the clock time to
// be right; without a source the time counts from 0.
void KeyFrameMarkView::setInfo(const QVariantMap &record)
{
    setToolTip(toolTipText(record, m_source ? m_source->keyFrameStartTime() : 0.0));
}

void KeyFrameMarkView::setIsHighlight(bool value)
{
    m_isHighlight = value;
    update();
}

// Also restarts the drag position at x, so a later group move begins from where the mark is shown.
void KeyFrameMarkView::setMarkX(double x)
{
    m_x = x;
    m_dragX = x;
    const int rowHeight = parentWidget() ? parentWidget()->height() : timeline::kKeyFrameRowHeight;
    move(int(std::lround(x)), int(rowHeight - kMarkBottom - timeline::kMarkSize));
}

QRectF KeyFrameMarkView::markFrame() const
{
    return QRectF(m_x, y(), timeline::kMarkSize, timeline::kMarkSize);
}

void KeyFrameMarkView::moveDragX(double offset, double shownX)
{
    const double carried = m_dragX + offset;
    setMarkX(shownX);
    m_dragX = carried;
}

void KeyFrameMarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isHighlight ? kSelectedColor : kMarkColor);
    painter.drawEllipse(QRectF(rect()));
}

// Measured in the row, not in the mark: the mark moves under the pointer during a drag, so its own
// coordinates would shift with it.
double KeyFrameMarkView::pointerInRow(const QMouseEvent *event) const
{
    return m_row->mapFromGlobal(event->globalPosition()).x();
}

void KeyFrameMarkView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_isMoveing = false;
    m_previousOffset = pointerInRow(event);
    // Kept from the press, since the keys may have been released by the time the timer fires.
    m_toggles = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    m_selectTimer->start();
    event->accept();
}

void KeyFrameMarkView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    GeneralModel::shared().setIsPressedShift(shift);
    m_selectTimer->stop();
    double x = pointerInRow(event);
    if (shift && m_source) {
        const std::shared_ptr<VideoDataManager> project = OVQuibletManager::defaultManager().currentVideo();
        x = timeline::playheadSnappedX(x, GeneralModel::shared().widthOfSeconds(), m_source->keyFrameStartTime(),
                                       project ? project->currentTime() : 0.0);
    }
    if (m_isHighlight) {
        // Posted once per drag, before the first change, while the keys still have their old
        // times. m_isMoveing is set only after this step, so later moves skip it.
        if (!m_isMoveing)
            platform::NotificationCenter::defaultCenter().postNotification(
                KeyFramesRowView::kBackupKeyFramesNotification);
        // A group move passes the distance since the last step, because each selected mark has its
        // own position; a single mark is given the pointer's position itself.
        m_row->moveSelectedKeyFrames(x - m_previousOffset);
    } else {
        m_row->moveToPosition(x, this);
    }
    m_isMoveing = true;
    // Stores the snapped x, so the next distance counts from where the marks were actually sent.
    m_previousOffset = x;
}

void KeyFrameMarkView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    // A press without movement ends here with nothing to do; the running timer still makes the
    // selection.
    if (m_isMoveing) {
        m_isMoveing = false;
        m_row->endMoveKeyFrames();
    }
}

void KeyFrameMarkView::selectedMark()
{
    // Stops a pending timer, so a direct call is not followed by a second selection, which would
    // undo a toggle.
    m_selectTimer->stop();
    if (m_toggles) {
        setIsHighlight(!m_isHighlight);
        return;
    }
    setIsHighlight(true);
    m_row->singleTap(this);
}

bool KeyFrameMarkView::hasPendingSelection() const
{
    return m_selectTimer->isActive();
}
