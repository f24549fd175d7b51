// The timeline's own shortcuts (the playhead and the time scale, Ctrl
// held), its refresh after an undo or redo, and scrolling the rows to a
// bar.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/scale/TimelineKeys.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/tracks/ManyRailView.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

using namespace timeline;

namespace {

// QSlider holds whole numbers, so the slider stores its position in hundredths: position 5.5 is
// kept as 550.
constexpr int kSliderUnits = 100;
constexpr int kScrollLead = 50;

} // namespace

// ---- Shortcuts

void TimeLineView::shortcutEvent(const platform::ShortcutEvent &event)
{
    // The project check here also covers toggleTimeScale and jumpToKeyFrame; the latter uses
    // m_videoData without testing it again.
    if (event.kind != platform::ShortcutEvent::KeyRelease || event.isTextEditing
        || GeneralModel::shared().isEditText() || !(event.modifiers & Qt::ControlModifier) || !m_videoData)
        return;
    const bool shift = event.modifiers & Qt::ShiftModifier;
    const bool alt = event.modifiers & Qt::AltModifier;
    const SourcePtr current = m_videoData->currentSource();
    switch (event.key) {
    case Qt::Key_Semicolon:
        toggleTimeScale();
        break;
    case Qt::Key_I:
        if (current) m_videoData->setCurrentTime(current->startTime());
        break;
    case Qt::Key_O:
        // The end is start plus duration: a source starting at 2 s and lasting 3 s puts the
        // playhead at 5 s.
        if (current) m_videoData->setCurrentTime(current->startTime() + current->duration());
        break;
    case Qt::Key_K:
    case Qt::Key_J:
        jumpToKeyFrame(event.key == Qt::Key_K);
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        m_videoData->setCurrentTime(steppedPlayheadTime(m_videoData->currentTime(), m_videoData->playDuration(),
                                                        event.key == Qt::Key_Right, shift, alt));
        break;
    default:
        break;
    }
}

void TimeLineView::toggleTimeScale()
{
    // The flag stays raised over both the scale change and the slider update, so an early return
    // added in between would leave it set.
    GeneralModel::shared().setIsTimelineScaling(true);
    const float T = toggledTimeScale(m_timeScale);
    setTimeScale(T);
    {
        // Without the blocker, setValue would emit valueChanged just as a drag of the slider does,
        // although the scale has already been applied.
        const QSignalBlocker quiet(m_calibrationSlider);
        m_calibrationSlider->setValue(int(std::lround(timeScaleSliderPositionOf(T) * kSliderUnits)));
    }
    GeneralModel::shared().setIsTimelineScaling(false);
}

void TimeLineView::jumpToKeyFrame(bool forward)
{
    const SourcePtr source = m_videoData->currentSource();
    if (!source || !source->parameter()) return;
    // Keyframe times count from the source's keyframe start.
    const double origin = source->keyFrameStartTime();
    // The search runs in the source's own keyframe time. With the playhead at 7 s and an origin of
    // 5 s it starts from 2 s, and a keyframe found at 3 s moves the playhead to 8 s. No result
    // leaves the playhead where it is.
    const std::optional<double> key = keyFrameJumpTime(*source->parameter(), source->sourceType() == OVSource::TypeAudio,
                                                       m_videoData->currentTime() - origin, forward);
    if (key) m_videoData->setCurrentTime(origin + *key);
}

// ---- Undo refresh

void TimeLineView::undoManager(const QVariant &notice)
{
    // A notice that holds no map gives an empty action and a null source, so no branch below
    // matches.
    const QVariantMap record = notice.toMap();
    const QString action = record.value(OVUndoManager::kActionKey).toString();
    const SourcePtr source = record.value(OVUndoManager::kDataKey).value<SourcePtr>();
    const bool clip = source && source->isTrackClip();
    if (action == QLatin1String("removeSource")) {
        // An undone insertion or a redone removal of a listed layer.
        if (source && !clip && barOf(source))
            VideoDataManager::postSourcesVariation(VideoDataManager::kVariationDelete, {QVariant::fromValue(source)});
    } else if (action == QLatin1String("position") || action == QLatin1String("halfBlade")) {
        // Only the horizontal extent is recomputed, since the layer keeps its row: at 50 points
        // per second, a start of 2 s and a duration of 3 s give x 100 and width 150. An open
        // keyframe panel has to follow its bar.
        if (!source || clip) return;
        TimeLineTagView *bar = barOf(source);
        if (!bar) return;
        const double x = source->startTime() * m_scaleWidth;
        const double width = source->duration() * m_scaleWidth;
        bar->setFrame(QRectF(x, bar->frame().y(), width, bar->frame().height()));
        if (KeyFramesPanel *panel = keyFramesPanelOf(source))
            panel->setGeometry(int(std::lround(x)), panel->y(), int(std::lround(width)), panel->height());
    } else if (action == QLatin1String("adjustLayer")) {
        if (clip) {
            const QVariantList tracks = record.value(OVUndoManager::kOthersKey).toList();
            // The first two entries are the track numbers to refresh; the size check keeps at()
            // within the list.
            if (tracks.size() >= 2) m_manyRailView->updateOrbitWithOrbit(tracks.at(0).toLongLong(), tracks.at(1).toLongLong());
        } else {
            // Setting the type already in force serves as a refresh of the rows, so setShowType
            // must not skip an unchanged value.
            setShowType(m_showType);
        }
    } else if (action == QLatin1String("blade")) {
        setShowType(m_showType);
    }
}

// ---- Scrolling to a bar

void TimeLineView::scrollToCurrentLocation(TimeLineTagView *bar)
{
    if (!bar) return;
    // A bar at y 200 scrolls to 150, while one at y 30 stops at 0 instead of going negative.
    const int y = std::max(0, bar->y() - kScrollLead);
    // Both areas get the same y so that headers stay level with their bars, and each keeps its own
    // x.
    m_scrollView->scrollContentTo(QPoint(m_scrollView->visibleOrigin().x(), y));
    m_indexScrollView->scrollContentTo(QPoint(m_indexScrollView->visibleOrigin().x(), y));
}
