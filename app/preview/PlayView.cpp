/*
 * Keeps one child view per track of the store's current project and hands playback, seeks and
 * layout on to them. buildViews replaces the whole list, while addOrbit and deleteOrbit patch it;
 * renumber then brings indexes and stacking back in line. A flag marks the single view held for a
 * project without tracks, so that its first track can take it over. Mouse presses that the top
 * view ignores arrive here and are offered to the views beneath, and the taker is remembered for
 * the drag.
 */
#include "app/preview/PlayView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PlayTrackView.h"
#include "app/preview/PlayViewDelegate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>

#include <algorithm>

namespace {
// Layout bit of the project's window state: the canvas is being panned.
constexpr uint64_t kPanningState = 8;

QRectF storeCanvas()
{
    return OVQuibletManager::defaultManager().contentViewFrame();
}
} // namespace

PlayView::PlayView(TrackViewFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_videoDataManger = OVQuibletManager::defaultManager().currentVideo();
    for (std::size_t i = 0; i < viewCount(); ++i) {
        PlayTrackView *view = makeView(int64_t(i));
        m_playItemsArray.push_back(view);
        view->setHidden(isTrackHidden(int64_t(i)));
    }
    m_standIn = m_videoDataManger && trackCount() == 0;
    renumber();
}

std::size_t PlayView::trackCount() const
{
    return m_videoDataManger ? m_videoDataManger->orbits().size() : 0;
}

std::size_t PlayView::viewCount() const
{
    if (!m_videoDataManger) return 0;
    return std::max<std::size_t>(trackCount(), 1);
}

// An index without a track, or an empty track entry, counts as visible; that keeps the view of a
// project with no tracks on screen.
bool PlayView::isTrackHidden(int64_t index) const
{
    if (!m_videoDataManger || index < 0 || std::size_t(index) >= m_videoDataManger->orbits().size()) return false;
    const auto &orbit = m_videoDataManger->orbits()[std::size_t(index)];
    return orbit && orbit->isInvisible();
}

PlayTrackView *PlayView::makeView(int64_t index)
{
    PlayTrackView *view = m_factory(this);
    view->setGeometry(rect());
    view->setOrbitIndex(index);
    view->setDelegate(this);
    view->show();
    return view;
}

// Hides the view at once but leaves its deletion to the event loop, because one of the view's own
// handlers may still be running further up the call stack.
void PlayView::dropView(PlayTrackView *view)
{
    view->clean();
    view->removeAllSubject();
    view->hide();
    view->deleteLater();
}

// Each raise puts a view on top of its siblings, so going from first to last leaves the last track
// uppermost.
void PlayView::renumber()
{
    for (std::size_t i = 0; i < m_playItemsArray.size(); ++i) {
        PlayTrackView *view = m_playItemsArray[i];
        if (view->orbitIndex() != int64_t(i)) view->setOrbitIndex(int64_t(i));
        view->raise();
    }
}

void PlayView::reloadData()
{
    const std::shared_ptr<VideoDataManager> current = OVQuibletManager::defaultManager().currentVideo();
    // A project with no tracks has a viewCount of 1 and one view, so it takes this short path too;
    // a switch of project rebuilds even when the counts match.
    if (current == m_videoDataManger && m_playItemsArray.size() == viewCount()) {
        reloadItemData();
        return;
    }
    buildViews();
}

void PlayView::buildViews()
{
    // Runs over a copy, so the loop stays valid if a call made while dropping a view changes the
    // list.
    for (PlayTrackView *view : std::vector<PlayTrackView *>(m_playItemsArray)) dropView(view);
    m_playItemsArray.clear();
    m_videoDataManger = OVQuibletManager::defaultManager().currentVideo();
    for (std::size_t i = 0; i < viewCount(); ++i) {
        PlayTrackView *view = makeView(int64_t(i));
        view->resetFrame(storeCanvas());
        m_playItemsArray.push_back(view);
        view->setHidden(isTrackHidden(int64_t(i)));
        view->reloadData();
    }
    m_standIn = m_videoDataManger && trackCount() == 0;
    renumber();
}

void PlayView::reloadItemData()
{
    for (PlayTrackView *view : m_playItemsArray) {
        view->reloadData();
        view->setHidden(isTrackHidden(view->orbitIndex()));
    }
}

void PlayView::reloadItemSize(const QRectF &rect)
{
    (void)rect;
    const bool panning = m_videoDataManger && (m_videoDataManger->windowStateType() & kPanningState);
    for (PlayTrackView *view : m_playItemsArray) {
        if (panning)
            view->movePixovaView();
        else
            view->resetFrame(storeCanvas());
    }
}

void PlayView::reloadAutoFit(const QRectF &rect)
{
    (void)rect;
    for (PlayTrackView *view : m_playItemsArray) view->autoFitFrame(storeCanvas());
}

void PlayView::addOrbit(int64_t index)
{
    // The size alone can't tell: a project with one real track also has one view, and there a
    // second must be inserted.
    if (m_standIn && m_playItemsArray.size() == 1) {
        // The project's first track: the empty view kept for track 0 shows it.
        m_standIn = false;
        m_playItemsArray.front()->resetFrame(storeCanvas());
        return;
    }
    m_standIn = false;
    const int64_t at = std::clamp<int64_t>(index, 0, int64_t(m_playItemsArray.size()));
    PlayTrackView *view = makeView(at);
    view->resetFrame(storeCanvas());
    m_playItemsArray.insert(m_playItemsArray.begin() + at, view);
    renumber();
}

void PlayView::deleteOrbit(int64_t index)
{
    if (index >= 0 && std::size_t(index) < m_playItemsArray.size()) {
        PlayTrackView *view = m_playItemsArray[std::size_t(index)];
        m_playItemsArray.erase(m_playItemsArray.begin() + index);
        dropView(view);
    }
    if (m_playItemsArray.empty()) {
        addOrbit(0);
        // Set after addOrbit, which clears the flag. With it set, the next addOrbit reuses this
        // view instead of adding a second.
        m_standIn = trackCount() == 0;
        return;
    }
    renumber();
}

void PlayView::invisibleOrbit(int64_t index)
{
    if (index < 0 || std::size_t(index) >= m_playItemsArray.size()) return;
    // Acts only when the project's flag already says hidden, so the flag must change before this
    // call.
    if (isTrackHidden(index)) m_playItemsArray[std::size_t(index)]->hide();
}

void PlayView::visibleOrbit(int64_t index)
{
    if (index < 0 || std::size_t(index) >= m_playItemsArray.size()) return;
    if (!isTrackHidden(index)) m_playItemsArray[std::size_t(index)]->show();
}

void PlayView::setCurrentTime(double time)
{
    m_currentTime = time;
    for (PlayTrackView *view : m_playItemsArray) view->setCurrentTime(time);
}

// Leaves m_currentTime as it is; only setCurrentTime stores the time there.
void PlayView::updateCurrnetTime(double time, bool isSeekToTime)
{
    for (PlayTrackView *view : m_playItemsArray) view->updateCurrnetTime(time, isSeekToTime);
}

void PlayView::play()
{
    for (PlayTrackView *view : m_playItemsArray) view->play();
}

void PlayView::stop()
{
    for (PlayTrackView *view : m_playItemsArray) view->stop();
}

void PlayView::playPixovaViewDeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
{
    (void)view;
    for (PlayTrackView *item : m_playItemsArray) item->setItemEnabled(false);
    if (m_delegate) m_delegate->playViewDeleteAnnotation(this, source);
}

void PlayView::playPixovaViewDidSeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
{
    (void)view;
    if (m_delegate) m_delegate->playViewDidSeleteAnnotation(this, source);
}

void PlayView::playPixovaViewDisSeleteAnnotation(PlayTrackView *view, const SourcePtr &source)
{
    (void)view;
    if (m_delegate) m_delegate->playViewDisSeleteAnnotation(this, source);
}

void PlayView::playPixovaViewDidChangeAnnotation(PlayTrackView *view, const SourcePtr &source)
{
    (void)view;
    if (m_delegate) m_delegate->playViewDidChangeAnnotation(this, source);
}

void PlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (PlayTrackView *view : m_playItemsArray) view->setGeometry(rect());
}

// ---- Presses through the stack ------------------------------------------

PlayTrackView *PlayView::viewAt(const QPoint &pos) const
{
    // childAt gives the deepest visible widget, so the walk goes up through its parents until one
    // is in the list.
    for (QWidget *widget = childAt(pos); widget; widget = widget->parentWidget()) {
        if (widget == this) break;
        const auto found = std::find(m_playItemsArray.begin(), m_playItemsArray.end(), widget);
        if (found != m_playItemsArray.end()) return *found;
    }
    return nullptr;
}

bool PlayView::offer(PlayTrackView *view, QMouseEvent *event)
{
    const QPoint local = view->mapFrom(this, event->position().toPoint());
    QWidget *target = view->childAt(local);
    if (!target) target = view;
    // The event is rebuilt in the target's own coordinates: for a widget at (30, 40) in a view
    // that fills the stack, a press at (100, 90) arrives as (70, 50).
    QMouseEvent offered(event->type(), target->mapFrom(view, local), event->globalPosition(), event->button(),
                        event->buttons(), event->modifiers());
    const bool stopped = view->testAttribute(Qt::WA_NoMousePropagation);
    // Without this, an ignored press would climb from the view to the stack, whose mousePressEvent
    // would offer it again without end. The earlier setting is put back afterwards.
    view->setAttribute(Qt::WA_NoMousePropagation, true);
    QCoreApplication::sendEvent(target, &offered);
    view->setAttribute(Qt::WA_NoMousePropagation, stopped);
    return offered.isAccepted();
}

void PlayView::mousePressEvent(QMouseEvent *event)
{
    m_pressTarget = nullptr;
    PlayTrackView *passed = event->button() == Qt::LeftButton ? viewAt(event->position().toPoint()) : nullptr;
    if (passed) {
        // The reversed list runs from top to bottom; with views 0, 1, 2 and view 2 passing, the
        // loop tries 1 and then 0.
        auto below = std::find(m_playItemsArray.rbegin(), m_playItemsArray.rend(), passed);
        for (++below; below != m_playItemsArray.rend(); ++below) {
            PlayTrackView *view = *below;
            if (!view->isVisible() || !view->geometry().contains(event->position().toPoint())) continue;
            if (offer(view, event)) {
                m_pressTarget = view;
                event->accept();
                return;
            }
        }
    }
    // The base handler ignores the press, which lets it travel on to the parent widget; buttons
    // other than the left end up here.
    QWidget::mousePressEvent(event);
}

void PlayView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressTarget) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The result is dropped and the move accepted anyway, so a drag begun in a lower view does not
    // leak to the parent.
    offer(m_pressTarget, event);
    event->accept();
}

void PlayView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressTarget) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    offer(m_pressTarget, event);
    // If right was already held when left was pressed, releasing left keeps the target until right
    // is up too.
    if (event->buttons() == Qt::NoButton) m_pressTarget = nullptr;
    event->accept();
}
