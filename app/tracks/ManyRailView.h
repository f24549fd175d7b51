#pragma once
// The video-track area of the timeline: one track row (OrbitView) per
// video track of the project, stacked in track order from the top (V1
// first) inside a vertically scrolling document, kept in step with the
// project's track list.
//
// It adds tracks (at most three) and deletes them (one undo step, the only
// track replaced by an empty one), routes track clips dropped on or pasted
// into the timeline to the right row, relays a clip carried between the
// tracks to every row (a clip that no row takes goes back exactly where it
// was), keeps every row at the timeline's sideways offset, and answers the
// timeline's questions about its height and the transition-marker edge
// nearest to a point.
//
// The timeline owns the stack and is its delegate (not owned); the stack
// owns its rows. It works on the bound project, which is also the open
// project of the store. Main thread only.

#include "app/timeline/scale/PlayheadSnap.h"
#include "app/tracks/row/MaterialListDraggedDelegate.h"
#include "app/tracks/stack/OrbitViewDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtWidgets/QWidget>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class ManyRailViewDelegate;
class OrbitView;
class OVSource;
class QScrollArea;
class VideoDataManager;

class ManyRailView : public QWidget, public OrbitViewDelegate, public MaterialListDraggedDelegate {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;
    static constexpr int kMostOrbits = 3;
    // "to" of a carried clip that no row took.
    static constexpr int64_t kNoOrbit = std::numeric_limits<int64_t>::max();

    explicit ManyRailView(QWidget *parent = nullptr);
    ~ManyRailView() override;

    ManyRailViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ManyRailViewDelegate *delegate) { m_delegate = delegate; }

    // Binds the project, or, for the project already bound, brings the rows
    // in step with its tracks (rows of tracks that are gone are removed).
    std::shared_ptr<VideoDataManager> videoData() const { return m_videoData; }
    void setVideoData(std::shared_ptr<VideoDataManager> project);

    // The timeline's document width, handed to every track row.
    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double width);

    // Scrolls every row to the point (x sideways; each row keeps its own
    // vertical position for scrollToContentOffsetX).
    void scrollToPoint(QPointF point);
    void scrollToContentOffsetX(float x);
    double contentOffsetX() const { return m_contentOffsetX; }

    // The clip item size (width: points per second; height: clip height)
    // and the thumbnail width; every row is laid out again.
    void resetItemSize(QSizeF size, double photoWidth);
    QSizeF itemSize() const { return m_itemSize; }
    double photoWidth() const { return m_photoWidth; }
    // The standard row height: clip height + 4 (kept as the editor state's
    // row height).
    double orbitHeight() const;
    // The sum of the row heights.
    double moreOrbitsHeight() const;
    void resetContentHeight(double height);

    // The transition-marker edge nearest to a window point within 36
    // points over all rows, as time and distance in seconds (the lower
    // track wins a tie); none without one.
    virtual std::optional<timeline::MarkerEdge> recentlyTimeInfoWithPoint(QPointF windowPoint) const;

    // A track clip dropped on the timeline at a window point: beyond the
    // last row it makes a track (fewer than three) or goes after the last
    // clip of the last track; over a row it goes into that track.
    void draggedObject(const SourcePtr &source, QPointF windowPoint);
    // A pasted track clip goes to its own track: at the cursor when the
    // cursor is over that row, else at the playhead; nothing when the
    // track is gone.
    void pasteSource(const SourcePtr &source, QPointF cursorPoint, QPointF indicatorPoint);
    // Reloads the rows of tracks a and b (b unless it equals a or kNoOrbit).
    void updateOrbitWithOrbit(int64_t a, int64_t b);

    // The rows in track order.
    const std::vector<OrbitView *> &orbitViews() const { return m_rows; }
    QScrollArea *scrollView() const { return m_scrollView; }

    // ---- OrbitViewDelegate ----
    void addOrbit(OrbitView *row) override;
    void deleteOrbit(OrbitView *row) override;
    void orbitViewAdjustHeightWithOffset(double offset, OrbitView *row) override;
    void scrollToPoint(QPointF point, OrbitView *row) override;
    float currentIndicatorPosition() const override;

    // ---- MaterialListDraggedDelegate ----
    void willDraggedMaterialView(MaterialView *view, MaterialListView *list) override;
    void draggingWithSource(const SourcePtr &source, QRectF rect, MaterialListView *list) override;
    void draggedEndWithSource(const SourcePtr &source, QRectF rect, MaterialListView *list) override;
    void scrollToPoint(QPointF point, MaterialListView *list) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    OrbitView *addOrbitViewWithIndex(int64_t index);
    OrbitView *rowWithIndex(int64_t index) const;
    void reloadRow(OrbitView *row);
    void syncRows();
    void removeAllRows();
    void restack();
    void refreshVisibleArea();
    void publishVisibleRange();
    QPointF documentPoint(QPointF windowPoint) const;

    ManyRailViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VideoDataManager> m_videoData;
    double m_contentWidth = 0;
    double m_contentOffsetX = 0;
    QSizeF m_itemSize{480, 60};
    double m_photoWidth = 48;
    QWidget *m_contentView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_documentView = nullptr;
    std::vector<OrbitView *> m_rows;
};
