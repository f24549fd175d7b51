/*
 * Keeps the annotation items and sounds over the preview in step with the project's list of
 * sources and the current time. Reloading copies the list, drops what is no longer in it and runs
 * a time step; the step creates or updates what is shown at that time and removes the rest. The
 * scene owns the items while m_items only lists them, whereas m_sounds owns its sounds. Project
 * changes, modifications, undo and reordering all end in that same step. Requests from an item
 * pass through the layer to its delegate, which must update the project before the list is read
 * again.
 */
#include "app/annotations/item/AnnotationView.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/item/AnnotationItemTextChildren.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/CoverView.h"
#include "app/annotations/layer/LayerPlacement.h"
#include "app/annotations/layer/LayerStacking.h"
#include "app/annotations/text/AnnotationSpan.h"
#include "app/annotations/text/TextLook.h"
#include "app/annotations/text/TextRenderer.h"
#include "app/annotations/text/TextStyle.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "app/sound/AudioItem.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace annotations {

namespace {

const QString kAdjustOrderNotification = QStringLiteral("AdjustOrderNotification");

bool isSound(const OVSource &source)
{
    return source.sourceType() == OVSource::TypeAudio;
}

// The size a text takes on the layer, in preview points, on one line.
QSizeF textSizeOf(const OVTextSource &text, double scale)
{
    TextRenderer measure;
    measure.setLook(textLookOfSource(text), scale);
    // A width of about a billion points keeps the text from wrapping, so only its own line breaks
    // count.
    measure.setWidth(std::numeric_limits<int>::max() / 2.0);
    const QSizeF size = measure.size();
    // Rounded up, as a box rounded down would be smaller than its text: 101.2 x 17.5 becomes 102 x
    // 18.
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

} // namespace

AnnotationView::AnnotationView(QWidget *parent, SoundEngine *engine, TextChildrenFactory textViews)
    : QGraphicsView(parent)
    , m_engine(engine)
    , m_textViews(std::move(textViews))
{
    setScene(&m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events would arrive only while a button is held.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    // The scene reports changes in its own coordinates; they are mapped to the view, where the
    // paint cache keeps its pixels.
    connect(&m_scene, &QGraphicsScene::changed, this, [this](const QList<QRectF> &rects) {
        // Two pixels around, as the view itself repaints for antialiased edges.
        for (const QRectF &rect : rects)
            m_paintCache.markStale(mapFromScene(rect).boundingRect().adjusted(-2, -2, 2, 2));
    });
    observeNotifications();
    connect(&OVQuibletManager::defaultManager(), &OVQuibletManager::currentVideoChanged, this,
            &AnnotationView::reloadData);
    // A project may be open already when the layer is made, and no change signal would come for
    // it.
    reloadData();
}

AnnotationView::~AnnotationView()
{
    // The observers capture this layer, so they have to go before it does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    disconnect(m_sourceConnection);
    // The items go with the scene; they must not call back into a layer
    // that is being destroyed.
    for (AnnotationItemView *item : m_items) {
        item->setDelegate(nullptr);
        item->setItemDelegate(nullptr);
    }
}

void AnnotationView::observeNotifications()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, OVSourceParameter::kModifyNotification,
                       [this](const platform::Notification &) { showAt(m_time); });
    // Among the undo actions only the one for key frames needs a new time step here.
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &notification) {
        const QString action = notification.object.toMap().value(OVUndoManager::kActionKey).toString();
        if (action == SourceUndoManager::kKeyFramesAction)
            showAt(m_time);
    });
    // An item gets its z value only when it is made, so a new order takes effect by removing all
    // views and building them again in the order of the list.
    center.addObserver(this, kAdjustOrderNotification, [this](const platform::Notification &) {
        removeAllSubView();
        reloadData();
    });
}

std::shared_ptr<VideoDataManager> AnnotationView::project() const
{
    return OVQuibletManager::defaultManager().currentVideo();
}

double AnnotationView::scale() const
{
    const std::shared_ptr<VideoDataManager> doc = project();
    // Without a project, or with a scale that is not positive, sizes are taken one to one.
    return doc && doc->scale() > 0 ? double(doc->scale()) : 1.0;
}

void AnnotationView::observeProject()
{
    const std::shared_ptr<VideoDataManager> doc = project();
    // The project is held weakly, so a closed one reads as null and is not mistaken for a new one
    // at the same address. Returning early keeps repeated reloads from connecting the same signals
    // twice.
    if (doc == m_observedProject.lock() && (m_sourceConnection || !doc))
        return;
    // The former project can live on with other owners, and its signals must no longer drive this
    // layer.
    disconnect(m_sourceConnection);
    disconnect(m_reloadConnection);
    m_observedProject = doc;
    if (doc) {
        m_sourceConnection = connect(doc.get(), &VideoDataManager::currentSourceChanged, this,
                                     &AnnotationView::followCurrentSource);
        m_reloadConnection = connect(doc.get(), &VideoDataManager::sourcesReloaded, this, &AnnotationView::reloadData);
    }
    // The new project may have a selection already, which no signal would announce.
    followCurrentSource();
}

void AnnotationView::followCurrentSource()
{
    const std::shared_ptr<VideoDataManager> doc = project();
    const SourcePtr current = doc ? doc->currentSource() : nullptr;
    // A selected track clip takes every press through its overlay below.
    setAttribute(Qt::WA_TransparentForMouseEvents, current && current->isTrackClip());
    // A sound has no view, so selecting one leaves the states of the items as they were.
    if (current && isSound(*current))
        return;
    // Without a current source every item that is not idle becomes idle. m_currentItem keeps its
    // last value in that case.
    for (AnnotationItemView *item : m_items) {
        if (current && item->source() == current) {
            m_currentItem = item;
            item->setGestureType(AnnotationItemBaseView::Selected);
        } else if (item->gestureType() != AnnotationItemBaseView::Idle) {
            item->setGestureType(AnnotationItemBaseView::Idle);
        }
    }
}

// ---- Geometry ---------------------------------------------------------

void AnnotationView::setCanvasFrame(const QRectF &canvasQt)
{
    m_canvas = canvasQt;
    refreshBoxes();
}

void AnnotationView::addBox(AnnotationItemBaseView *box)
{
    // The scene takes ownership. The box is not entered in m_items, so time steps and reloads pass
    // it by; refreshBoxes still finds it through the scene.
    m_scene.addItem(box);
    box->setLayer(toQt(m_canvas, m_scene.sceneRect().height()), m_scene.sceneRect().height());
    box->refreshFrame();
}

void AnnotationView::refreshBoxes()
{
    const double height = m_scene.sceneRect().height();
    // Walks the scene rather than m_items to reach boxes added by addBox too. Plain graphics items
    // and children of other types fail the cast and are skipped.
    for (QGraphicsItem *item : m_scene.items()) {
        if (auto *box = qobject_cast<AnnotationItemBaseView *>(item->toGraphicsObject())) {
            box->setLayer(toQt(m_canvas, height), height);
            box->refreshFrame();
        }
    }
}

void AnnotationView::placeItem(AnnotationItemView *item)
{
    const double height = m_scene.sceneRect().height();
    item->setLayer(toQt(m_canvas, height), height);
    item->refreshFrame();
}

void AnnotationView::reloadSize(const QRectF &rect)
{
    (void)rect;
    // The frame is read afresh from the manager; the rectangle passed in has no influence.
    setCanvasFrame(OVQuibletManager::defaultManager().contentViewFrame());
    // Key values are looked up by time, so without a finite time only the boxes are laid out.
    if (!std::isfinite(m_time))
        return;
    for (AnnotationItemView *item : m_items) {
        // The anchor point is multiplied by the project's scale, so it has to be computed again
        // after a change of size.
        keyValues(item, item->source(), m_time);
        const qint32 style = textStyleOf(*item->source());
        if ((style == 3 || style == 4) && item->textChildren())
            item->textChildren()->refreshSource();
    }
}

void AnnotationView::paintEvent(QPaintEvent *event)
{
    // Scene changes not handed out yet (a grab right after a change) are
    // marked stale first.
    QCoreApplication::sendPostedEvents(&m_scene, QEvent::MetaCall);
    // Only where items lie: an empty layer lays nothing down.
    const QRectF items = m_scene.itemsBoundingRect();
    const QRegion inked = items.isEmpty() ? QRegion()
                                          : event->region() & mapFromScene(items).boundingRect().adjusted(-2, -2, 2, 2);
    QPainter painter(viewport());
    m_paintCache.paint(painter, inked, viewport()->size(), viewport()->devicePixelRatioF(),
                       [this](QPainter &cache, const QRegion &region) {
                           // Rendering through the scene does not apply the view's hints by
                           // itself, so antialiasing has to be set on the cache's painter.
                           cache.setRenderHints(renderHints());
                           const QRect bounds = region.boundingRect();
                           // The target is the same area as the source, so the scene lands in the
                           // cache where the view would show it.
                           m_scene.render(&cache, QRectF(bounds), mapToScene(bounds).boundingRect(),
                                          Qt::IgnoreAspectRatio);
                       });
}

void AnnotationView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The cached pixels belong to the old size.
    m_paintCache.invalidate();
    // The scene rectangle equals the view's area, which keeps scene and view points the same. It
    // has to be set before refreshBoxes, which reads its height.
    m_scene.setSceneRect(0, 0, event->size().width(), event->size().height());
    refreshBoxes();
}

// ---- Data -------------------------------------------------------------

void AnnotationView::reloadData()
{
    const std::shared_ptr<VideoDataManager> doc = project();
    // The list is replaced first because both the clearing and the time step below work from it.
    m_dataArray = doc ? doc->annotationsAry() : std::vector<SourcePtr>();
    dropWhatLeftTheProject();
    observeProject();
    showAt(m_time);
}

void AnnotationView::dropWhatLeftTheProject()
{
    // Another project, a project reloaded from its file (a cloud download)
    // or a source removed: views and sounds of sources no longer in the
    // list go, an open text entry with them.
    std::unordered_set<const OVSource *> listed;
    // Sources are compared by address: after a reload from the file equal content has new objects,
    // so the old views still go.
    for (const SourcePtr &source : m_dataArray)
        listed.insert(source.get());
    // Walks a copy, since removeItem erases from m_items.
    for (AnnotationItemView *item : std::vector<AnnotationItemView *>(m_items)) {
        if (!listed.contains(item->source().get()))
            removeItem(item);
    }
    // The sources are gathered first because removeSound erases from m_sounds. The shared pointers
    // also keep each source alive while its sound is destroyed.
    std::vector<SourcePtr> leftSounds;
    for (const std::unique_ptr<AudioItem> &sound : m_sounds) {
        if (!listed.contains(sound->source().get()))
            leftSounds.push_back(sound->source());
    }
    for (const SourcePtr &source : leftSounds)
        removeSound(source);
}

void AnnotationView::removeAllSubView()
{
    for (AnnotationItemView *item : std::vector<AnnotationItemView *>(m_items))
        removeItem(item);
    for (const std::unique_ptr<AudioItem> &sound : m_sounds)
        sound->audioStop();
    m_sounds.clear();
    m_currentAudio = nullptr;
}

AnnotationItemView *AnnotationView::itemOf(const SourcePtr &source) const
{
    // Several views of one source: the last one counts.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->source() == source)
            return *it;
    }
    return nullptr;
}

void AnnotationView::setCurrentItemView(AnnotationItemBaseView *item)
{
    // A box that is not an annotation item fails the cast and clears the current item, as null
    // does.
    m_currentItem = qobject_cast<AnnotationItemView *>(item);
}

// ---- Time step --------------------------------------------------------

void AnnotationView::setCurrentTime(double time)
{
    // The time is stored even when it is not finite; showAt remembers the last finite one
    // separately.
    m_time = time;
    showAt(time);
}

void AnnotationView::showAt(double time)
{
    // New annotations and starting sounds need a real position, so they use this value instead of
    // m_time.
    if (std::isfinite(time))
        m_lastFiniteTime = time;
    // The handlers below may change the live lists; walk a snapshot.
    const std::vector<SourcePtr> sources = m_dataArray;
    // The rank is the place in the project's list. Null entries are skipped but still counted, so
    // the ranks of the others hold.
    for (qsizetype rank = 0; rank < qsizetype(sources.size()); ++rank) {
        const SourcePtr &source = sources[size_t(rank)];
        if (!source)
            continue;
        if (isShownAt(*source, time))
            showSource(source, rank, time);
        else
            hideSource(source);
    }
}

// Reuses the view or sound of a source or makes it on first showing, then applies the values of
// this time. When sounds overlap, the one later in the list ends up as the current sound.
void AnnotationView::showSource(const SourcePtr &source, qsizetype rank, double time)
{
    if (isSound(*source)) {
        const auto found = std::find_if(m_sounds.begin(), m_sounds.end(),
                                        [&](const std::unique_ptr<AudioItem> &sound) { return sound->source() == source; });
        if (found != m_sounds.end()) {
            m_currentAudio = found->get();
        } else if (std::unique_ptr<AudioItem> sound = AudioItem::initWithSource(source, m_engine)) {
            // A sound that comes in during playback has to start by itself, at the position that
            // fits this time; audioPlay ran before it existed.
            if (m_audioPlaying)
                sound->audioPlayWithTime(ClipMediaTime::soundStartTimeOf(*source, time));
            // The plain pointer is taken before the move, which leaves `sound` empty.
            m_currentAudio = sound.get();
            m_sounds.push_back(std::move(sound));
        }
        // The volume is a function of the time, so it is set again on each step, also for a sound
        // that already existed.
        const double volume = layerVolume(*source, time);
        for (const std::unique_ptr<AudioItem> &sound : m_sounds) {
            if (sound->source() == source)
                sound->setVolume(volume);
        }
        return;
    }
    if (AnnotationItemView::kindOf(source.get()) == AnnotationItemView::KindNone)
        return;
    AnnotationItemView *item = itemOf(source);
    if (!item) {
        // Computed before makeItem, which enters the new item in m_items; afterwards the item
        // would count among its own neighbours.
        const double z = zForNewItem(rank);
        item = makeItem(source, AnnotationItemView::Stored);
        item->setZValue(z);
    }
    item->setCurrentTime(time);
    applyValues(item, source, time);
}

void AnnotationView::hideSource(const SourcePtr &source)
{
    // A source can have several views. Each pass takes one out of m_items, so the loop ends.
    while (AnnotationItemView *item = itemOf(source))
        removeItem(item);
    removeSound(source);
}

void AnnotationView::removeSound(const SourcePtr &source)
{
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        if ((*it)->source() != source) {
            ++it;
            continue;
        }
        // The plain pointer is cleared before the erase destroys the sound it points to.
        if (m_currentAudio == it->get())
            m_currentAudio = nullptr;
        (*it)->audioStop();
        it = m_sounds.erase(it);
    }
}

AnnotationItemView *AnnotationView::makeItem(const SourcePtr &source, qint32 context)
{
    AnnotationItemView *item = AnnotationItemView::create(source, project(), context, m_textViews);
    // The delegates are set only after construction, so the constructor cannot call back into the
    // layer.
    item->setDelegate(this);
    item->setItemDelegate(this);
    m_scene.addItem(item);
    placeItem(item);
    // An item made while playback runs has missed audioPlay and is started here. The z value is
    // left to the caller.
    if (m_audioPlaying)
        item->play();
    m_items.push_back(item);
    return item;
}

void AnnotationView::removeItem(AnnotationItemView *item)
{
    // Taken out of the list first, so that anything called further down no longer finds the item.
    // The plain pointers to it are cleared for the same reason.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    if (m_currentItem == item)
        m_currentItem = nullptr;
    if (m_heldItem == item)
        m_heldItem = nullptr;
    // Its text entry closes without writing into a source that left.
    if (AnnotationItemTextChildren *text = item->textChildren(); text && text->isEntryOpen())
        text->discardEntry();
    // The item lives on until its deferred deletion, and must not reach the layer in that time.
    item->setDelegate(nullptr);
    item->setItemDelegate(nullptr);
    item->hide();
    // The scene gives up ownership with this call, so the item has to be deleted here.
    m_scene.removeItem(item);
    // The item may be on the stack (its own callback can lead here).
    item->deleteLater();
}

void AnnotationView::applyValues(AnnotationItemView *item, const SourcePtr &source, double time)
{
    // Other kinds count as style 0 and take their key values. A text of style 5 or 6 is left as it
    // is, and any other style but 0 gets only its stored angle.
    const qint32 style = source->sourceType() == OVSource::TypeText ? textStyleOf(*source) : 0;
    if (style == 5 || style == 6)
        return;
    if (style != 0) {
        // Only the stored angle, about the frame's origin (its bottom left).
        item->setTransformOriginPoint(0, item->boundingRect().height());
        item->setRotation(displayAngle(source->roteAngle()));
        // The text follows the box as it now lies.
        item->layoutChildren();
        return;
    }
    keyValues(item, source, time);
}

void AnnotationView::keyValues(AnnotationItemView *item, const SourcePtr &source, double time)
{
    const QVariantMap values = KeyValuesModel::fetchKeySource(source.get(), time);
    // Stored points become preview points: (10, 20) at a scale of 0.5 gives (5, 10). A missing
    // entry reads as (0, 0).
    item->setAnchorPoint(values.value(QStringLiteral("anchorPoint")).toPointF() * scale());
    const double opacity = values.value(QStringLiteral("opacity")).toDouble();
    // The opacity goes to the children one by one, because set on the item it would fade the cover
    // too.
    for (QGraphicsItem *child : item->childItems()) {
        if (child != item->coverView())
            child->setOpacity(opacity);
    }
    item->refreshFrame();
}

double AnnotationView::zForNewItem(qsizetype rank) const
{
    std::vector<StackedView> shown;
    shown.reserve(m_items.size());
    for (const AnnotationItemView *item : m_items) {
        const auto found = std::find(m_dataArray.begin(), m_dataArray.end(), item->source());
        // A source outside the list gets -1. This happens for an item just added whose source the
        // project does not have yet.
        const qsizetype index = found == m_dataArray.end() ? -1 : qsizetype(found - m_dataArray.begin());
        shown.push_back({index, item->zValue()});
    }
    return zForRank(shown, rank);
}

double AnnotationView::zOnTopOfItems() const
{
    std::vector<StackedView> shown;
    shown.reserve(m_items.size());
    // Only the z values matter for the topmost place, so no ranks are looked up.
    for (const AnnotationItemView *item : m_items)
        shown.push_back({-1, item->zValue()});
    return zOnTop(shown);
}

// ---- Sound ------------------------------------------------------------

void AnnotationView::audioPlay()
{
    // The flag outlasts this call: sounds and items created later read it and start themselves.
    m_audioPlaying = true;
    for (const std::unique_ptr<AudioItem> &sound : m_sounds)
        sound->audioPlayWithTime(ClipMediaTime::soundStartTimeOf(*sound->source(), m_lastFiniteTime));
    for (AnnotationItemView *item : m_items)
        item->play();
}

void AnnotationView::audioStop()
{
    // Sounds are stopped but kept, so the next audioPlay starts the same objects again.
    m_audioPlaying = false;
    for (const std::unique_ptr<AudioItem> &sound : m_sounds)
        sound->audioStop();
    for (AnnotationItemView *item : m_items)
        item->stop();
}

AudioItem *AnnotationView::currentAudioItem() const
{
    // m_currentAudio stays set while playback is stopped, so the flag decides whether it is handed
    // out.
    return m_audioPlaying ? m_currentAudio : nullptr;
}

std::vector<AudioItem *> AnnotationView::audioItems() const
{
    // The pointers stay with the layer; a later time step or reload may destroy what they point
    // to.
    std::vector<AudioItem *> items;
    for (const std::unique_ptr<AudioItem> &sound : m_sounds)
        items.push_back(sound.get());
    return items;
}

// ---- Adding and deleting ----------------------------------------------

void AnnotationView::addAnnotation(const SourcePtr &source, std::optional<QPointF> point, bool isNotification)
{
    if (!source)
        return;
    // The last finite time is used because m_time itself may not be finite.
    source->setStartTime(m_lastFiniteTime);
    const AnnotationItemView::Kind kind = AnnotationItemView::kindOf(source.get());
    if (kind == AnnotationItemView::KindPicture) {
        source->setBaseFrame(addedPictureFrame(point, m_canvas, QSizeF(width(), height()), scale()));
    } else if (kind == AnnotationItemView::KindSketch) {
        source->setBaseFrame(addedSketchFrame(m_canvas, scale()));
    } else if (auto *text = dynamic_cast<OVTextSource *>(source.get())) {
        // The placeholder is set before the frame is computed, since the frame is measured from
        // this text. Without a point the text is placed from (0, 0).
        text->setText(QCoreApplication::translate("AnnotationView", "Double Click to Edit"));
        source->setBaseFrame(addedTextFrame(point.value_or(QPointF()), textSizeOf(*text, scale()), m_canvas, scale()));
    }
    // A sound or a video gets no view: the time step plays a sound once the
    // project has it.
    if (kind != AnnotationItemView::KindNone) {
        AnnotationItemView *item = makeItem(source, AnnotationItemView::Placed);
        // The project may not list the source yet, so there is no rank to go by; a new annotation
        // simply goes on top.
        item->setZValue(zOnTopOfItems());
        item->setCurrentTime(m_lastFiniteTime);
        m_currentItem = item;
    }
    // With isNotification set the delegate is not told, so the caller must have put the source
    // into the project already.
    if (!isNotification && m_delegate)
        m_delegate->annotationViewAddAnnotation(this, source);
    // By now the source must be in the project's list, or this reload removes the view just made.
    // If it is, the time step finds that view and keeps using it.
    reloadData();
}

void AnnotationView::deleteAnnotation(const SourcePtr &source)
{
    // The delegate is not told here. The caller must have taken the source out of the project,
    // otherwise the reload shows it again when its time matches.
    hideSource(source);
    reloadData();
}

// ---- Item callbacks ---------------------------------------------------

void AnnotationView::annotationItemBaseViewDeleteAnnotation(AnnotationItemBaseView *, const SourcePtr &source)
{
    // The views go first, then the delegate updates the project, and only then is the list read
    // again. The calling item is still on the stack, which works because removeItem defers its
    // deletion.
    hideSource(source);
    if (m_delegate)
        m_delegate->annotationViewDeleteAnnotation(this, source);
    m_currentItem = nullptr;
    // The current sound was cleared above only if it was the item's own.
    reloadData();
}

void AnnotationView::annotationItemBaseViewDidSeleteAnnotation(AnnotationItemBaseView *, const SourcePtr &source)
{
    // The layer changes nothing itself; the selection comes back through the project's current
    // source, which followCurrentSource applies to the items.
    if (m_delegate)
        m_delegate->annotationViewDidSeleteAnnotation(this, source);
}

void AnnotationView::annotationItemBaseViewDisSeleteAnnotation(AnnotationItemBaseView *, const SourcePtr &source)
{
    if (m_delegate)
        m_delegate->annotationViewDisSeleteAnnotation(this, source);
}

void AnnotationView::annotationItemBaseViewDidChangeAnnotation(AnnotationItemBaseView *, const SourcePtr &source)
{
    if (m_delegate)
        m_delegate->annotationViewDidChangeAnnotation(this, source);
}

} // namespace annotations
