/*
 * Forwards the track view stack's calls to one compositor that fills the widget, and passes the
 * compositor's overlay callbacks back up with this view as the sender. Playback, seeking and the
 * playhead live in the compositor; this class keeps only the last canvas and the selected flag.
 * The canvas is remembered so that fitting can tell a new layout from one already applied. Some
 * setters also call the base class, so both layers hold the same state.
 */
#include "app/preview/PixovaTrackView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PlayPixovaView.h"
#include "app/preview/PlayTrackViewDelegate.h"

#include <QtGui/QResizeEvent>

PixovaTrackView::PixovaTrackView(VideoDataManager *project, QWidget *parent, SoundEngine *engine)
    : PlayTrackView(parent)
    , m_view(new PlayPixovaView(this, engine))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_view->setProject(project);
    m_view->setDelegate(this);
    // The compositor fills the widget from the start; later sizes come through resizeEvent.
    m_view->setGeometry(rect());
}

PlayView::TrackViewFactory PixovaTrackView::factory(SoundEngine *engine)
{
    return [engine](QWidget *parent) -> PlayTrackView * {
        // The project is looked up when a view is made, not when the factory is, so one factory
        // can serve a later project. This shared pointer ends with the call and the view is handed
        // a raw one; `engine` is likewise captured raw and must outlive the factory's use.
        const std::shared_ptr<VideoDataManager> project = OVQuibletManager::defaultManager().currentVideo();
        return new PixovaTrackView(project.get(), parent, engine);
    };
}

void PixovaTrackView::setOrbitIndex(int64_t index)
{
    PlayTrackView::setOrbitIndex(index);
    m_view->setOrbitIndex(index);
}

void PixovaTrackView::setItemEnabled(bool enabled)
{
    PlayTrackView::setItemEnabled(enabled);
    m_view->setEnabled(enabled);
}

void PixovaTrackView::reloadData()
{
    m_view->reloadData();
}

void PixovaTrackView::resetFrame(const QRectF &canvas)
{
    m_canvas = canvas;
    m_view->resetFrame(canvas);
}

void PixovaTrackView::movePixovaView()
{
    // While the canvas is panned the laid-out pictures only follow it.
    m_canvas = OVQuibletManager::defaultManager().contentViewFrame();
    m_view->movePixovaView(m_canvas.topLeft());
}

void PixovaTrackView::autoFitFrame(const QRectF &canvas)
{
    // The fit below receives only a size, so a canvas that differs in place or size is laid out
    // first. A canvas already stored by resetFrame or movePixovaView, say 640 by 360 at (10, 0),
    // skips that step and is only fitted.
    if (canvas != m_canvas) resetFrame(canvas);
    m_view->autoFitFrame(canvas.size());
}

void PixovaTrackView::setCurrentTime(double time)
{
    m_view->setCurrentTime(time);
}

double PixovaTrackView::currentTime() const
{
    return m_view->currentTime();
}

void PixovaTrackView::updateCurrnetTime(double time, bool isSeekToTime)
{
    m_view->updateCurrnetTime(time, isSeekToTime);
}

void PixovaTrackView::play()
{
    m_view->play();
}

void PixovaTrackView::stop()
{
    m_view->stop();
    // The compositor lets its clips go when it stops, and a set let go shows
    // nothing: the stopped track shows the frame at its playhead again.
    m_view->updateCurrnetTime(m_view->currentTime(), true);
}

void PixovaTrackView::clean()
{
    m_view->clean();
}

void PixovaTrackView::removeAllSubject()
{
    m_view->removeAllSubject();
}

void PixovaTrackView::setIsSeleted(bool selected)
{
    // Kept here as well, so isSeleted() answers without asking the compositor.
    m_isSeleted = selected;
    m_view->setIsSeleted(selected);
}

PlayTrackView::SourcePtr PixovaTrackView::source() const
{
    return m_view->source();
}

void PixovaTrackView::askImage(const SourcePtr &clip, std::function<void(QImage)> answer)
{
    m_view->askClipFrame(clip, std::move(answer));
}

AudioItem *PixovaTrackView::currentAudioItem() const
{
    return m_view->currentAudioItem();
}

void PixovaTrackView::setVisible(bool visible)
{
    PlayTrackView::setVisible(visible);
    // The compositor's own hidden flag silences its sound.
    m_view->setVisible(visible);
}

void PixovaTrackView::playPixovaViewDeleteAnnotation(PlayPixovaView *view, const SourcePtr &source)
{
    (void)view;
    // Without a delegate the callback is dropped.
    if (delegate()) delegate()->playPixovaViewDeleteAnnotation(this, source);
}

void PixovaTrackView::playPixovaViewDidSeleteAnnotation(PlayPixovaView *view, const SourcePtr &source)
{
    (void)view;
    if (delegate()) delegate()->playPixovaViewDidSeleteAnnotation(this, source);
}

void PixovaTrackView::resizeEvent(QResizeEvent *event)
{
    PlayTrackView::resizeEvent(event);
    m_view->setGeometry(rect());
}
