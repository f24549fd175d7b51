// The inspector's project and source: the summary of the project, the
// sections shown for each kind of source and where they lie, and what the
// inspector follows of both.

#include "app/timeline/inspector/PropertiesView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/SliderBarCell.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/timeline/inspector/InspectorValues.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <cmath>

namespace {

constexpr qint32 kAudioType = 3;
constexpr qint32 kVideoType = 1;

} // namespace

OVSourceParameter *PropertiesView::parameter() const
{
    return m_currentSource ? m_currentSource->parameter() : nullptr;
}

void PropertiesView::setCurrentVideo(const std::shared_ptr<VideoDataManager> &project)
{
    // Attaching the same project again returns here, so its signals are never connected a second
    // time.
    if (project == m_currentVideo) return;
    // The old project's connections go before m_currentVideo is replaced. The slots read
    // m_currentVideo and not the sender, so a late signal from the old project would otherwise
    // show the new project's values, or dereference null once no project is attached.
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
    m_projectConnections.clear();
    m_currentVideo = project;
    m_bgView->setTitle(tr("Keyframe"));
    if (!project) return;
    refreshSummary();
    // A project without a current source passes null here, which brings up the project summary
    // filled in just above.
    setCurrentSource(project->currentSource());
    observeProject();
}

// Needs a project in m_currentVideo. Each connection is kept in m_projectConnections so that
// setCurrentVideo can drop it, and each has the view as its receiver, so none outlives the view.
void PropertiesView::observeProject()
{
    VideoDataManager *project = m_currentVideo.get();
    m_projectConnections
        << connect(project, &VideoDataManager::currentSourceChanged, this,
                   [this] { setCurrentSource(m_currentVideo->currentSource()); })
        << connect(project, &VideoDataManager::currentTimeChanged, this,
                   [this] {
                       // The inspector counts time from the source's keyframe start, not from the
                       // project's. With the playhead at 12.5 s and a source whose keys start at
                       // 10 s, it is given 2.5 s.
                       if (m_currentSource)
                           setCurrentTime(m_currentVideo->currentTime() - m_currentSource->keyFrameStartTime());
                   })
        << connect(project, &VideoDataManager::backgroundColorChanged, this, &PropertiesView::refreshBackground)
        << connect(project, &VideoDataManager::playDurationChanged, this, &PropertiesView::refreshDuration)
        << connect(project, &VideoDataManager::projectNameChanged, this, &PropertiesView::projectNameChanged);
}

void PropertiesView::refreshSummary()
{
    // Size and rate are shown as they were when the project was attached.
    const QSizeF size = m_currentVideo->videoSize();
    summaryLine(300)->setText(QStringLiteral("%1: %2px;%3: %4px")
                                  .arg(tr("Width"), inspector::truncatedText(size.width()), tr("Height"),
                                       inspector::truncatedText(size.height())));
    summaryLine(301)->setText(
        QStringLiteral("%1: %2%3").arg(tr("FPS")).arg(m_currentVideo->frameRate()).arg(tr("Frame/second")));
    refreshDuration();
    refreshBackground();
}

void PropertiesView::refreshBackground()
{
    const QColor colour = m_currentVideo->backgroundColor();
    // The colour is written as #AARRGGBB so that a translucent background keeps its alpha. The
    // #pjBgColorView selector limits the border and fill to the widget of that object name,
    // leaving its children alone.
    m_pjBgColorView->setStyleSheet(QStringLiteral("#pjBgColorView { background: %1; border: 1px solid #4A4A4A; "
                                                  "border-radius: 3px; }")
                                       .arg(colour.name(QColor::HexArgb)));
    summaryLine(303)->setText(QStringLiteral("%1: %2").arg(tr("Background Color"), Model::hexStringWithColor(colour)));
}

void PropertiesView::refreshDuration()
{
    summaryLine(302)->setText(
        QStringLiteral("%1: %2").arg(tr("Duration"), GeneralModel::timeStringWithSeconds(m_currentVideo->playDuration())));
}

void PropertiesView::projectNameChanged()
{
    // While a source is selected the title belongs to the source, so a rename reaches the title
    // only when the project has no current source.
    if (m_currentVideo && !m_currentVideo->currentSource()) m_bgView->setTitle(m_currentVideo->projectName());
}

void PropertiesView::sourceTagNameChanged()
{
    if (m_currentSource && !m_currentSource->tagName().isEmpty()) m_bgView->setTitle(tr("Keyframe"));
}

void PropertiesView::setCurrentSource(const SourcePtr &source)
{
    // Only a repeated non-null source is skipped. Null must run through even when m_currentSource
    // is already null, because a fresh view still has to swap its sections for the summary.
    if (source && source == m_currentSource) return;
    // Both connections belong to the source being left. Kept, they would let its tag name or
    // filter flag change what is displayed for the next one.
    disconnect(m_sourceNameConnection);
    disconnect(m_filterFlagConnection);
    m_currentSource = source;
    if (source) {
        m_sourceNameConnection =
            connect(source.get(), &OVSource::tagNameChanged, this, &PropertiesView::sourceTagNameChanged);
        // The lambda holds a plain pointer to the record. That holds up because the record is also
        // the sender: Qt removes the connection when the record is destroyed, so the lambda cannot
        // run after it.
        if (OVSourceParameter *record = source->parameter())
            m_filterFlagConnection = connect(record, &OVSourceParameter::isSupportFilterChanged, this,
                                             [this, record] { m_openFilterBtn->setIsSelected(record->isSupportFilter()); });
    }
    // The project summary and the scrolled source sections exclude each other; exactly one of them
    // is set visible for any source, null included.
    m_pjDescBgView->setVisible(!source);
    m_scrollView->setVisible(bool(source));
    m_openTransformBtn->show();
    m_effectBtn->show();
    if (!source) {
        m_bgView->setTitle(tr("Property"));
        return;
    }
    const double now = m_currentVideo ? m_currentVideo->currentTime() : 0.0;
    setCurrentTime(now - source->keyFrameStartTime());
    showSourceSections();
}

// Picks one of three layouts: audio, clip on a track, or other layer. A source without a parameter
// record leaves the panels as they were. Each switch button and the method that follows it receive
// the same flag from the record, so the button and its controls agree after a change of source.
void PropertiesView::showSourceSections()
{
    OVSourceParameter *record = parameter();
    if (!record) return;
    m_bgView->setTitle(tr("Keyframe"));
    if (m_currentSource->sourceType() == kAudioType) {
        m_audioPanel->show();
        m_mainPanel->hide();
        m_metuBtn->setIsSelected(record->isMute());
        audioIsMute(record->isMute());
        m_effectBtn->setIsSelected(record->isEffect());
        audioLevelIsEnabled(record->isEffect());
        showAudioPropertys();
        // Audio uses a panel of its own, so the placing of the main panel's sections below is
        // skipped.
        return;
    }
    m_audioPanel->hide();
    m_mainPanel->show();
    m_keyFramePanel->show();
    m_openTransformBtn->setIsSelected(record->isSupportTransform());
    transformIsEnabled(record->isSupportTransform());
    // The keyframe panel serves both layouts, but its height and position differ, so each branch
    // places it itself.
    if (m_currentSource->isTrackClip()) showClipSections();
    else showLayerSections();
}

// Stacks the filter, keyframe and remaining sections downwards from the top margin, in coordinates
// that count up from the bottom. Called from showSourceSections, which has already made sure that
// a record exists.
void PropertiesView::showClipSections()
{
    OVSourceParameter *record = parameter();
    const bool video = m_currentSource->sourceType() == kVideoType;
    m_videoMetuPanel->setVisible(video);
    m_openFilterBtn->setIsSelected(record->isSupportFilter());
    m_hueBtn->setIsSelected(record->isSupportHue());
    m_brightnessBtn->setIsSelected(record->isSupportBrightness());
    hueSaturationLightnessIsEnabled(m_hueBtn->isSelected());
    brightnessContrastIsEnabled(m_brightnessBtn->isSelected());
    const std::pair<SliderBarCell *, double> colours[] = {{m_hueSlider, record->hue()},
                                                          {m_saturationSlider, record->saturation()},
                                                          {m_lightnessSlider, record->lightness()},
                                                          {m_brightnessSlider, record->brightness()},
                                                          {m_contrastSlider, record->contrast()}};
    // The number beside each bar is written together with the bar, so both start from the stored
    // value.
    for (const auto &[bar, value] : colours) {
        setSliderValue(bar, value);
        valueLabelOf(bar)->setText(inspector::properitesValue(float(value)));
    }
    m_filterPanel->show();
    m_morePanel->show();
    // Clips on a track have no rotation row; showLayerSections brings it back for other layers.
    row(kRotation)->hide();

    const double document = m_documentView->height();
    placeFromBottom(m_filterPanel, document - kTopMargin - m_filterPanel->height(), m_mainPanel);
    // Each section's bottom is the bottom of the one above less its own height. For example, with
    // a document 600 high, a margin of 10 and a filter section of 100, filterY is 490; a keyframe
    // section of 200 then sits at 290 and a last section of 90 at 200.
    const double filterY = document - kTopMargin - m_filterPanel->height();
    placeRows(kClipKeyFramesHeight);
    placeFromBottom(m_keyFramePanel, filterY - kClipKeyFramesHeight, m_mainPanel);
    placeFromBottom(m_morePanel, filterY - kClipKeyFramesHeight - m_morePanel->height(), m_mainPanel);
    if (video) {
        m_videoMetuBtn->setIsSelected(record->isMute());
        // The mute panel takes the filter section's place at the left edge and the filter section
        // shifts right beside it. This reads the y set by placeFromBottom, so it must come after
        // the stacking. Without video the x goes back to 0.
        m_videoMetuPanel->move(0, m_filterPanel->y());
        m_filterPanel->move(kFilterBesideMute, m_filterPanel->y());
    } else {
        m_filterPanel->move(0, m_filterPanel->y());
    }
}

// With the filter, mute and remaining sections hidden, the keyframe section moves up to the top
// margin. Its height differs from the clip layout because the rotation row is included.
void PropertiesView::showLayerSections()
{
    row(kRotation)->show();
    m_morePanel->hide();
    m_filterPanel->hide();
    m_videoMetuPanel->hide();
    placeRows(kLayerKeyFramesHeight);
    placeFromBottom(m_keyFramePanel, m_documentView->height() - kTopMargin - kLayerKeyFramesHeight, m_mainPanel);
}

void PropertiesView::undoNotice(const QVariant &notice)
{
    const QVariantMap record = notice.toMap();
    const auto source = record.value(OVUndoManager::kDataKey).value<SourcePtr>();
    // Notices about other sources are dropped. A notice that carries no source converts to a null
    // pointer, which cannot equal the current source, since that was just found to be non-null.
    if (!m_currentSource || source != m_currentSource) return;
    const QString action = record.value(OVUndoManager::kActionKey).toString();
    if (action == SourceUndoManager::kKeyFramesAction) {
        // The playhead has not moved, but the keys under it may have; passing the time already
        // held runs the usual update again.
        setCurrentTime(m_currentTime);
    } else if (action == OVUndoManager::kMuteAction && parameter()) {
        m_metuBtn->setIsSelected(parameter()->isMute());
        audioIsMute(m_metuBtn->isSelected());
    }
}
