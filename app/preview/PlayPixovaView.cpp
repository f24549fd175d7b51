/*
 * Turns a playhead time into the one or two clips of a track that show then, and keeps two view
 * sets, the track's sound and the selection overlay in step with it. An update walks the clip
 * list, releases the sets whose clips are no longer wanted, loads the missing ones, places the
 * pictures and then asks for frames. The frames are answered later through the event loop, and
 * framesDrawn goes out once the last request of the newest update is met. The clip found by the
 * walk stays in m_source, which the mouse handling and the selection read between updates. While
 * playing, the same walk, taken at a later time, finds the clip to load in advance.
 */
#include "app/preview/PlayPixovaView.h"

#include "app/preview/ClipFramePlayer.h"
#include "app/preview/ClipSelection.h"
#include "app/render/ItemBox.h"
#include "app/preview/PlayPixovaViewDelegate.h"
#include "app/render/TrackWalk.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceProjectContext.h"
#include "app/render/gpu/TransitionRules.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/VAPixovaView.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <cmath>

namespace {

using Slot = TrackAudio::Slot;

// Must agree with setAt: index 0 is m_first there and Slot::First here, so dropping a slot
// silences the set that was released.
Slot slotAt(int index) { return index == 0 ? Slot::First : Slot::Second; }

// How long before it shows a playing track loads its next clip (s).
constexpr double kLoadAhead = 1.0;
// How long before it shows the transition into the upcoming clip is
// readied on the views (s): apart from the load, in another frame's time.
constexpr double kPrepareAhead = 0.5;
// Steps of the search for the time the upcoming clip first shows.
constexpr int kFirstShownSteps = 24;

// A clip counts as shown in either role, as the current clip or as the incoming one of a blend.
// The search in firstShownTime relies on this to find the start of a transition, not its end.
bool walkShows(const TrackWalkResult &walked, int index) { return walked.current == index || walked.next == index; }

// Both ends count: a clip starting at 2 with a duration of 3 holds 2 and 5. At a cut, two
// neighbours can therefore both hold the same time.
bool holdsTime(const OVSource &clip, double time)
{
    const double start = clip.transtionStartTime();
    return start <= time && time <= start + clip.duration();
}

} // namespace

PlayPixovaView::PlayPixovaView(QWidget *parent, SoundEngine *engine)
    : QWidget(parent), m_playContentView(new QWidget(this)), m_audio(engine), m_itemLayer(new QGraphicsView(this))
{
    // The second set first, so the first view starts out on top.
    m_second = std::make_unique<PixovaViewSet>(m_playContentView);
    m_first = std::make_unique<PixovaViewSet>(m_playContentView);
    // setVisible has not run yet, so the sound is given the initial hidden flag here.
    m_audio.setHidden(isHidden());

    m_itemLayer->setScene(&m_itemScene);
    m_itemLayer->setFrameShape(QFrame::NoFrame);
    m_itemLayer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_itemLayer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_itemLayer->setAttribute(Qt::WA_TranslucentBackground);
    m_itemLayer->setStyleSheet(QStringLiteral("background: transparent"));
    m_itemLayer->setBackgroundBrush(Qt::NoBrush);
    m_itemLayer->hide();
    // Comes last because it lays out m_itemLayer and may place the pictures of both sets, so all
    // of these must exist by now.
    makeSelection();
}

PlayPixovaView::~PlayPixovaView()
{
    // The selection was given this view and the item scene, so it goes first, while the sets and
    // the scene it can call back into still exist. The sound stops before the sets it was started
    // from are destroyed.
    m_selection.reset();
    m_audio.stop();
    m_first.reset();
    m_second.reset();
}

void PlayPixovaView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Read back after the base call, so the sound follows the flag Qt has actually recorded.
    m_audio.setHidden(isHidden());
}

void PlayPixovaView::resizeEvent(QResizeEvent *)
{
    // Until resetFrame has given a canvas frame, the content view fills the widget and grows with
    // it. After that a resize leaves the pictures alone, but the item layer is laid out in both
    // cases because its upward y depends on the widget's height.
    if (!m_hasCanvasFrame) {
        layoutViews();
        // The frames shown were converted for the old size.
        for (PixovaViewSet *set : {m_first.get(), m_second.get()}) set->resizeFrame(viewPixels());
    }
    layoutItemLayer();
}

// Logical size times the device pixel ratio: a 640 x 360 content view at ratio 2 gives 1280 x 720.
QSizeF PlayPixovaView::viewPixels() const { return QSizeF(m_playContentView->size()) * devicePixelRatioF(); }

void PlayPixovaView::setProject(VideoDataManager *project)
{
    m_project = project;
    makeSelection();
}

void PlayPixovaView::setOrbitIndex(qint64 index)
{
    m_orbitIndex = index;
    makeSelection();
}

void PlayPixovaView::makeSelection()
{
    // The overlay being dragged goes away with the old selection, so later moves must not be
    // forwarded.
    m_isDraggingOverlay = false;
    // The old selection leaves the shared scene before the new one enters it. Until the new one is
    // stored m_selection is null, which is why isMove, overlayStateChanged and layoutItemLayer
    // test it.
    m_selection.reset();
    // A handle that does not own the project: the project outlives its views.
    const std::shared_ptr<VideoDataManager> project(std::shared_ptr<VideoDataManager>(), m_project);
    m_selection = std::make_unique<ClipSelection>(*this, project, m_itemScene, m_orbitIndex);
    layoutItemLayer();
    overlayStateChanged();
}

void PlayPixovaView::layoutItemLayer()
{
    m_itemLayer->setGeometry(rect());
    m_itemScene.setSceneRect(QRectF(rect()));
    if (!m_selection) return;
    // The overlay's layer counts y upwards from its bottom edge.
    const QRectF canvas = m_playContentView->geometry();
    // With a height of 400 and a canvas at y 50 that is 200 high, the bottom is 250 and the upward
    // origin is 400 - 250 = 150.
    m_selection->setLayer(QRectF(canvas.x(), height() - canvas.bottom(), canvas.width(), canvas.height()), height());
}

void PlayPixovaView::overlayStateChanged()
{
    const bool shown = m_selection && m_selection->isOverlayShown();
    m_itemLayer->setVisible(shown);
    if (shown) m_itemLayer->raise();
    // Placing the pictures again is only needed when the combined flag has flipped. The new value
    // is stored first, so a nested call finds nothing left to do.
    if (m_appliedMove != isMove()) {
        m_appliedMove = isMove();
        keyValueWithPixovaView(*m_first);
        keyValueWithPixovaView(*m_second);
    }
}

bool PlayPixovaView::isOverlayLayerShown() const { return !m_itemLayer->isHidden(); }

void PlayPixovaView::setIsSeleted(bool selected)
{
    m_selection->setIsSeleted(selected);
}

void PlayPixovaView::layoutViews()
{
    if (!m_hasCanvasFrame) m_playContentView->setGeometry(rect());
    // A set may have no widget, so each is tested. The widgets take the content view's rect, not
    // its geometry, because they lie in its coordinates.
    for (const PixovaViewSet *set : {m_second.get(), m_first.get()})
        if (set->widget()) set->widget()->setGeometry(m_playContentView->rect());
}

void PlayPixovaView::reloadData()
{
    if (!m_project) return;
    setVideoDataArray(m_project->materialsWithOrbitIndex(m_orbitIndex));
}

void PlayPixovaView::setVideoDataArray(std::vector<SourcePtr> clips)
{
    m_videoDataArray = std::move(clips);
    // Both sets are emptied before the update, so even a clip that is in the old and the new list
    // is loaded afresh. The playhead time is kept.
    clean();
    updateVideoWithTime(m_currentTime, true, false);
}

void PlayPixovaView::resetFrame(const QRectF &canvasFrame)
{
    // From now on resizeEvent no longer stretches the content view over the widget.
    m_hasCanvasFrame = true;
    m_playContentView->setGeometry(canvasFrame.toRect());
    // The views get their new size before the update below, which places the pictures and asks for
    // frames by that size.
    layoutViews();
    layoutItemLayer();
    m_selection->endMove();
    updateVideoWithTime(m_currentTime, true, false);
}

void PlayPixovaView::movePixovaView(const QPointF &canvasOrigin)
{
    // Only the position changes, so the views keep their size and no new frames are asked for.
    m_playContentView->move(canvasOrigin.toPoint());
    layoutItemLayer();
    m_selection->movePixovaView();
}

void PlayPixovaView::autoFitFrame(const QSizeF &canvasFrameSize)
{
    m_selection->autoFitFrame(canvasFrameSize);
}

QRectF PlayPixovaView::canvasFrame() const { return m_playContentView->geometry(); }

void PlayPixovaView::setCurrentTime(double time)
{
    m_currentTime = time;
    updateCurrnetTime(time, false);
    // After the update, so the selection sees the clip under the playhead.
    m_selection->currentTimeChanged();
}

void PlayPixovaView::updateCurrnetTime(double time, bool isSeekToTime) { updateVideoWithTime(time, isSeekToTime, false); }

void PlayPixovaView::updateVideoWithTime(double time, bool, bool isRefresh)
{
    // The picture, its seek and its sound all follow the time of this update.
    m_currentTime = time;
    const TrackWalkResult walked = TrackWalk::walk(m_videoDataArray, time);
    if (!walked.hasCurrent()) {
        // In a gap the sets stay loaded and are only made invisible, and m_source keeps the last
        // clip. Its sound is dropped only once the time has left that clip's range.
        if (m_source && !holdsTime(*m_source, time)) m_audio.dropAll();
        setBothAlpha(0);
        // An empty wait still leads to framesDrawn, so a listener hears about an update that shows
        // nothing.
        awaitFrames({});
        return;
    }
    m_source = m_videoDataArray[size_t(walked.current)];
    const SourcePtr next = walked.hasNext() ? m_videoDataArray[size_t(walked.next)] : nullptr;
    addVideoPalySource(m_source, walked.currentAlpha, next, walked.nextAlpha, walked.progress, walked.transitionType,
                       isRefresh);
}

void PlayPixovaView::addVideoPalySource(const SourcePtr &current, double currentAlpha, const SourcePtr &next,
                                        double nextAlpha, double progress, int transitionType, bool isRefresh)
{
    bool currentShown = false;
    bool nextShown = false;
    const SourcePtr upcoming = upcomingClip(current, next);
    // Stale sets are let go before anything is loaded, since loadClip only takes a free set. Going
    // from A and B to B and C, the set with A is released, B stays where it is and C enters the
    // freed set.
    for (int index = 0; index < 2; ++index) {
        PixovaViewSet &set = setAt(index);
        if (set.shows(current)) {
            set.setAlpha(isMove() ? 0 : currentAlpha);
            currentShown = true;
        } else if (set.shows(next)) {
            set.setAlpha(isMove() ? 0 : nextAlpha);
            nextShown = true;
        } else if (set.shows(upcoming)) {
            // Kept loaded but invisible; without this branch the clip loaded in advance would be
            // released on the very next update.
            set.setAlpha(0);
        } else if (!set.isFree()) {
            set.release();
            m_audio.dropItem(slotAt(index));
        }
    }
    loadClip(current, currentShown, isRefresh);
    loadClip(next, nextShown, isRefresh);
    if (upcoming) readyUpcoming(upcoming);
    // Runs after all loading, because it reads the clips from the sets as they now stand.
    addVideoAudioSource();
    std::vector<FrameRequest> requests;
    // Places the pictures before seekShownClips asks for their frames, the same order as in
    // loadAhead.
    preTransitionType(current, next, transitionType, progress, requests);
    seekShownClips(current, next, requests);
    awaitFrames(std::move(requests));
}

void PlayPixovaView::loadClip(const SourcePtr &clip, bool shown, bool isRefresh)
{
    // A clip already in a set is left alone unless a refresh is wanted; then it is loaded again
    // into the same set, so it never occupies both.
    if (!clip || (shown && !isRefresh)) return;
    PixovaViewSet *target = nullptr;
    if (shown) target = m_first->shows(clip) ? m_first.get() : m_second.get(); // rebuilt where it is
    else if (m_first->isFree()) target = m_first.get();
    else if (m_second->isFree()) target = m_second.get();
    // With both sets taken the clip is not loaded; callers look the set up again with setShowing
    // or shows instead of assuming success.
    if (!target) return;
    target->load(clip);
    if (ClipFramePlayer *player = target->player())
        connect(player, &ClipFramePlayer::seekFinished, this, &PlayPixovaView::onSeekFinished);
    if (clip->sourceType() != OVSource::TypeVideo) m_audio.clearCurrentAudioItem();
}

PlayPixovaView::SourcePtr PlayPixovaView::upcomingClip(const SourcePtr &current, const SourcePtr &next) const
{
    // A next clip means both sets are needed now, so nothing is loaded in advance. A time that is
    // not finite would make the walk ahead meaningless.
    if (next || !isPlay() || !std::isfinite(m_currentTime)) return nullptr;
    const TrackWalkResult ahead = TrackWalk::walk(m_videoDataArray, m_currentTime + kLoadAhead);
    // The incoming clip is tried first: if the time one second ahead lies in a blend, the walk's
    // current clip may still be the one playing now, which the test against `current` passes over.
    for (const int index : {ahead.next, ahead.current}) {
        if (index < 0) continue;
        const SourcePtr &clip = m_videoDataArray[size_t(index)];
        if (clip != current && clip->sourceType() == OVSource::TypeVideo) return clip;
    }
    return nullptr;
}

// Halves the interval between now and one second ahead, keeping a time that does not show the clip
// in `hidden` and one that does in `shown`. It expects the clip to show at the far end, which
// upcomingClip has just found. From 4.0 with a clip showing from 4.6, the middles 4.5, 4.75 and
// 4.625 move hidden, shown and shown, closing in on 4.6.
std::optional<double> PlayPixovaView::firstShownTime(const SourcePtr &clip) const
{
    const auto found = std::find(m_videoDataArray.begin(), m_videoDataArray.end(), clip);
    if (found == m_videoDataArray.end()) return std::nullopt;
    const int index = int(found - m_videoDataArray.begin());
    double hidden = m_currentTime;
    double shown = m_currentTime + kLoadAhead;
    for (int step = 0; step < kFirstShownSteps; ++step) {
        const double middle = (hidden + shown) / 2;
        (walkShows(TrackWalk::walk(m_videoDataArray, middle), index) ? shown : hidden) = middle;
    }
    // The upper end is returned, so a walk at this exact time finds the clip showing; the lower
    // end would lie just before it.
    return shown;
}

void PlayPixovaView::readyUpcoming(const SourcePtr &clip)
{
    // The search costs 24 walks, so its result is kept for as long as the same clip is upcoming.
    // The weak pointer remembers the clip without keeping it alive.
    if (m_upcoming.clip.lock() != clip) {
        const std::optional<double> first = firstShownTime(clip);
        if (!first) return;
        m_upcoming = {clip, *first, false};
    }
    // Tried on each update until a set holds the clip, so a set that becomes free late is still
    // used.
    if (!setShowing(clip)) loadAhead(clip, m_upcoming.shownAt);
    // For a clip first shown at 4.6 this runs at the first update from 4.1 on, and the flag keeps
    // it from running again.
    if (!m_upcoming.readied && m_upcoming.shownAt - m_currentTime <= kPrepareAhead) {
        m_upcoming.readied = true;
        prepareTransitionAt(m_upcoming.shownAt);
    }
}

void PlayPixovaView::loadAhead(const SourcePtr &clip, double shownAt)
{
    loadClip(clip, false, false);
    PixovaViewSet *set = setShowing(clip);
    if (!set) return;
    // Placed as it will show, so its frames decode at the size they draw
    // at; its first frame, so later ones only decode forward from it.
    keyValueWithPixovaView(*set, shownAt);
    // Placing the picture also gave it the alpha of its box, so it has to be hidden again
    // afterwards.
    set->setAlpha(0);
    // The returned serial is left unused on purpose of the wait: framesDrawn does not depend on a
    // frame that is not visible yet.
    set->seek(ClipMediaTime::mediaTimeOf(*clip, shownAt), viewPixels());
}

void PlayPixovaView::prepareTransitionAt(double shownAt)
{
    const TrackWalkResult then = TrackWalk::walk(m_videoDataArray, shownAt);
    // Progress of 1 or more, or type 0, means the clip enters without a transition. Written as a
    // negated comparison, the test also turns away a progress that is not a number.
    if (!then.hasCurrent() || !(then.progress < 1) || then.transitionType == 0) return;
    const bool hasNext = then.hasNext();
    PixovaViewSet *top = setShowing(m_videoDataArray[size_t(then.current)]);
    if (top && top->view())
        top->view()->prepareTransitionType(
            TransitionRules::preTransitionType(true, hasNext, then.transitionType, then.progress));
    PixovaViewSet *below = hasNext ? setShowing(m_videoDataArray[size_t(then.next)]) : nullptr;
    const int belowType = TransitionRules::nextTransitionType(true, true, then.transitionType, then.progress);
    const double belowAspect = TransitionRules::nextAspect(true, true, then.transitionType, then.progress);
    // The cast through quint32 keeps a negative type from being sign-extended: -1 becomes
    // 4294967295, not the largest 64-bit value.
    if (below && below->view() && !TransitionRules::drawsAsDisplay(quint64(quint32(belowType)), belowAspect))
        below->view()->prepareTransitionType(belowType);
}

void PlayPixovaView::addVideoAudioSource()
{
    m_audio.addVideoAudioSource(m_first->source(), m_second->source(), m_currentTime);
}

void PlayPixovaView::preTransitionType(const SourcePtr &current, const SourcePtr &next, int transitionType,
                                       double progress, std::vector<FrameRequest> &requests)
{
    // If the first set does not show the current clip, the second is taken as the top one without
    // a further check. The other set is always the lower one, so the two references never name the
    // same set.
    PixovaViewSet &top = m_first->shows(current) ? *m_first : *m_second;
    PixovaViewSet &below = &top == m_first.get() ? *m_second : *m_first;
    top.raise();
    keyValueWithPixovaView(top);
    // A clip loaded ahead stays hidden until it shows.
    if (below.shows(next)) keyValueWithPixovaView(below);
    VAPixovaView *topView = top.view();
    VAPixovaView *belowView = below.view();
    // Without both views only the stacking and placing above take effect; no transition is set and
    // no picture is redrawn.
    if (!topView || !belowView) return;

    const bool hasNext = next != nullptr;
    // Progress below 1 means a transition is running. Without a next clip it is the head or tail
    // of the current clip alone, so only the top view is given a type.
    if (progress < 1) {
        topView->setTransitionType(TransitionRules::preTransitionType(true, hasNext, transitionType, progress));
        topView->setAspect(TransitionRules::preAspect(true, hasNext, transitionType, progress));
        redrawPicture(top, requests);
        if (hasNext) {
            belowView->setTransitionType(TransitionRules::nextTransitionType(true, true, transitionType, progress));
            belowView->setAspect(TransitionRules::nextAspect(true, true, transitionType, progress));
            redrawPicture(below, requests);
        }
        return;
    }
    // Read before the loop, which resets the types: testing inside it would miss a transition that
    // only the top view had by the time the lower one is handled. Images are cleaned only on
    // leaving a transition, not on every ordinary update.
    const bool hadTransition = topView->transitionType() != 0 || belowView->transitionType() != 0;
    for (PixovaViewSet *set : {&top, &below}) {
        set->view()->setAspect(1);
        if (hadTransition) {
            set->view()->setTransitionType(0);
            set->manager()->cleanImage();
        }
        redrawPicture(*set, requests);
    }
}

void PlayPixovaView::redrawPicture(PixovaViewSet &set, std::vector<FrameRequest> &requests)
{
    // Reported from the processing queue; the view is looked up again on
    // the main thread.
    const QPointer<PlayPixovaView> self(this);
    const quint64 serial = set.processImage([self] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self] { if (self) self->onSeekFinished(); }, Qt::QueuedConnection);
    });
    // Serial 0 means there is nothing to wait for. The comparison is >= because a later pass also
    // settles earlier ones: an answered pass 7 meets a request for 5. The reference to the set
    // stays valid because sets are reloaded in place and destroyed only with the view.
    if (serial) requests.emplace_back([&set, serial] { return set.answeredPass() >= serial; });
}

void PlayPixovaView::keyValueWithPixovaView(PixovaViewSet &set) { keyValueWithPixovaView(set, m_currentTime); }

void PlayPixovaView::keyValueWithPixovaView(PixovaViewSet &set, double time)
{
    const SourcePtr clip = set.source();
    if (!clip || !set.view()) return;
    const auto project = clip->projectContext();
    const QSizeF content = m_playContentView->size();
    QRectF canvas = project ? project->contentViewFrame() : QRectF();
    // Without a project, or with an empty canvas, the content view's own size serves as the
    // canvas, with its origin at 0,0.
    if (canvas.isEmpty()) canvas = QRectF(QPointF(), content);
    const float scale = project ? float(project->currentProjectScale()) : 1.0f;
    const ItemBox box = ItemBox::placeAt(*clip, time, canvas, scale);

    // Replaces the alpha that addVideoPalySource gave the set, so for a set with a view the box
    // has the last word.
    set.setAlpha(box.alpha(isMove()));
    set.view()->setCenterAspect(box.centerAspect(content));
    const double zoom = box.scaleAspect(content);
    // One factor for both axes, so the picture keeps its aspect ratio.
    set.view()->setScalAspect(QPointF(zoom, zoom));
    // Only the current clip's set updates the reported box and anchor; placing the next or
    // upcoming clip leaves them untouched.
    if (clip == m_source) {
        m_anchorPoint = box.anchorPoint;
        m_keyValueSourceFrame = box.content;
    }
}

void PlayPixovaView::seekShownClips(const SourcePtr &current, const SourcePtr &next,
                                    std::vector<FrameRequest> &requests)
{
    for (const SourcePtr &clip : {current, next}) {
        if (!clip) continue;
        PixovaViewSet *set = m_first->shows(clip) ? m_first.get() : m_second->shows(clip) ? m_second.get() : nullptr;
        if (!set) continue;
        if (const quint64 serial = set->seek(ClipMediaTime::mediaTimeOf(*clip, m_currentTime), viewPixels())) {
            const QPointer<ClipFramePlayer> player(set->player());
            // A player destroyed in the meantime counts as answered; otherwise releasing its set
            // would hold framesDrawn back until another update.
            requests.emplace_back([player, serial] { return !player || player->answeredSeek() >= serial; });
        }
    }
}

void PlayPixovaView::awaitFrames(std::vector<FrameRequest> requests)
{
    m_awaited = std::move(requests);
    m_awaiting = true;
    // The time is kept apart from m_currentTime, so the report names the update the frames belong
    // to.
    m_drawnTime = m_currentTime;
    // Answered from the event loop even when nothing is asked for, so every
    // update reports the same way.
    QMetaObject::invokeMethod(this, &PlayPixovaView::onSeekFinished, Qt::QueuedConnection);
}

// Reached from each player's signal, each redraw and the queued call of awaitFrames, so it may run
// many times per update. It reports at most once: calls that come early find an unmet request, and
// late ones find m_awaiting cleared.
void PlayPixovaView::onSeekFinished()
{
    if (!m_awaiting) return;
    for (const FrameRequest &answered : m_awaited)
        if (!answered()) return;
    // The wait is ended before the signal goes out. A slot may start another update at once, and
    // clearing afterwards would wipe out that update's new requests.
    m_awaiting = false;
    m_awaited.clear();
    emit framesDrawn(m_drawnTime);
}

void PlayPixovaView::setBothAlpha(double alpha)
{
    m_first->setAlpha(alpha);
    m_second->setAlpha(alpha);
}

void PlayPixovaView::play()
{
    if (isHidden()) return;
    m_audio.play(m_first->source(), m_second->source(), m_currentTime);
}

void PlayPixovaView::stop()
{
    // Forgetting the upcoming clip makes the next playback search for its time and ready its
    // transition again. Unlike clean, stopping keeps m_source.
    m_upcoming = {};
    m_audio.stop();
    m_first->release();
    m_second->release();
}

void PlayPixovaView::clean()
{
    setBothAlpha(0);
    m_source = nullptr;
    m_first->release();
    m_second->release();
    m_audio.dropAll();
}

void PlayPixovaView::removeAllSubject()
{
    clean();
    m_videoDataArray.clear();
}

void PlayPixovaView::setIsMove(bool isMove)
{
    m_isMove = isMove;
    // Recorded here so that a following overlayStateChanged does not place the pictures a second
    // time. The `this->` is needed because the parameter hides the method of the same name.
    m_appliedMove = this->isMove();
    keyValueWithPixovaView(*m_first);
    keyValueWithPixovaView(*m_second);
}

// Either source is enough: clearing the flag set from outside does not bring the pictures back
// while the selection still reports a move.
bool PlayPixovaView::isMove() const { return m_isMove || (m_selection && m_selection->isMove()); }

PixovaViewSet *PlayPixovaView::setShowing(const SourcePtr &clip) const
{
    return m_first->shows(clip) ? m_first.get() : m_second->shows(clip) ? m_second.get() : nullptr;
}

void PlayPixovaView::askClipFrame(const std::shared_ptr<OVSource> &clip, std::function<void(QImage)> answer)
{
    const PixovaViewSet *set = setShowing(clip);
    if (ClipFramePlayer *player = set ? set->player() : nullptr) {
        player->askShownFrame(std::move(answer));
        return;
    }
    // With no player the answer is still given, as a null image, and is posted to the main queue
    // instead of being called from within this function.
    platform::gpu::performOnMainQueueAsync([answer = std::move(answer)] { answer({}); });
}

QImage PlayPixovaView::clipFrame(const std::shared_ptr<OVSource> &clip)
{
    const PixovaViewSet *set = setShowing(clip);
    ClipFramePlayer *player = set ? set->player() : nullptr;
    if (!player) return {};
    // Blocks the calling thread until pending requests are answered, so the frame returned is not
    // an older one.
    player->waitUntilAnswered();
    return player->shownFrame();
}

qint32 PlayPixovaView::clipOrientation(const std::shared_ptr<OVSource> &clip)
{
    // The set turned the clip's frames upright as it loaded them.
    const PixovaViewSet *set = setShowing(clip);
    // When no set shows the clip the first set's orientation stands in, and 0 if that has no view.
    const PixovaViewSet &shown = set ? *set : *m_first;
    return shown.view() ? shown.view()->interfaceOrientation() : 0;
}

void PlayPixovaView::refreshItemImageView()
{
    // Places the pictures again from the clips' present values without asking for new frames.
    keyValueWithPixovaView(*m_first);
    keyValueWithPixovaView(*m_second);
}

void PlayPixovaView::clearOutputSources()
{
    // Silences each slot together with its set, but unlike clean keeps m_source, so the current
    // clip is still known.
    for (int index = 0; index < 2; ++index) {
        setAt(index).release();
        m_audio.dropItem(slotAt(index));
    }
}

void PlayPixovaView::pixovaViewClearColor()
{
    // The views keep their framebuffers; at alpha 0 nothing of them shows.
    setBothAlpha(0);
}

void PlayPixovaView::changeFrameAspect()
{
    for (const PixovaViewSet *set : {m_first.get(), m_second.get()})
        if (set->view()) set->view()->redraw();
}

void PlayPixovaView::deleteClip(const std::shared_ptr<OVSource> &clip)
{
    if (m_delegate) m_delegate->playPixovaViewDeleteAnnotation(this, clip);
}

void PlayPixovaView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!m_source) {
        setBothAlpha(0);
        QWidget::mousePressEvent(event);
        return;
    }
    // m_source outlives its time on the playhead, so a press in a gap must not select a clip that
    // is no longer visible.
    if (!holdsTime(*m_source, m_currentTime)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The position goes from this widget to the item layer and from there into the scene, the
    // coordinates the selection tests against.
    const QPointF scenePos = m_itemLayer->mapToScene(m_itemLayer->mapFrom(this, event->position().toPoint()));
    if (m_selection->hits(scenePos)) {
        // The pane selects through the project's current source; the press
        // then goes on as the drag of the selected clip.
        if (m_delegate && m_project && m_project->currentSource() != m_source)
            m_delegate->playPixovaViewDidSeleteAnnotation(this, m_source);
        m_selection->pressAt(scenePos, event->modifiers());
        // Moves are forwarded only if the press really led to a shown overlay; otherwise they go
        // to the base widget as usual.
        m_isDraggingOverlay = m_selection->isOverlayShown();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
    // A miss passes isRefresh as true, so the current clip is loaded again even though a set
    // already shows it.
    updateVideoWithTime(m_currentTime, true, true);
}

void PlayPixovaView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_isDraggingOverlay) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    forwardToOverlay(QEvent::GraphicsSceneMouseMove, event);
}

void PlayPixovaView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button does not end the drag; only the left button that started it does.
    if (!m_isDraggingOverlay || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before forwarding, so whatever the overlay does in response already finds the drag
    // over.
    m_isDraggingOverlay = false;
    forwardToOverlay(QEvent::GraphicsSceneMouseRelease, event);
}

// The press arrived at this widget, so Qt sends the following moves and the release here too and
// not to the item layer. They are rebuilt as scene events with scene and screen positions, buttons
// and modifiers, and sent to the scene directly.
void PlayPixovaView::forwardToOverlay(QEvent::Type type, QMouseEvent *event)
{
    const QPoint viewPos = m_itemLayer->mapFrom(this, event->position().toPoint());
    QGraphicsSceneMouseEvent sceneEvent(type);
    sceneEvent.setWidget(m_itemLayer->viewport());
    sceneEvent.setScenePos(m_itemLayer->mapToScene(viewPos));
    sceneEvent.setScreenPos(event->globalPosition().toPoint());
    sceneEvent.setButton(event->button());
    sceneEvent.setButtons(event->buttons());
    sceneEvent.setModifiers(event->modifiers());
    QCoreApplication::sendEvent(&m_itemScene, &sceneEvent);
    event->accept();
}
