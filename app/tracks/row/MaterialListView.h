#pragma once
// The clip row of one video track: a sideways scrolling strip whose
// document holds one clip view per clip of the track, one marker per
// transition of the track (always above the clips) and the keyframe rows
// of a clip that shows them.
//
// The row keeps the list of clips it is handed (its own copy) and lays it
// out at the timeline's scale (`itemSize` width, points per second) in
// play time (see ClipRowLayout): clip views are made once per clip and kept
// across setMaterials, so what they have drawn survives every relayout.
// Every layout publishes the part of the rows in view
// (`materailVisibleRect` of GeneralModel), so clip views draw only what
// can be seen. The row works on the open project (`currentVideo` of the
// project store) and never saves it.
//
// Owned by its track row; the track row is its `delegate`, the track stack
// its `draggedDelegate` (neither owned). Main thread only.

#include "app/timeline/scale/PlayheadSnap.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/clip/MaterialViewDelegate.h"
#include "app/tracks/row/OrbitMenu.h"
#include "app/tracks/transition/OrbitTransitionViewDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class MaterialListDraggedDelegate;
class QTimer;
class MaterialListViewDelegate;
class MaterialView;
class MyScrollView;
class OrbitProperty;
class OrbitTransition;
class OrbitTransitionView;
class OVSource;
class VideoDataManager;

class MaterialListView : public QWidget,
                         public MaterialViewDelegate,
                         public OrbitTransitionViewDelegate,
                         public OrbitMenuDelegate {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;
    using TransitionPtr = std::shared_ptr<OrbitTransition>;

    // Posted (no object) when the keyframe height changes: the track stack
    // publishes the rows' visible range again.
    static const QString kVisibleRectNotification; // "VisibleRect"

    explicit MaterialListView(QWidget *parent = nullptr);
    ~MaterialListView() override;

    MaterialListViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MaterialListViewDelegate *delegate) { m_delegate = delegate; }
    MaterialListDraggedDelegate *draggedDelegate() const { return m_draggedDelegate; }
    void setDraggedDelegate(MaterialListDraggedDelegate *delegate) { m_draggedDelegate = delegate; }

    // ---- Model hand-over ----
    // Makes the list the row's clips: views of clips no longer listed go,
    // missing ones are made below the markers, and the row is laid out.
    void setMaterials(const std::vector<SourcePtr> &materials);
    const std::vector<SourcePtr> &materials() const { return m_materials; }
    int64_t orbitIndex() const { return m_orbitIndex; }
    void setOrbitIndex(int64_t index);
    // The scale (width: points per second; height: clip height) and the
    // thumbnail tile width; lays the row out.
    void resetItemSize(QSizeF itemSize, double photoWidth);
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(QSizeF size) { m_itemSize = size; }
    double photoWidth() const { return m_photoWidth; }
    void setPhotoWidth(double width) { m_photoWidth = width; }
    // Seconds one thumbnail tile covers.
    double scaleMark() const;
    // Lays the row out again after its viewport scrolled.
    void scrolling();
    float keyFrameHeight() const { return m_keyFrameHeight; }
    void setKeyFrameHeight(float height);
    bool isDisable() const { return m_isDisable; }
    void setIsDisable(bool disable);
    // The document's width.
    void setDocumentWidth(double width);

    // ---- The viewport ----
    MyScrollView *scrollView() const { return m_scrollView; }
    QWidget *documentView() const { return m_documentView; }
    // The document's rectangle in view.
    QRectF visibleRect() const;
    void scrollToPoint(QPointF point);

    // ---- Positions ----
    // Where a clip dropped at `point` (row coordinates) goes among the
    // clips; the viewport's offset is added here.
    qsizetype indexWithPoint(QPointF point) const;
    // Inserts the clip into this track under a window point and moves the
    // playhead to it.
    void insertMaterialSource(const SourcePtr &source, QPointF windowPoint);
    // The transition-marker edge nearest to a window point within 36
    // points, in seconds.
    std::optional<timeline::MarkerEdge> moveCurrentTimeWithPoint(QPointF windowPoint) const;

    // ---- A clip carried between the tracks ----
    void willDraggedMaterialView(MaterialView *view);
    void draggingWithSource(const SourcePtr &source, QRectF windowRect);
    // Takes the released clip when the rectangle's centre lies on this row:
    // the clip moves into this track at the position under it.
    bool isReceiveEndDraggedWithSource(const SourcePtr &source, QRectF windowRect);

    // ---- Carrying a clip by a long press (MaterialListViewCarry.cpp) ----
    // A press held still for 0.6 s under the select tool takes the clip out
    // of the row and carries a floating picture of it; the track stack lets
    // the row under the picture's centre take it at the release.
    void longPressBegan(MaterialView *view, QPointF rowPoint) override;
    bool pressMoved(MaterialView *view, QPointF rowPoint) override;
    void pressReleased(MaterialView *view) override;
    bool isLongPressPending() const;
    MaterialView *currentMaterView() const { return m_currentMaterView; }
    // The floating picture (a child of the window) while a clip is carried.
    QLabel *screenshotView() const { return m_screenshotView; }
    // One step of the auto-scroll timer (30 points towards the scrolled
    // side, stopping at either end).
    void autoScroll();
    bool isAutoScrolling() const { return m_autoScrollTimer != nullptr; }
    bool isToRightScroll() const { return m_isToRightScroll; }
    double contentOffset() const { return m_contentOffset; }

    // ---- Transitions added, dropped, removed and dragged
    //      (MaterialListViewTransitions.cpp) ----
    // The clip menu's "Add Transition at Start/End": that end into view,
    // then "openTransitionList".
    void willAddTransitionWithLocation(int location, MaterialView *view) override;
    // "addTransition" from the transition list: the pending clip of this
    // row gets min(1, its room) at the pending end; nothing under 0.1 s.
    void addTransitionNotification(int type);
    // Where the dragged transition cell (`draggingItemFrame`) would go:
    // the clip views show it; cleared when the cell's centre leaves the row.
    void previewTransition();
    int draggingLocation() const { return m_draggingLocation; }
    std::vector<MaterialView *> markerViews() const;
    // A transition of that type dropped where the cell is; true when one
    // was kept.
    bool dropTransition(int type);
    // x (row document points) outside every other marker.
    bool isValidDraggedWithOffset(double x, OrbitTransitionView *view) const;
    void bladeSourceWithEvent(QMouseEvent *event, OrbitTransitionView *view) override;
    bool willDraggedTranstion(const TransitionPtr &transition, QMouseEvent *event, OrbitTransitionView *view) override;
    void draggingWithPoint(QPointF windowPoint, QMouseEvent *event, OrbitTransitionView *view) override;
    void draggingEndEvent(QMouseEvent *event, OrbitTransitionView *view) override;
    void removeTransition(OrbitTransitionView *view) override;

    // ---- Transition bookkeeping ----
    void updateSourceTransition();
    void resetTransition();
    void updateTransitionLocationWithMaterilView(MaterialView *view);
    void modifyTransitionDuration(const TransitionPtr &transition, float maxDuration, bool isFirst);
    void removeTransitionView(const TransitionPtr &transition);
    void resetTransitionDuration(const TransitionPtr &transition);
    // The marker whose press is handed on to a clip, if any.
    OrbitTransitionView *currentTransitionView() const { return m_currentTransitionView; }
    void setCurrentTransitionView(OrbitTransitionView *view) { m_currentTransitionView = view; }

    // ---- Edits from the clip views (MaterialListViewEdits.cpp) ----
    float orbitPointY() const override;
    void isShowTrimCursor(bool show, MaterialView *view) override;
    void bladeSource(const SourcePtr &source, double time) override;
    void isAllowAddTransitionFirst(bool &head, bool &tail, MaterialView *view) override;
    std::optional<double> minStartLocationWithSource(const SourcePtr &source) override;
    void trimingWithSource(const SourcePtr &source, bool isFirstPart, MaterialView *view) override;
    void trimEndWithSource(const SourcePtr &source, bool isFirstPart, MaterialView *view) override;
    // One step of a move: at least 0, inside the free interval between the
    // neighbours, a step onto another clip ignored; Shift snaps; two-clip
    // transitions go once a gap over 0.1 s opens.
    void changingStartTimeWithOffset(double offset, MaterialView *view) override;
    void endChangeStartTime(MaterialView *view) override;
    // Deletes the clip (one undo step), then posts "VideoSourcesVariation"
    // Delete and reloads the row.
    void removeMaterial(MaterialView *view) override;
    void replaceOriginalSource(const SourcePtr &source, const SourcePtr &newSource) override;
    void showHiddenKeyFramesWithIsShow(bool show, MaterialView *view) override;
    // Later clips move by the offset; transition parts longer than the clip
    // are cut to its new length.
    void changeVideoClipSpeed(const SourcePtr &source, double offset) override;
    void didRemoveFromSuperView(MaterialView *view) override;
    // The Shift snap of a moved frame (row points): its x.
    double adsorptionWithRect(QRectF frame, const SourcePtr &source) const;
    // A look record dropped at a point of the row: the clip under it takes
    // the look. False when no clip is there.
    bool dropLook(int lookType, QPointF rowPoint);
    // The row's track menu over its empty area.
    void showOrbitMenu(QPoint globalPosition);
    void selectedMenuItem(int tag) override;
    void menuClose() override;
    bool isMenuHighlighted() const { return m_menuHighlighted; }

    // ---- The views of the document ----
    std::vector<MaterialView *> materialViews() const;
    std::vector<OrbitTransitionView *> transitionViews() const;
    MaterialView *materialViewOfSource(const SourcePtr &source) const;
    OrbitTransitionView *transitionViewOf(const TransitionPtr &transition) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // While a clip is carried the row holds the pointer: moves carry the
    // picture, the release hands the clip to the track stack.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Leaving the row drops the trim or blade cursor and hides the ruler's
    // cut mark.
    void leaveEvent(QEvent *event) override;

private:
    std::shared_ptr<VideoDataManager> project() const;
    // The track's transitions; empty when the track is not in the project.
    std::vector<TransitionPtr> trackTransitions() const;
    void layoutRow();
    static void discardView(QWidget *view);
    void observe();
    void undoNotice(const QVariantMap &notice);
    void speedNotice(const QVariantMap &record);
    void reloadMaterials();
    void setMenuHighlight(bool on);
    void clearTransitionPreview();
    std::shared_ptr<OrbitProperty> orbit() const;
    // Hands a pointer event of a marker on to a clip view.
    static void forwardMouse(QMouseEvent *event, QWidget *to);
    void beginCarry();
    void willAdjustPostion(MaterialView *view, QPointF center, bool showThumbnailImage);
    void adjustingPositon();
    void adjustPositionEndWithRect(const SourcePtr &source, QRectF windowRect);
    void endCarry();
    void stopAutoScroll();

    MaterialListViewDelegate *m_delegate = nullptr;
    MaterialListDraggedDelegate *m_draggedDelegate = nullptr;
    QWidget *m_contentView = nullptr;
    MyScrollView *m_scrollView = nullptr;
    QWidget *m_documentView = nullptr;
    std::vector<SourcePtr> m_materials;
    bool m_hasMaterials = false;
    QSizeF m_itemSize{480, 60};
    double m_photoWidth = 48;
    int64_t m_orbitIndex = 0;
    bool m_isDisable = false;
    float m_keyFrameHeight = 0;
    OrbitTransitionView *m_currentTransitionView = nullptr;
    // The trim or blade cursor is on show.
    bool m_dragCursor = false;
    bool m_moving = false;
    bool m_menuHighlighted = false;
    // The long press: the pressed clip view and where (row points).
    QTimer *m_longPressTimer = nullptr;
    QPointer<MaterialView> m_pressedView;
    QPointF m_pressPoint;
    // The carried clip view (out of the row, hidden) and its picture.
    QPointer<MaterialView> m_currentMaterView;
    QPointer<QLabel> m_screenshotView;
    QTimer *m_autoScrollTimer = nullptr;
    // The transition preview: its location and the clip views showing it.
    int m_draggingLocation = 0;
    std::vector<QPointer<MaterialView>> m_markerViewAry;
    // The clip a marker gesture concerns, and for an overlapping marker the
    // clips it joins.
    QPointer<MaterialView> m_transiMaterView;
    std::vector<QPointer<MaterialView>> m_materialVieArray;
    double m_contentOffset = 0;
    bool m_isToRightScroll = false;
};
