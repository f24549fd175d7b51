#include "app/tracks/ManyRailView.h"

#include "app/model/document/VideoDataManager.h"

ManyRailView::ManyRailView(QWidget *parent) : QWidget(parent) {}

void ManyRailView::setVideoData(std::shared_ptr<VideoDataManager> project)
{
    m_videoData = std::move(project);
}

void ManyRailView::setContentWidth(double width)
{
    m_contentWidth = width;
}

void ManyRailView::scrollToPoint(QPointF point)
{
    m_contentOffsetX = point.x();
}

void ManyRailView::scrollToContentOffsetX(float x)
{
    m_contentOffsetX = double(x);
}

void ManyRailView::resetItemSize(QSizeF size, double photoWidth)
{
    m_itemSize = size;
    m_photoWidth = photoWidth;
}

std::optional<timeline::MarkerEdge> ManyRailView::recentlyTimeInfoWithPoint(QPointF) const
{
    return std::nullopt;
}
