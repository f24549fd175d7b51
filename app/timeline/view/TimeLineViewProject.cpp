// The timeline's project: attaching it, the layer kinds listed, and the
// reactions to its current time, play duration and source changes.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/timeline/scale/LayerRows.h"
#include "app/timeline/scale/TimelineZoom.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/tracks/ManyRailView.h"

#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

using namespace timeline;

void TimeLineView::setVideoData(std::shared_ptr<VideoDataManager> project)
{
    // Without this a former project that is still alive would go on driving the view.
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
    m_projectConnections.clear();
    m_videoData = std::move(project);
    if (m_videoData) {
        m_projectConnections = {
            connect(m_videoData.get(), &VideoDataManager::currentTimeChanged, this, &TimeLineView::currentTimeChanged),
            connect(m_videoData.get(), &VideoDataManager::playDurationChanged, this, &TimeLineView::playDurationChanged),
            connect(m_videoData.get(), &VideoDataManager::currentSourceChanged, this,
                    &TimeLineView::highlightCurrentHeader),
        };
    }
    setShowType(m_showType);
    reloadThumbnials();
    // Called by hand because the new connections report later changes only. With a null project it
    // does nothing, while the calls above have emptied the rows and tracks.
    currentTimeChanged();
}

void TimeLineView::reloadThumbnials()
{
    m_manyRailView->setVideoData(m_videoData);
}

void TimeLineView::setShowType(qint64 type)
{
    // Remembered so that reloadData and setVideoData can repeat the same filter.
    m_showType = type;
    std::vector<SourcePtr> listed;
    if (m_videoData) {
        for (const SourcePtr &source : m_videoData->annotationsAry()) {
            if (source && isListedWithShowType(*source, type)) listed.push_back(source);
        }
    }
    showSources(listed);
}

void TimeLineView::showSources(const std::vector<SourcePtr> &sources)
{
    m_annotations = sources;
    rebuildRows();
    const double width = documentWidth();
    m_manyRailView->setContentWidth(width);
    // Built on the first listing and reused afterwards.
    if (!m_rulerView) {
        m_rulerView = new RulerView(m_rulerBoxView);
        m_rulerView->setDelegate(this);
        m_rulerView->setScaleValue(0.1);
        m_rulerView->setSpace(kStandardScale);
        m_rulerView->show();
    }
    placeRuler();
    m_rulerView->update();
}

// A single added track clip touches just the tracks and a single other layer just the rows.
// Anything else, including a variation that holds no map, refreshes both.
void TimeLineView::reloadData(const QVariant &variation)
{
    const QVariantMap record = variation.toMap();
    const QVariantList sources = record.value(QStringLiteral("sources")).toList();
    if (record.value(QStringLiteral("operation")).toString() == QLatin1String("Add") && sources.size() == 1) {
        const auto source = sources.front().value<SourcePtr>();
        if (source && source->isTrackClip())
            reloadThumbnials();
        else
            setShowType(m_showType);
        return;
    }
    setShowType(m_showType);
    reloadThumbnials();
}

void TimeLineView::currentTimeChanged()
{
    if (m_isManual || !m_videoData || !(m_scaleWidth > 0)) return;
    const float t = precisionTime(float(m_videoData->currentTime()));
    double x = double(t) * m_scaleWidth;
    const double barWidth = m_scrollView->width();
    if (GeneralModel::shared().isVideoPlaying()) {
        // Playing: the playhead stops 40 points short of the right edge and
        // the content scrolls under it, at most once per tenth of a second.
        x = std::max(0.0, x - contentOffsetX());
        const double limit = m_contentView->width() - 40 - kHeaderColumnWidth;
        if (x > limit) {
            x = limit;
            if (t - m_lastFollowTime >= 0.1f) {
                // The target puts time t under the playhead where it last stood: content x 900
                // with the indicator at 702 scrolls to 198.
                scrollToContentOffset(double(t) * m_scaleWidth - double(currentIndicatorPosition()), false);
                m_lastFollowTime = t;
            }
        } else {
            // Kept current while the playhead is short of the limit, so the tenth of a second
            // counts from the last update before it got there.
            m_lastFollowTime = t;
        }
    } else {
        // Not playing: the content moves only when the playhead is out of view, and then centres
        // it. With a width of 600, offset 0 and x = 1500, it scrolls to 1200 and the playhead
        // lands at 300.
        const double vx = contentOffsetX();
        if (x < vx)
            scrollToContentOffset(std::max(0.0, x - barWidth / 2), false);
        else if (x > vx + barWidth)
            scrollToContentOffset(x - barWidth / 2, false);
        // Read again because the scroll above may have changed the offset, and the scroll bar
        // rounds and limits what it is given.
        x -= contentOffsetX();
    }
    setPlayheadX(x);
}

void TimeLineView::playDurationChanged()
{
    // Must be read before the resize below, since the ratio of old to new width corrects the
    // slider.
    const double oldWidth = m_barDocument->width();
    const double width = documentWidth();
    if (width > 0 && oldWidth > 0) {
        // The scale itself stays; only the slider's reading moves. A document growing from 1000 to
        // 2000 at position 4 gives 2, stored as 200.
        const double position = std::clamp(oldWidth / width * timeScaleSliderPosition(), 1.0, 10.0);
        // Keeps the slider from announcing this as a zoom by the user.
        const QSignalBlocker quiet(m_calibrationSlider);
        m_calibrationSlider->setValue(int(std::lround(position * 100)));
    }
    // Shrinking the document can move the scroll bars, which would otherwise be reported as a user
    // scroll.
    m_scrollView->quietly([&] { m_barDocument->resize(int(std::ceil(width)), m_barDocument->height()); });
    m_manyRailView->setContentWidth(width);
    placeRuler();
    // A shortened project must not leave the time beyond its end.
    if (m_videoData && m_videoData->currentTime() > m_videoData->playDuration())
        m_videoData->setCurrentTime(m_videoData->playDuration());
}
