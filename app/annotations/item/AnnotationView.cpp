#include "app/annotations/item/AnnotationView.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/ClipMediaTime.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/AudioItem.h"

#include <QtGui/QResizeEvent>

#include <algorithm>

namespace annotations {

namespace {

// A picture put on the layer at a point covers this many points each way.
constexpr double kAddedSide = 100;

bool isSound(const OVSource &source)
{
    return source.sourceType() == OVSource::TypeAudio;
}

bool holds(const OVSource &source, double time)
{
    const double start = source.keyFrameStartTime();
    return time >= start && time < start + source.duration();
}

double layerVolume(const OVSource &source, double time)
{
    const double volume = KeyValuesModel::fetchKeyValue(&source, KeyValuesModel::Volume,
                                                        time - source.keyFrameStartTime());
    return volume == -1 ? 1.0 : volume;
}

} // namespace

AnnotationView::AnnotationView(QWidget *parent, SoundEngine *engine)
    : QGraphicsView(parent)
    , m_engine(engine)
{
    setScene(&m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
}

AnnotationView::~AnnotationView() = default;

void AnnotationView::setCanvasFrame(const QRectF &canvasQt)
{
    m_canvas = canvasQt;
    refreshBoxes();
}

void AnnotationView::addBox(AnnotationItemBaseView *box)
{
    m_scene.addItem(box);
    box->setLayer(toQt(m_canvas, m_scene.sceneRect().height()), m_scene.sceneRect().height());
    box->refreshFrame();
}

void AnnotationView::refreshBoxes()
{
    const double height = m_scene.sceneRect().height();
    for (QGraphicsItem *item : m_scene.items()) {
        if (auto *box = qobject_cast<AnnotationItemBaseView *>(item->toGraphicsObject())) {
            box->setLayer(toQt(m_canvas, height), height);
            box->refreshFrame();
        }
    }
}

std::shared_ptr<VideoDataManager> AnnotationView::project() const
{
    return OVQuibletManager::defaultManager().currentVideo();
}

void AnnotationView::setCurrentTime(double time)
{
    m_time = time;
    showItemsAt(time);
    followSound(time);
}

void AnnotationView::reloadSize(const QRectF &rect)
{
    (void)rect;
    setCanvasFrame(OVQuibletManager::defaultManager().contentViewFrame());
    setCurrentTime(m_time);
}

void AnnotationView::reloadData()
{
    removeAllSubView();
    const std::shared_ptr<VideoDataManager> doc = project();
    if (!doc) return;
    for (const SourcePtr &source : doc->annotationsAry()) {
        if (source && !isSound(*source)) addItemFor(source);
    }
    setCurrentTime(doc->currentTime());
}

void AnnotationView::removeAllSubView()
{
    const std::vector<AnnotationItemBaseView *> items = std::move(m_items);
    m_items.clear();
    m_currentItem = nullptr;
    for (AnnotationItemBaseView *item : items) {
        m_scene.removeItem(item);
        delete item;
    }
}

void AnnotationView::addItemFor(const SourcePtr &source)
{
    auto *item = new AnnotationItemBaseView(source, project());
    m_items.push_back(item);
    addBox(item);
    item->setVisible(holds(*source, m_time));
}

void AnnotationView::removeItem(AnnotationItemBaseView *item)
{
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    if (m_currentItem == item) m_currentItem = nullptr;
    m_scene.removeItem(item);
    delete item;
}

void AnnotationView::showItemsAt(double time)
{
    for (AnnotationItemBaseView *item : m_items) {
        item->setVisible(holds(*item->source(), time));
        item->refreshFrame();
    }
}

void AnnotationView::audioPlay()
{
    m_audioPlaying = true;
    m_sounds.clear();
    followSound(m_time);
}

void AnnotationView::audioStop()
{
    m_audioPlaying = false;
    for (LayerSound &sound : m_sounds) sound.item->audioStop();
    m_sounds.clear();
}

AudioItem *AnnotationView::currentAudioItem() const
{
    for (const LayerSound &sound : m_sounds) {
        if (sound.item->isPlaying()) return sound.item.get();
    }
    return nullptr;
}

void AnnotationView::followSound(double time)
{
    if (!m_audioPlaying) return;
    const std::shared_ptr<VideoDataManager> doc = project();
    std::vector<LayerSound> kept;
    if (doc) {
        for (const SourcePtr &source : doc->annotationsAry()) {
            if (!source || !isSound(*source) || !holds(*source, time)) continue;
            const auto playing = std::find_if(m_sounds.begin(), m_sounds.end(),
                                              [&](const LayerSound &sound) { return sound.source == source; });
            if (playing != m_sounds.end()) {
                kept.push_back(std::move(*playing));
                continue;
            }
            std::unique_ptr<AudioItem> item = AudioItem::initWithSource(source, m_engine);
            if (!item) continue;
            item->audioPlayWithTime(ClipMediaTime::soundStartTimeOf(*source, time));
            kept.push_back({source, std::move(item)});
        }
    }
    // Sounds whose span the playhead left (or whose source is gone) end here.
    m_sounds = std::move(kept);
    for (LayerSound &sound : m_sounds) sound.item->setVolume(layerVolume(*sound.source, time));
}

void AnnotationView::addAnnotation(const SourcePtr &source, const QPointF &point, bool isNotification)
{
    if (!source) return;
    const std::shared_ptr<VideoDataManager> doc = project();
    source->setStartTime(m_time);
    if (source->sourceType() == OVSource::TypePicture && doc) {
        const double scale = doc->scale() > 0 ? double(doc->scale()) : 1.0;
        const QPointF centre((point.x() - m_canvas.left()) / scale, (m_canvas.bottom() - point.y()) / scale);
        const double side = kAddedSide / scale;
        source->setBaseFrame(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    }
    if (!isSound(*source)) addItemFor(source);
    if (!isNotification && m_delegate) m_delegate->annotationViewAddAnnotation(this, source);
}

void AnnotationView::deleteAnnotation(const SourcePtr &source)
{
    for (AnnotationItemBaseView *item : std::vector<AnnotationItemBaseView *>(m_items)) {
        if (item->source() == source) removeItem(item);
    }
    m_sounds.erase(std::remove_if(m_sounds.begin(), m_sounds.end(),
                                  [&](const LayerSound &sound) { return sound.source == source; }),
                   m_sounds.end());
    reloadData();
}

void AnnotationView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    m_scene.setSceneRect(0, 0, event->size().width(), event->size().height());
    refreshBoxes();
}

} // namespace annotations
