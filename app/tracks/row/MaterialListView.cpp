/*
 * Shows one track of the current project as clip views and transition markers inside a scrolled
 * document widget. The document's child widgets serve as the list of views: setMaterials and
 * resetTransition compare them with the model, discard what is gone and create what is new.
 * layoutRow then places them with the functions of ClipRowLayout and writes pushed start times
 * back to the clips. The track is looked up by m_orbitIndex when needed, and clips and markers are
 * not placed until resetItemSize has supplied a width above zero.
 */
#include "app/tracks/row/MaterialListView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/MyScrollView.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/ClipRowLayout.h"
#include "app/tracks/transition/OrbitTransitionView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

const QString MaterialListView::kVisibleRectNotification = QStringLiteral("VisibleRect");

namespace {

constexpr double kMarkerScaleBase = 60;
constexpr double kRowMargin = 4;

} // namespace

MaterialListView::MaterialListView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("materialListView"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x1F, 0x1F, 0x1F));
    setPalette(colours);

    m_contentView = new QWidget(this);
    m_scrollView = new MyScrollView(m_contentView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the width given by setDocumentWidth and can be wider than the viewport,
    // which is what makes the row scroll.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_documentView = new QWidget;
    m_documentView->setObjectName(QStringLiteral("materialListDocument"));
    // The scroll area takes ownership of the document here, and the clip views and markers go with
    // it as the document's children.
    m_scrollView->setWidget(m_documentView);
    setAcceptDrops(true);
    observe();
}

MaterialListView::~MaterialListView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Views discarded from the row wait for their deferred deletion outside
    // it; they must not reach back into a row that is gone.
    for (QWidget *widget : QApplication::allWidgets()) {
        // discardView has cut these views off from the document, so a search of its children would
        // miss them. The application's widget list still has them.
        if (auto *view = qobject_cast<MaterialView *>(widget); view && view->delegate() == this)
            view->setDelegate(nullptr);
        else if (auto *marker = qobject_cast<OrbitTransitionView *>(widget); marker && marker->delegate() == this)
            marker->setDelegate(nullptr);
    }
}

std::shared_ptr<VideoDataManager> MaterialListView::project() const
{
    return OVQuibletManager::defaultManager().currentVideo();
}

std::vector<MaterialListView::TransitionPtr> MaterialListView::trackTransitions() const
{
    const auto video = project();
    // No project or an index outside its tracks gives an empty list, upon which resetTransition
    // discards the row's markers.
    if (!video || m_orbitIndex < 0 || m_orbitIndex >= int64_t(video->orbits().size())) return {};
    return video->orbits()[size_t(m_orbitIndex)]->transitionInfo();
}

std::vector<MaterialView *> MaterialListView::materialViews() const
{
    // Direct children only, so widgets nested inside a clip view are not searched. A discarded
    // view has lost its parent and drops out at once.
    const QList<MaterialView *> views = m_documentView->findChildren<MaterialView *>(QString(), Qt::FindDirectChildrenOnly);
    return {views.begin(), views.end()};
}

std::vector<OrbitTransitionView *> MaterialListView::transitionViews() const
{
    // In stacking order, lowest first.
    std::vector<OrbitTransitionView *> markers;
    // Qt keeps child widgets in stacking order, and raise() moves one to the end of this list.
    for (QObject *child : m_documentView->children())
        if (auto *marker = qobject_cast<OrbitTransitionView *>(child)) markers.push_back(marker);
    return markers;
}

MaterialView *MaterialListView::materialViewOfSource(const SourcePtr &source) const
{
    // Views are matched by the identity of the shared source, so two clips with equal contents
    // still have separate views.
    for (MaterialView *view : materialViews())
        if (view->source() == source) return view;
    return nullptr;
}

OrbitTransitionView *MaterialListView::transitionViewOf(const TransitionPtr &transition) const
{
    for (OrbitTransitionView *marker : transitionViews())
        if (marker->transition() == transition) return marker;
    return nullptr;
}

void MaterialListView::discardView(QWidget *view)
{
    // Out of the document at once, deleted once the event that removed it
    // (perhaps its own) has been handled.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// ---- Model hand-over ----

void MaterialListView::setMaterials(const std::vector<SourcePtr> &materials)
{
    m_materials = materials;
    m_hasMaterials = true;
    // This walks m_materials, so the new list has to be in place first.
    updateSourceTransition();

    // The first marker is the lowest one, so a new clip view stacked under it lies below the other
    // markers too.
    const std::vector<OrbitTransitionView *> markers = transitionViews();
    for (MaterialView *view : materialViews()) {
        // The carried clip's view is kept until the carry ends.
        if (view == m_currentMaterView) continue;
        if (std::find(m_materials.begin(), m_materials.end(), view->source()) == m_materials.end()) {
            // The hook runs while the view is still in the document and has its source.
            didRemoveFromSuperView(view);
            discardView(view);
        }
    }
    for (const SourcePtr &clip : m_materials) {
        // A clip that already has a view keeps it, along with the state that view holds.
        if (materialViewOfSource(clip)) continue;
        auto *view = new MaterialView(m_documentView);
        view->setSource(clip);
        view->setDisable(m_isDisable);
        view->setDelegate(this);
        // Markers stay above the clips.
        if (!markers.empty()) view->stackUnder(markers.front());
        // A child created after its parent was shown stays hidden until it is shown explicitly.
        view->show();
    }
    m_documentView->resize(m_documentView->width(), height());
    layoutRow();

    const double W = GeneralModel::shared().widthOfSeconds();
    for (auto *panel : m_documentView->findChildren<KeyFramesPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const SourcePtr clip = panel->source();
        if (!clip) continue;
        // Keyframe panels are placed from their own start time: 2 s at 50 points per second lands
        // at x 100. Their y and height are left alone.
        panel->setGeometry(int(std::lround(clip->keyFrameStartTime() * W)), panel->y(),
                           int(std::lround(clip->duration() * W)), panel->height());
    }
}

void MaterialListView::setOrbitIndex(int64_t index)
{
    m_orbitIndex = index;
    // The markers must match the new track before layoutRow places them. The layout is skipped
    // until a first list of clips has arrived.
    resetTransition();
    if (m_hasMaterials) layoutRow();
}

double MaterialListView::scaleMark() const
{
    // The item width is the points per second, so this is the seconds one photo covers: 100 points
    // at 50 per second give 2. A width of zero gives 0 instead of a division by zero.
    return m_itemSize.width() > 0 ? m_photoWidth / m_itemSize.width() : 0;
}

void MaterialListView::resetItemSize(QSizeF itemSize, double photoWidth)
{
    m_itemSize = itemSize;
    m_photoWidth = photoWidth;
    layoutRow();
}

void MaterialListView::scrolling()
{
    // A full layout also publishes the new visible range and hands the clip views their item
    // widths again.
    layoutRow();
}

void MaterialListView::setKeyFrameHeight(float height)
{
    // layoutRow uses this height as the top of the clips and markers. There is no direct layout
    // call here, just the notification.
    m_keyFrameHeight = height;
    platform::NotificationCenter::defaultCenter().postNotification(kVisibleRectNotification);
}

void MaterialListView::setIsDisable(bool disable)
{
    m_isDisable = disable;
    if (disable) {
        // Qt gives the widget ownership of its effect and deletes the earlier one when another, or
        // null, is set, so repeated calls leave none behind.
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.5);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    // Views made later get the stored flag when they are created.
    for (MaterialView *view : materialViews()) view->setDisable(disable);
    for (OrbitTransitionView *marker : transitionViews()) marker->setDisable(disable);
}

void MaterialListView::setDocumentWidth(double width)
{
    // Rounding up keeps a fractional last point reachable: 100.2 becomes 101. A negative width
    // becomes 0.
    m_documentView->resize(int(std::ceil(std::max(0.0, width))), std::max(height(), 0));
}

void MaterialListView::resizeEvent(QResizeEvent *)
{
    m_contentView->setGeometry(rect());
    m_scrollView->setGeometry(m_contentView->rect());
    // The height follows the row, while the width remains the business of setDocumentWidth.
    m_documentView->resize(m_documentView->width(), height());
    if (m_hasMaterials) layoutRow();
}

QRectF MaterialListView::visibleRect() const
{
    const QWidget *viewport = m_scrollView->viewport();
    // The scroll bars are hidden, but their values still hold the scroll offset.
    return QRectF(m_scrollView->horizontalScrollBar()->value(), m_scrollView->verticalScrollBar()->value(),
                  viewport->width(), viewport->height());
}

void MaterialListView::scrollToPoint(QPointF point)
{
    // A scroll bar holds values to its own range, so a point beyond the document stops at the end.
    m_scrollView->horizontalScrollBar()->setValue(int(std::lround(point.x())));
    m_scrollView->verticalScrollBar()->setValue(int(std::lround(point.y())));
}

// ---- Layout ----

void MaterialListView::layoutRow()
{
    GeneralModel &general = GeneralModel::shared();
    const QRectF visible = visibleRect();
    QRectF published = general.materailVisibleRect();
    // QRectF::setX moves the left edge and keeps the right one, which changes the width, so
    // setWidth has to come afterwards. The rectangle's bottom edge and height are left as they
    // were. This happens before the early returns, so the range is published even without a
    // project.
    published.setX(visible.x());
    published.setWidth(std::max(visible.width(), double(width())));
    general.setMaterailVisibleRect(published);

    const auto video = project();
    if (!video || m_orbitIndex < 0 || m_orbitIndex >= int64_t(video->orbits().size())) return;
    const double W = m_itemSize.width();
    const double H = m_itemSize.height();
    // W is a divisor further down, and before resetItemSize it may still be zero.
    if (!(W > 0)) return;

    std::vector<tracks::ClipTimes> times;
    times.reserve(m_materials.size());
    for (const SourcePtr &clip : m_materials) times.push_back({clip->startTime(), clip->duration()});
    const std::vector<TransitionPtr> transitions = trackTransitions();
    // There is one placement per clip, in the same order, so placed[i] belongs to m_materials[i].
    const std::vector<tracks::ClipPlacement> placed = tracks::layoutClips(times, transitions, W);

    const int y = int(std::lround(m_keyFrameHeight));
    for (size_t i = 0; i < m_materials.size(); ++i) {
        MaterialView *view = materialViewOfSource(m_materials[i]);
        const tracks::ClipPlacement &place = placed[i];
        // Stored ahead of the view check, so a pushed start time reaches the model even for a clip
        // without a view. The comparison avoids setting a time that has not changed.
        if (place.startTime != m_materials[i]->startTime()) m_materials[i]->setStartTime(place.startTime);
        if (!view) continue;
        view->setGeometry(QRectF(place.x, y, place.width, H).toRect());
        // This is the length on show in seconds, with overlaps already taken out, and can be
        // shorter than the clip's own duration.
        view->setDuration(place.width / W);
        view->resetItemWidth(m_photoWidth, scaleMark(), place.startingTime);
    }

    for (OrbitTransitionView *marker : transitionViews()) {
        // A marker with alpha 0 was removed in mid-gesture. It must keep the area
        // removeTransitionView gave it, so it is not placed here.
        if (marker->alphaValue() == 0 || !marker->transition()) continue;
        const OrbitTransition &transition = *marker->transition();
        marker->setDuration(transition.totalDuration());
        const auto &indexs = transition.materialIndexs();
        if (indexs.isEmpty() || indexs.front() < 0 || size_t(indexs.front()) >= m_materials.size()) continue;
        const tracks::MarkerPlacement spot = tracks::placeMarker(transition, placed, W, marker->x());
        marker->setOrbitScale(H / kMarkerScaleBase);
        marker->setGeometry(QRectF(spot.x, y, spot.width, H).toRect());
    }
}

// ---- Positions ----

qsizetype MaterialListView::indexWithPoint(QPointF point) const
{
    std::vector<tracks::ClipTimes> times;
    for (const SourcePtr &clip : m_materials) times.push_back({clip->startTime(), clip->duration()});
    // The point is relative to the visible row, so the scroll offset is added: x 30 in a row
    // scrolled by 200 means 230.
    return tracks::insertionIndex(times, m_itemSize.width(), point.x() + visibleRect().x());
}

void MaterialListView::insertMaterialSource(const SourcePtr &source, QPointF windowPoint)
{
    const auto video = project();
    if (!source || !video) return;
    // The point arrives in window coordinates and is mapped to the row, as indexWithPoint expects.
    const QPointF point = window() ? QPointF(mapFrom(window(), windowPoint.toPoint())) : windowPoint;
    video->orbitInsertVideoMaterial(source, indexWithPoint(point));
    resetTransition();
    // The start time is read after the insertion, so the play time goes to where the clip now
    // stands.
    video->setCurrentTime(source->startTime());
}

std::optional<timeline::MarkerEdge> MaterialListView::moveCurrentTimeWithPoint(QPointF windowPoint) const
{
    // Mapping to the document already includes the scroll offset, and the marker positions are in
    // the same coordinates. Adding visibleRect().x() here would count it twice.
    const QPointF point = window() ? QPointF(m_documentView->mapFrom(window(), windowPoint.toPoint())) : windowPoint;
    std::vector<tracks::MarkerSpan> spans;
    for (const OrbitTransitionView *marker : transitionViews())
        spans.push_back({double(marker->x()), double(marker->x() + marker->width())});
    return tracks::nearestMarkerEdge(spans, point.x(), GeneralModel::shared().widthOfSeconds());
}

// ---- A clip carried between the tracks ----

void MaterialListView::willDraggedMaterialView(MaterialView *view)
{
    if (m_isDisable) return;
    // The carried view is left out. isReceiveEndDraggedWithSource later calls restoreTrackArea on
    // the views of the row.
    for (MaterialView *other : materialViews())
        if (other != view) other->removeTrack();
}

bool MaterialListView::isReceiveEndDraggedWithSource(const SourcePtr &source, QRectF windowRect)
{
    if (m_isDisable) return false;
    // The clean-up comes before the hit test, so an enabled row that does not get the clip also
    // stops scrolling and restores its views.
    stopAutoScroll();
    for (MaterialView *view : materialViews()) view->restoreTrackArea();
    const QPointF centre = window() ? QPointF(mapFrom(window(), windowRect.center().toPoint())) : windowRect.center();
    const auto video = project();
    // The middle of the carried rectangle decides: one spanning x 100 to 200 counts as dropped at
    // 150. False means this row did not take the clip.
    if (!video || !source || !rect().contains(centre.toPoint())) return false;
    video->moveVideoMaterialFromSource(source, indexWithPoint(centre), m_orbitIndex);
    return true;
}

// ---- Transition bookkeeping ----

void MaterialListView::updateSourceTransition()
{
    const auto video = project();
    if (!video) return;
    // The transitions are fetched per clip from the project, so without a project the clips keep
    // the information they had.
    for (const SourcePtr &clip : m_materials) clip->setTransitionInfo(video->transitionInfoWithSource(clip));
    video->transitionSourceStartTime();
}

void MaterialListView::resetTransition()
{
    const std::vector<TransitionPtr> transitions = trackTransitions();
    for (OrbitTransitionView *marker : transitionViews()) {
        // Markers are matched by transition identity, and one whose transition is still on the
        // track survives with its state.
        if (std::find(transitions.begin(), transitions.end(), marker->transition()) != transitions.end()) continue;
        // The marker is about to be deleted, and the member would otherwise be left pointing at
        // it.
        if (marker == m_currentTransitionView) m_currentTransitionView = nullptr;
        discardView(marker);
    }
    for (const TransitionPtr &transition : transitions) {
        if (transitionViewOf(transition)) continue;
        auto *marker = new OrbitTransitionView(m_documentView);
        marker->setTransition(transition);
        marker->setDelegate(this);
        marker->setDisable(m_isDisable);
        // A first scale taken from the row height: 70 high with 6 for keyframes gives (70 - 6 - 4)
        // / 60 = 1. layoutRow replaces it with one based on the item height.
        marker->setOrbitScale((height() - double(m_keyFrameHeight) - kRowMargin) / kMarkerScaleBase);
        marker->raise();
        marker->show();
    }
}

void MaterialListView::updateTransitionLocationWithMaterilView(MaterialView *view)
{
    if (!view || !view->source()) return;
    const auto at = std::find(m_materials.begin(), m_materials.end(), view->source());
    if (at == m_materials.end()) return;
    // Transitions name their clips by position in the row, so the view's source is first turned
    // into its index.
    const int64_t index = int64_t(at - m_materials.begin());
    const double W = m_itemSize.width();
    for (const TransitionPtr &transition : trackTransitions()) {
        if (!transition->materialIndexs().contains(index)) continue;
        OrbitTransitionView *marker = transitionViewOf(transition);
        if (!marker) continue;
        const int width = int(std::lround(transition->totalDuration() * W));
        // The marker follows the view's present geometry without a full layout. At the tail, a
        // right edge at 300 and a width of 40 give x 260. Transitions at other locations are not
        // moved here.
        if (transition->location() == OrbitTransition::Head)
            marker->setGeometry(view->x(), marker->y(), width, marker->height());
        else if (transition->location() == OrbitTransition::Tail)
            marker->setGeometry(view->x() + view->width() - width, marker->y(), width, marker->height());
    }
}

void MaterialListView::modifyTransitionDuration(const TransitionPtr &transition, float maxDuration, bool isFirst)
{
    if (!transition) return;
    // A transition between two clips without overlap has a separate length in each, and isFirst
    // picks the second part. In the other cases part 0 is used.
    const bool secondPart = isFirst && transition->location() == OrbitTransition::Between && !transition->isOverlap();
    const qsizetype part = secondPart ? 1 : 0;
    // The limit can shorten a part but not lengthen it: with a limit of 2 s, a part of 3 s becomes
    // 2 and one of 1 s stays.
    if (double(maxDuration) < transition->durationAtIndex(part)) {
        transition->setDuration(double(maxDuration), part);
        resetTransitionDuration(transition);
    }
}

void MaterialListView::removeTransitionView(const TransitionPtr &transition)
{
    for (OrbitTransitionView *marker : transitionViews()) {
        if (marker->transition() != transition) continue;
        if (marker == m_currentTransitionView) {
            // It keeps receiving the gesture's pointer events, unseen.
            marker->setAlphaValue(0);
            // The unseen marker is spread over the visible width of the row. It is not discarded
            // here, so m_currentTransitionView stays valid.
            marker->setGeometry(int(visibleRect().x()), marker->y(), width(), marker->height());
            continue;
        }
        discardView(marker);
    }
}

void MaterialListView::resetTransitionDuration(const TransitionPtr &transition)
{
    // This updates the marker's duration alone; its position and width are left to the next
    // layout.
    if (OrbitTransitionView *marker = transitionViewOf(transition)) marker->setDuration(transition->totalDuration());
}
