// Carrying a clip to another place by a long press: the press held still
// for 0.6 s takes the clip out of its row (one undo step records the order
// of the track), a floating picture of it follows the pointer over the
// rows, the rows scroll when it is held near either end, and at the
// release the track stack lets the row under the picture's centre take it
// (or puts it back). The clip views report the press; from the moment the
// carry begins the row holds the pointer.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListDraggedDelegate.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QLineF>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLongPressMs = 600;
// A press that moves further than this is a move of the clip, not a long press.
constexpr double kLongPressSlop = 4;
constexpr int kSelectTool = 1;
constexpr double kPictureMaxWidth = 200;
constexpr double kRidingMarkerMaxWidth = 60;
constexpr double kScrollZone = 40;
constexpr double kScrollStep = 30;
constexpr int kScrollIntervalMs = 300;

} // namespace

// ---- The long press ----

void MaterialListView::longPressBegan(MaterialView *view, QPointF rowPoint)
{
    if (m_isDisable || m_currentMaterView || GeneralModel::shared().currentCursorType() != kSelectTool) return;
    if (!m_longPressTimer) {
        m_longPressTimer = new QTimer(this);
        m_longPressTimer->setSingleShot(true);
        m_longPressTimer->setInterval(kLongPressMs);
        connect(m_longPressTimer, &QTimer::timeout, this, &MaterialListView::beginCarry);
    }
    m_pressedView = view;
    m_pressPoint = rowPoint;
    m_longPressTimer->start();
}

bool MaterialListView::isLongPressPending() const
{
    return m_longPressTimer && m_longPressTimer->isActive();
}

bool MaterialListView::pressMoved(MaterialView *view, QPointF rowPoint)
{
    if (!m_longPressTimer || !m_longPressTimer->isActive() || view != m_pressedView) return false;
    if (QLineF(rowPoint, m_pressPoint).length() <= kLongPressSlop) return true;
    m_longPressTimer->stop();
    return false;
}

void MaterialListView::pressReleased(MaterialView *view)
{
    if (m_longPressTimer && view == m_pressedView) m_longPressTimer->stop();
}

void MaterialListView::beginCarry()
{
    MaterialView *view = m_pressedView;
    m_pressedView = nullptr;
    const auto video = project();
    if (!view || !view->source() || !video || m_isDisable || !view->isVisible()) return;
    if (GeneralModel::shared().currentCursorType() != kSelectTool) return;
    video->setNeedSave(true);
    view->cancelPress();
    m_currentMaterView = view;
    GeneralModel::shared().setIsSourceMoveTrack(true);
    const QPointF pointer = m_pressPoint;
    willAdjustPostion(view, pointer, true);
    view->hide();
    grabMouse();
}

void MaterialListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_currentMaterView) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (const auto video = project()) video->setNeedSave(true);
    if (m_screenshotView && window()) {
        const QPoint centre = mapTo(window(), event->position().toPoint());
        QRect frame = m_screenshotView->geometry();
        frame.moveCenter(centre);
        m_screenshotView->setGeometry(frame);
    }
    adjustingPositon();
}

void MaterialListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_currentMaterView || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endCarry();
}

void MaterialListView::endCarry()
{
    releaseMouse();
    if (const auto video = project()) video->setNeedSave(true);
    const QRectF frame = m_screenshotView ? QRectF(m_screenshotView->geometry()) : QRectF();
    if (m_screenshotView) discardView(m_screenshotView);
    // The carried view goes; the rows the move concerns are rebuilt from
    // the project, with a new view for the clip where it landed.
    MaterialView *carried = m_currentMaterView;
    const SourcePtr source = carried->source();
    m_currentMaterView = nullptr;
    didRemoveFromSuperView(carried);
    discardView(carried);
    adjustPositionEndWithRect(source, frame);
    if (!m_draggedDelegate && source && !isReceiveEndDraggedWithSource(source, frame)) {
        // A row on its own puts the clip back where it was.
        const auto video = project();
        const qsizetype position = video ? video->preparedMovePosition(source) : -1;
        if (position >= 0) video->moveVideoMaterialFromSource(source, position, m_orbitIndex);
        reloadMaterials();
    }
    stopAutoScroll();
    GeneralModel::shared().setIsSourceMoveTrack(false);
    platform::NotificationCenter::defaultCenter().postNotification(MaterialView::kUpdatePreviewNotification);
}

// ---- The three phases of a carry ----

void MaterialListView::willAdjustPostion(MaterialView *view, QPointF center, bool showThumbnailImage)
{
    const SourcePtr source = view->source();
    showHiddenKeyFramesWithIsShow(false, view);
    const auto found = std::find(m_materials.begin(), m_materials.end(), source);
    const qsizetype index = found == m_materials.end() ? -1 : qsizetype(found - m_materials.begin());
    if (found != m_materials.end()) m_materials.erase(found);

    // Markers joining the clip to a neighbour go; its own head and tail
    // markers ride on it.
    if (index >= 0) {
        for (const TransitionPtr &transition : trackTransitions()) {
            if (!transition->materialIndexs().contains(index)) continue;
            OrbitTransitionView *marker = transitionViewOf(transition);
            if (!marker) continue;
            if (marker == m_currentTransitionView) m_currentTransitionView = nullptr;
            if (transition->materialIndexs().size() > 1) {
                discardView(marker);
                continue;
            }
            const int m = int(std::lround(std::min(kRidingMarkerMaxWidth, view->width() / 2.0)));
            marker->setParent(view);
            marker->setGeometry(transition->location() == 1 ? 0 : view->width() - m, 0, m, marker->height());
            marker->show();
        }
    }

    if (showThumbnailImage && window()) {
        view->resize(int(std::min(kPictureMaxWidth, double(view->width()))), view->height());
        auto *picture = new QLabel(window());
        picture->setObjectName(QStringLiteral("carriedClipPicture"));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setStyleSheet(QStringLiteral("background-color: rgb(255, 195, 10); border-radius: 6px;"));
        picture->setPixmap(view->grab());
        auto *fade = new QGraphicsOpacityEffect(picture);
        fade->setOpacity(0.6);
        picture->setGraphicsEffect(fade);
        QRect frame(QPoint(), view->size());
        frame.moveCenter(mapTo(window(), center.toPoint()));
        picture->setGeometry(frame);
        picture->raise();
        picture->show();
        m_screenshotView = picture;
    }

    OVUndoManager::defaultManager().backupLayerOrderOfSource(source, m_orbitIndex, index);
    if (const auto video = project()) video->willMoveVideoMaterial(source);
    setMaterials(m_materials);
    if (m_draggedDelegate) m_draggedDelegate->willDraggedMaterialView(view, this);
}

void MaterialListView::adjustingPositon()
{
    if (!m_currentMaterView || !m_draggedDelegate) return;
    const QRectF frame = m_screenshotView ? QRectF(m_screenshotView->geometry()) : QRectF();
    m_draggedDelegate->draggingWithSource(m_currentMaterView->source(), frame, this);
}

void MaterialListView::adjustPositionEndWithRect(const SourcePtr &source, QRectF windowRect)
{
    if (m_draggedDelegate && source) m_draggedDelegate->draggedEndWithSource(source, windowRect, this);
}

// ---- Following a carried clip, and auto-scroll ----

void MaterialListView::draggingWithSource(const SourcePtr &, QRectF windowRect)
{
    if (m_isDisable) return;
    const QPointF centre = window() ? QPointF(mapFrom(window(), windowRect.center().toPoint())) : windowRect.center();
    if (!rect().contains(centre.toPoint())) {
        // Carried on to another row: this one stops scrolling.
        stopAutoScroll();
        return;
    }
    const QRectF visible = visibleRect();
    m_contentOffset = visible.x();
    if (centre.x() > width() - kScrollZone) {
        const double tail = m_documentView->width() - GeneralModel::screenSize().width();
        if (!(tail > visible.x() + visible.width())) return;
        m_isToRightScroll = true;
    } else if (centre.x() < kScrollZone) {
        if (!(visible.x() > 0)) return;
        m_isToRightScroll = false;
    } else {
        stopAutoScroll();
        return;
    }
    if (m_autoScrollTimer) return;
    // A context-object timer: it dies with the row.
    m_autoScrollTimer = new QTimer(this);
    m_autoScrollTimer->setInterval(kScrollIntervalMs);
    connect(m_autoScrollTimer, &QTimer::timeout, this, &MaterialListView::autoScroll);
    m_autoScrollTimer->start();
}

void MaterialListView::autoScroll()
{
    // A tick after the release (a row the stack never asked) stops.
    if (!GeneralModel::shared().isSourceMoveTrack()) {
        stopAutoScroll();
        return;
    }
    if (m_isToRightScroll) {
        m_contentOffset += kScrollStep;
        const double limit = m_documentView->width() - GeneralModel::screenSize().width() - width() / 2.0;
        if (m_contentOffset > limit) {
            m_contentOffset = std::max(0.0, limit);
            stopAutoScroll();
        }
    } else {
        m_contentOffset -= kScrollStep;
        if (m_contentOffset < 0) {
            m_contentOffset = 0;
            stopAutoScroll();
        }
    }
    const QPointF point(m_contentOffset, 0);
    if (m_draggedDelegate)
        m_draggedDelegate->scrollToPoint(point, this);
    else
        scrollToPoint(point);
}

void MaterialListView::stopAutoScroll()
{
    if (!m_autoScrollTimer) return;
    m_autoScrollTimer->stop();
    m_autoScrollTimer->deleteLater();
    m_autoScrollTimer = nullptr;
}
