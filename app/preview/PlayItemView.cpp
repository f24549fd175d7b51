/*
 * Shows one clip's picture in its annotation box on the canvas and turns menu, keyboard and mouse
 * input into moves, notifications and delegate calls. The base class supplies the box, the gesture
 * state and the dragging; this class adds the picture, the cover behind it and the clip's menu.
 * refreshFrame lays the cover's canvas outline, and paint clips the picture to that same outline,
 * so the outline has to be current before painting. Shortcuts arrive as a broadcast that each view
 * filters for itself.
 */
#include "app/preview/PlayItemView.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/item/CoverView.h"
#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/preview/PlayItemViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {

// References rather than copies: binding one does not read the string, so nothing here depends on
// the order in which static objects are initialised.
const QString &kWillRightSeletedViewer = ClipMenuItem::kForwardNotification;
const QString &kSourceKey = ClipMenuItem::kSourceKey;
const QString &kMenuItemKey = ClipMenuItem::kMenuItemKey;
constexpr int kFilterTag = 2;

} // namespace

const QString PlayItemView::kFilterSourceNotification = QStringLiteral("FilterSource");

PlayItemView::PlayItemView(std::shared_ptr<OVSource> clip, std::shared_ptr<VideoDataManager> project,
                           QGraphicsItem *parent)
    : AnnotationItemBaseView(std::move(clip), std::move(project), parent),
      m_coverView(new annotations::CoverView(this))
{
    // Without this flag the item could never take keyboard focus, which the delete keys require.
    setFlag(QGraphicsItem::ItemIsFocusable);
    // A child normally paints over its parent; stacked behind, the cover is painted first and the
    // picture lands on top of it.
    m_coverView->setFlag(QGraphicsItem::ItemStacksBehindParent);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &notification) {
            if (notification.object.canConvert<platform::ShortcutEvent>())
                shortcutEvent(notification.object.value<platform::ShortcutEvent>());
        });
}

PlayItemView::~PlayItemView()
{
    // The observer's lambda holds a bare `this`, so it must be gone before the view is.
    platform::NotificationCenter::defaultCenter().removeObserver(this, platform::ShortcutEvent::kNotification);
}

void PlayItemView::setContentImage(const QImage &image)
{
    m_contentImage = image;
    update();
}

void PlayItemView::setImageAlpha(double alpha)
{
    // Stored as given; paint clamps it to 0 to 1, so 1.4 draws as fully opaque.
    m_imageAlpha = alpha;
    update();
}

QRectF PlayItemView::contentRect() const
{
    const QRectF box = boundingRect();
    // A box no wider or taller than two insets gives an invalid rectangle, and paint then draws no
    // picture.
    return box.adjusted(annotations::kBoxInset, annotations::kBoxInset, -annotations::kBoxInset,
                        -annotations::kBoxInset);
}

void PlayItemView::refreshFrame()
{
    AnnotationItemBaseView::refreshFrame();
    layoutCover();
}

void PlayItemView::layoutCover()
{
    m_coverView->setRect(contentRect());
    const QRectF canvas = canvasFrame();
    // The canvas is mapped into item coordinates as a polygon because a rotated item sees it as a
    // tilted quadrilateral, not a rectangle. An empty canvas gives no points, which also keeps
    // paint from drawing the picture.
    m_coverView->setPoints(canvas.isEmpty() ? QPolygonF()
                                            : mapFromScene(QPolygonF(annotations::toQt(canvas, layerHeight()))));
}

void PlayItemView::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const QRectF content = contentRect();
    if (!m_contentImage.isNull() && content.isValid() && !m_coverView->points().isEmpty()) {
        // The cover below blacks out the rest of the content area.
        QPainterPath canvas;
        canvas.addPolygon(m_coverView->points());
        painter->save();
        painter->setClipPath(canvas, Qt::IntersectClip);
        painter->setOpacity(std::clamp(m_imageAlpha, 0.0, 1.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(content, m_contentImage);
        painter->restore();
    }
    // Drawn after the restore, so the base class's painting is neither clipped to the canvas nor
    // faded with the picture.
    AnnotationItemBaseView::paint(painter, option, widget);
}

bool PlayItemView::isTransitionAllowed(int location) const
{
    const std::shared_ptr<VideoDataManager> &document = project();
    if (!document || !source() || m_orbitIndex < 0 || m_orbitIndex >= qint64(document->orbits().size()))
        return false;
    const VideoDataManager::SourceList clips = document->materialsWithOrbitIndex(m_orbitIndex);
    const auto at = std::find(clips.begin(), clips.end(), source());
    if (at == clips.end())
        return false;
    // The probe is only asked about, never added to the track. It names the clip by its position
    // in the track's list, so the third clip is index 2.
    OrbitTransition probe;
    probe.setMaterialIndexs({int64_t(at - clips.begin())});
    probe.setLocation(location);
    return document->orbits().at(size_t(m_orbitIndex))->isAllowAddTranstion(probe);
}

QList<ClipMenuItem> PlayItemView::menuItems() const
{
    if (!source())
        return {};
    return ClipMenuItem::entries(*source(), isTransitionAllowed(OrbitTransition::Head),
                                 isTransitionAllowed(OrbitTransition::Tail));
}

std::unique_ptr<QMenu> PlayItemView::contextMenu()
{
    auto menu = std::make_unique<QMenu>();
    for (const ClipMenuItem &item : menuItems()) {
        QAction *action = menu->addAction(QCoreApplication::translate("PlayItemView", item.title.toUtf8().constData()));
        action->setObjectName(item.id);
        action->setData(item.tag);
        action->setEnabled(item.enabled);
        // The item is captured by value because the list it comes from is gone once the loop ends,
        // while the action fires later.
        QObject::connect(action, &QAction::triggered, this, [this, item] { menuAction(item); });
    }
    return menu;
}

void PlayItemView::menuAction(const ClipMenuItem &item)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const QVariant clip = QVariant::fromValue(source());
    // The filter entry posts the bare clip under its own name; the other entries share one
    // notification, whose map carries the clip and the entry's record.
    if (item.tag == kFilterTag)
        center.postNotification(kFilterSourceNotification, clip);
    else
        center.postNotification(kWillRightSeletedViewer, QVariantMap{{kSourceKey, clip}, {kMenuItemKey, item.record()}});
}

void PlayItemView::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
    // exec blocks until the menu closes, and the temporary pointer keeps the menu alive until this
    // statement ends.
    contextMenu()->exec(event->screenPos());
}

void PlayItemView::shortcutEvent(const platform::ShortcutEvent &event)
{
    // Several views may hear the same key, so only one showing the project's current source, with
    // a gesture under way, reacts.
    if (event.kind != platform::ShortcutEvent::KeyRelease || event.isTextEditing || gestureType() == Idle
        || !project() || !source() || project()->currentSource() != source())
        return;
    // Shift is tested first and Control next, so Shift+Delete reaches nudge, which ignores it, and
    // Control with an arrow moves nothing.
    if (event.modifiers & Qt::ShiftModifier) {
        nudge(event.key, kLargeNudge);
    } else if (event.modifiers & Qt::ControlModifier) {
        if (event.key == Qt::Key_R)
            setGestureType(Rotating);
        else if (event.key == Qt::Key_T)
            setGestureType(Selected);
    } else if (event.key == Qt::Key_Escape) {
        if (m_playItemDelegate)
            m_playItemDelegate->annotationItemBaseViewDisSeleteAnnotation(*this, source());
    } else if (event.key == Qt::Key_Backspace || event.key == Qt::Key_Delete) {
        // Deleting also needs keyboard focus, unlike Escape, which acts without it.
        if (hasFocus() && m_playItemDelegate)
            m_playItemDelegate->annotationItemBaseViewDeleteAnnotation(*this, source());
    } else {
        nudge(event.key, kSmallNudge);
    }
}

void PlayItemView::nudge(int key, double distance)
{
    // In these offsets y grows upwards, so Shift+Down gives (0, -kLargeNudge). Other keys return
    // before anything moves or the delegate is told.
    QPointF offset;
    switch (key) {
    case Qt::Key_Left: offset = QPointF(-distance, 0); break;
    case Qt::Key_Right: offset = QPointF(distance, 0); break;
    case Qt::Key_Down: offset = QPointF(0, -distance); break;
    case Qt::Key_Up: offset = QPointF(0, distance); break;
    default: return;
    }
    changedPositionWithOffset(offset);
    if (m_playItemDelegate)
        m_playItemDelegate->playItemViewMouseUp(*this, nullptr);
}

void PlayItemView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    AnnotationItemBaseView::mousePressEvent(event);
    setGestureType(gestureType());
    update();
}

void PlayItemView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Set for any gesture, before the move is handled; only the Selected gesture then drags the
    // box and tells the delegate.
    GeneralModel::shared().setOperationSource(source());
    if (gestureType() == Selected) {
        AnnotationItemBaseView::mouseMoveEvent(event);
        if (m_playItemDelegate)
            m_playItemDelegate->playItemViewMouseDragged(*this, event);
    }
    update();
}

void PlayItemView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class finishes the gesture before the delegate hears of the release.
    AnnotationItemBaseView::mouseReleaseEvent(event);
    if (m_playItemDelegate)
        m_playItemDelegate->playItemViewMouseUp(*this, event);
}
