#pragma once
// The video-track area above the timeline's layer rows: the stack of track
// rows with their clips. For now it keeps what the timeline hands it (the
// project, the document width, the clip item size and thumbnail width, the
// horizontal scroll offset and the delegate) and shows no rows; the track
// rows fill it in later. Main thread only.

#include "app/timeline/scale/PlayheadSnap.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class ManyRailViewDelegate;
class VideoDataManager;

class ManyRailView : public QWidget {
    Q_OBJECT
public:
    explicit ManyRailView(QWidget *parent = nullptr);

    ManyRailViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ManyRailViewDelegate *delegate) { m_delegate = delegate; }

    // The project whose tracks are shown.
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

    // The clip item size (width: points per second of clip time; height:
    // item height) and the thumbnail width.
    void resetItemSize(QSizeF size, double photoWidth);
    QSizeF itemSize() const { return m_itemSize; }
    double photoWidth() const { return m_photoWidth; }

    // The transition-marker edge nearest to a window point within 36 points,
    // as time and distance in seconds; none without markers.
    virtual std::optional<timeline::MarkerEdge> recentlyTimeInfoWithPoint(QPointF windowPoint) const;

private:
    ManyRailViewDelegate *m_delegate = nullptr;
    std::shared_ptr<VideoDataManager> m_videoData;
    double m_contentWidth = 0;
    double m_contentOffsetX = 0;
    QSizeF m_itemSize;
    double m_photoWidth = 0;
};
