#pragma once
// The clip overlay: the box through which the user handles the selected
// track clip in the preview. On the annotation item box (placement, handles,
// move and aspect-locked resize) it shows the clip's still frame filling the
// box's content area, blacks out the part of the content area that lies
// outside the canvas (a cover child stacked behind the box, painted black,
// nothing cleared, so nothing below shows through; the still frame is drawn
// inside the canvas only and the outline and handles stay on top), offers the clip's context menu, nudges the clip with the arrow
// keys and switches between moving and rotating with Ctrl+T and Ctrl+R.
// Drags move the clip only while the gesture is 1 (selected), so a clip in
// rotate mode is not turned by a drag. Its compositor owns it and makes a
// new one for another clip. Main thread.

#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/preview/ClipMenuItem.h"

#include <QtGui/QImage>

#include <memory>

class PlayItemViewDelegate;
class QMenu;
namespace annotations {
class CoverView;
}
namespace platform {
struct ShortcutEvent;
}

class PlayItemView : public annotations::AnnotationItemBaseView {
    Q_OBJECT
public:
    // Nudges in project pixels: with Shift, and without.
    static constexpr double kLargeNudge = 10;
    static constexpr double kSmallNudge = 1;
    static const QString kFilterSourceNotification; // "FilterSource", the clip

    PlayItemView(std::shared_ptr<OVSource> clip, std::shared_ptr<VideoDataManager> project,
                 QGraphicsItem *parent = nullptr);
    ~PlayItemView() override;

    QImage contentImage() const { return m_contentImage; }
    void setContentImage(const QImage &image);
    // The still frame's alpha (the clip's keyframed opacity).
    double imageAlpha() const { return m_imageAlpha; }
    void setImageAlpha(double alpha);

    qint64 orbitIndex() const { return m_orbitIndex; }
    void setOrbitIndex(qint64 index) { m_orbitIndex = index; }
    PlayItemViewDelegate *playItemDelegate() const { return m_playItemDelegate; }
    void setPlayItemDelegate(PlayItemViewDelegate *delegate) { m_playItemDelegate = delegate; }

    // The content area in the overlay's coordinates (the box less its
    // margin); the cover blacks out the part of it outside the canvas.
    QRectF contentRect() const;
    annotations::CoverView *coverView() const { return m_coverView; }

    // The clip menu: the transition entries are enabled when the track
    // allows a transition at the clip's head (start) and tail (end).
    QList<ClipMenuItem> menuItems() const;
    std::unique_ptr<QMenu> contextMenu();
    // "Filter" posts "FilterSource" with the clip; any other entry posts
    // "willRightSeletedViewerNotification" with {"source", "menuItem"}.
    void menuAction(const ClipMenuItem &item);

    // A key from "pressShortcuts".
    void shortcutEvent(const platform::ShortcutEvent &event);

    void refreshFrame() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    bool isTransitionAllowed(int location) const;
    void layoutCover();
    void nudge(int key, double distance);

    QImage m_contentImage;
    double m_imageAlpha = 1;
    qint64 m_orbitIndex = 0;
    PlayItemViewDelegate *m_playItemDelegate = nullptr;
    annotations::CoverView *m_coverView = nullptr;
};
