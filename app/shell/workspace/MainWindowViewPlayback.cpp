// The workspace's playback, preview scale, splitter and pointer gate.

#include "app/library/record/OVAudioRecorder.h"
#include "app/library/toolbox/PanelLibraryView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PlayPreviewView.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/shell/workspace/WorkspaceRules.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

using namespace shell::workspace;

// Toggles between playing and stopped. The start time is recorded only on the way into play, and
// admits later compares it with the current time to decide whether a press may stop playback.
void MainWindowView::play()
{
    m_isPlaying = !m_isPlaying;
    if (m_isPlaying) {
        const auto project = m_store.currentVideo();
        m_startPlayTime = project ? project->currentTime() : 0;
    }
    playOrStop();
}

// The check matters because play() is a toggle: called while stopped, it would start playback.
void MainWindowView::stop()
{
    if (m_isPlaying) play();
}

// Brings the model, the controls and the preview in line with m_isPlaying, which the caller has
// already set. The selection is cleared before playback starts, and in both directions the
// controls are updated before the preview is told.
void MainWindowView::playOrStop()
{
    GeneralModel::shared().setIsVideoPlaying(m_isPlaying);
    if (m_isPlaying) {
        if (const auto project = m_store.currentVideo()) project->setCurrentSource(nullptr);
        willPlay();
        m_playPreviewView->play();
    } else {
        willEndPlay();
        m_playPreviewView->stop();
    }
}

void MainWindowView::willPlay()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(kOtherPlayNotification);
    m_playBtn->setIsSelected(true);
    center.postNotification(TitleBarView::kProjectPlayStatesNotification, true);
    m_timeLineView->willPlay();
}

// Shared by a stop on request and by the preview reaching its end, so whatever must happen when
// playback ends belongs here.
void MainWindowView::willEndPlay()
{
    m_timeLineView->endPlay();
    // A recording ends with the play that carried it.
    if (OVAudioRecorder::recorder().isRecording())
        if (QAbstractButton *record = m_panelLibView->recordButton()) record->click();
    m_playBtn->setIsSelected(false);
    platform::NotificationCenter::defaultCenter().postNotification(TitleBarView::kProjectPlayStatesNotification, false);
}

// The preview has ended by itself, so it is not told to stop. The flag is cleared first, which
// makes a later stop() do nothing instead of toggling playback on again.
void MainWindowView::playPreviewViewDidPlayFinish(PlayPreviewView *)
{
    m_isPlaying = false;
    willEndPlay();
    GeneralModel::shared().setIsVideoPlaying(false);
}

void MainWindowView::currentScale(float scale)
{
    showScale(scale);
}

void MainWindowView::previewPaneResized()
{
    // The pane changes size when a side column opens or closes, the window
    // is resized or the splitter moves: a fitted preview fits again, any
    // other stays centred at its scale.
    const auto project = m_currentVideo;
    if (!project || !m_playPreviewView->isVisible()) return;
    // Bit 1 marks a fitted preview: types 1 and 9 carry it, 8 does not.
    if (project->windowStateType() & 1) {
        const float scale = m_playPreviewView->previewAutoFit();
        auto &model = GeneralModel::shared();
        // The zoom index moves to the nearest step below the project's scale, so the next zoom in
        // or out starts from about the fitted size.
        model.setCurrentZoomIndex(zoomIndexForAutoFit(project->scale(), model.zoomArray(), model.currentZoomIndex()));
        showScale(scale);
    } else {
        m_playPreviewView->refreshUI(QRectF(QPointF(), m_playPreviewView->canvasFrame().size()));
        m_playPreviewView->adaptFrame();
    }
}

// Setting type 1 makes the fit last: from then on previewPaneResized fits the preview again
// whenever the pane changes size.
void MainWindowView::autoFit()
{
    const auto project = m_store.currentVideo();
    if (!project || !m_playPreviewView->isVisible()) return;
    project->setWindowStateType(1);
    const float scale = m_playPreviewView->previewAutoFit();
    auto &model = GeneralModel::shared();
    // The index follows the project held by this view; without one, the scale just fitted stands
    // in.
    const double bound = m_currentVideo ? m_currentVideo->scale() : scale;
    model.setCurrentZoomIndex(zoomIndexForAutoFit(bound, model.zoomArray(), model.currentZoomIndex()));
    showScale(scale);
    GeneralModel::trackEventWithCategory(QStringLiteral("Environment"), QStringLiteral("Success"),
                                         QStringLiteral("Environment_Success_ViewPercentage_gav3"));
}

void MainWindowView::zoomIn()
{
    if (m_playPreviewView->isVisible()) showScale(m_playPreviewView->zoomIn());
}

void MainWindowView::zoomOut()
{
    if (m_playPreviewView->isVisible()) showScale(m_playPreviewView->zoomOut());
}

int MainWindowView::timelineHeight() const
{
    return m_timeLineView->height();
}

void MainWindowView::setTimelineHeight(int height)
{
    m_timeLineView->setFixedHeight(height);
}

// Runs for each move of a drag. The timeline takes its new height first, and a fitted preview is
// then fitted to the space that is left.
void MainWindowView::splitterMoved(QPointF windowPoint)
{
    // The pointer comes in window coordinates, so the workspace's bottom edge is mapped there too
    // before the two are subtracted.
    const double bottom = mapTo(window(), QPoint(0, height())).y();
    setTimelineHeight(int(splitterHeight(windowPoint.y(), bottom, height(), m_timeLineView->minHeight())));
    const auto project = m_currentVideo;
    if (!project) return;
    if (project->windowStateType() & 1) {
        // 9 is 8 plus the fit bit, so the preview still counts as fitted during the drag;
        // splitterBeganOrEnded puts it back to 1.
        project->setWindowStateType(9);
        // Applies the new timeline height at once; otherwise the fit below would measure the pane
        // at its old size.
        layout()->activate();
        const float scale = m_playPreviewView->previewAutoFit();
        auto &model = GeneralModel::shared();
        model.setCurrentZoomIndex(zoomIndexForAutoFit(project->scale(), model.zoomArray(), model.currentZoomIndex()));
        showScale(scale);
    } else {
        project->setWindowStateType(8);
    }
}

// Only the end of a drag matters: a fitted project returns from 9 to plain 1 and is fitted once
// more, while an unfitted one keeps type 8.
void MainWindowView::splitterBeganOrEnded(bool begins)
{
    if (begins || !m_currentVideo) return;
    if (m_currentVideo->windowStateType() & 1) {
        m_currentVideo->setWindowStateType(1);
        m_playPreviewView->previewAutoFit();
    }
}

// Returning true swallows the event before its target sees it. Pointer events are held back only
// for this view and its descendants, so other windows and dialogs stay usable during playback.
bool MainWindowView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        auto *target = qobject_cast<QWidget *>(watched);
        // The gate comes before the menu checks below, so a refused release cannot open the scale
        // or aspect menu.
        if (target && (target == this || isAncestorOf(target)) && !admits(target, event)) return true;
        // The viewer-scale and aspect-ratio boxes open their menus.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (target && (target == m_zoomBGView || m_zoomBGView->isAncestorOf(target))) previewScale();
            if (target && (target == m_aspectRatioBGView || m_aspectRatioBGView->isAncestorOf(target))) changeAspectRatio();
        }
        break;
    }
    case QEvent::Resize:
        if (watched == m_playBaseView) {
            // The preview's geometry is set by hand to fill its base view, and must be current
            // before the refit measures it.
            m_playPreviewView->setGeometry(m_playBaseView->rect());
            previewPaneResized();
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys of this workspace's window only, once: as they reach the
        // window, before it hands them to its focus widget and its parents.
        if (window()->windowHandle() && watched == window()->windowHandle()) keyOfWindow(static_cast<QKeyEvent *>(event));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Besides answering whether the target may receive the event, this can stop playback, so it should
// be called once per event.
bool MainWindowView::admits(QWidget *target, QEvent *event)
{
    const auto project = m_store.currentVideo();
    switch (gateFor(m_isPlaying, OVAudioRecorder::recorder().isRecording(), GeneralModel::shared().currentProjctCanEdit())) {
    case Gate::Pass:
        return true;
    case Gate::OnlyRecordButton: {
        // With no record button present, nothing is let through while recording.
        QAbstractButton *record = m_panelLibView->recordButton();
        return record && (target == record || record->isAncestorOf(target));
    }
    case Gate::Nothing:
        // A left press may stop playback, but it is still refused, so the same press does not also
        // act on the widget under it.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && project && pressStopsPlay(project->currentTime(), m_startPlayTime))
            play();
        return false;
    case Gate::OnlyProjectList:
        return target == m_fileListView || m_fileListView->isAncestorOf(target);
    }
    return true;
}
