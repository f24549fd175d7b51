// Paste into the timeline: the row a new layer enters, from a point over
// the bar area, and the paste of the editor's held source at the playhead.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/timeline/scale/LayerRows.h"
#include "app/timeline/view/TimeLineTagView.h"

namespace {

// A pasted layer is inserted relative to the annotation list.
constexpr int32_t kRelativeToAnnotations = 1;

} // namespace

qsizetype TimeLineView::insertAnnotationIndexWithPoint(QPointF documentPoint) const
{
    if (!m_videoData || m_videoData->annotationsAry().empty()) return 0;
    // The rule measures heights up from the document's bottom edge.
    const double height = m_barDocument->height();
    std::vector<double> tops;
    for (TimeLineTagView *bar : tagViews())
        if (!bar->isHidden()) tops.push_back(height - bar->y());
    return timeline::insertionRowIndex(std::move(tops), height - documentPoint.y());
}

void TimeLineView::pasteSourceWithPoint(QPointF windowPoint, const SourcePtr &source)
{
    if (!source || !m_videoData) return;
    // Track clips go to the track area, which takes them once it can place
    // a clip by point; until then they stay held.
    if (source->isTrackClip()) return;
    source->setStartTime(m_videoData->currentTime());
    const QPointF documentPoint = m_barDocument->mapFrom(window(), windowPoint);
    m_videoData->insertSource(source, insertAnnotationIndexWithPoint(documentPoint), kRelativeToAnnotations);
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, {QVariant::fromValue(source)});
    // A copied source is pasted once.
    GeneralModel::shared().setPasteSource(nullptr);
}
