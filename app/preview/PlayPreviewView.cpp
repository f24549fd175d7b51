/*
 * Runs the preview pane: a canvas widget with two pane-sized layers over it, the track views and
 * the annotations, all showing one project. Edits made on a layer come back through the delegate
 * callbacks, change the project and are then posted as a record for other observers, while records
 * posted elsewhere arrive through the notification center and refresh the layers. During playback
 * each clock tick moves the project's time, and the project's time signal carries it on to the
 * layers. Zoom, fit and pan all replace m_canvas through setCanvasFrame and then pass it to the
 * layers. The widgets exist only after showPreview, hence the null checks.
 */
#include "app/preview/PlayPreviewView.h"

#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/annotations/item/AnnotationView.h"
#include "app/annotations/textitem/AnnotationTextChildViews.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/PlayPreviewViewDelegate.h"
#include "app/preview/PlayTrackView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/ProcessingQueue.h"

#include <QtCore/QFileInfo>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>

#include <cmath>

// These are ids, not titles: contextMenuAt stores them as action data and menuAction compares
// against them, so they stay untranslated while the visible titles go through tr.
const QString PlayPreviewView::kMenuNew = QStringLiteral("New");
const QString PlayPreviewView::kMenuText = QStringLiteral("Text");
const QString PlayPreviewView::kMenuBrush = QStringLiteral("Brush");
const QString PlayPreviewView::kMenuAutoFit = QStringLiteral("Auto Fit");
const QString PlayPreviewView::kMenuBackground = QStringLiteral("Background");

namespace {

const QString kOrbitVariation = QStringLiteral("OrbitVariation");
const QString kUpdatePreview = QStringLiteral("UpdatePreview");
const QString kReplaceSourceNotification = QStringLiteral("ReplaceSourceNotification");
const QString kOperation = QStringLiteral("operation");
const QString kSources = QStringLiteral("sources");
const QString kType = QStringLiteral("type");
const QString kIndex = QStringLiteral("index");
const QString kIsNotification = QStringLiteral("isNotification");
const QString kAdd = QStringLiteral("Add");
const QString kDelete = QStringLiteral("Delete");
// Marks a record that comes from an undo. The match is on this exact spelling, so it must change
// together with whoever posts the record.
const QString kOndo = QStringLiteral("ondo");
const QString kCanvasBorder = QStringLiteral("#979797");

// The canvas before a project is attached.
constexpr double kInitialCanvasSide = 400;
// Auto Fit leaves this much of the pane's height free.
constexpr double kAutoFitMargin = 16;
// A project time this close to the stack's is not shown again.
constexpr double kRefreshThreshold = 0.01;
// Layout bit of the project's window state while the canvas is panned.
constexpr uint64_t kPanningState = 8;
// A GIF put on the layer moves the playhead by this much.
constexpr double kGifTimeStep = 0.5;
// The colour panel edits the project's background.
constexpr qint32 kBackgroundScenario = 3;

// NaN, infinity and sides below 1 all become 1, so 0.4 gives 1 and 250.5 stays. Code that divides
// by a canvas side relies on this.
double atLeastOne(double side)
{
    return std::isfinite(side) && side >= 1 ? side : 1.0;
}

QRectF usableCanvas(const QRectF &frame)
{
    // Each value is repaired on its own: a NaN x becomes 0 without touching y or the size.
    const double w = atLeastOne(frame.width());
    const double h = atLeastOne(frame.height());
    const double x = std::isfinite(frame.x()) ? frame.x() : 0.0;
    const double y = std::isfinite(frame.y()) ? frame.y() : 0.0;
    return QRectF(x, y, w, h);
}

// The label of the analytics event for a source added from the preview;
// empty for kinds that send none.
QString effectLabel(const OVSource &source)
{
    // Text is settled by the source type alone; the labels below also need the source to be an
    // OVImageSource.
    if (source.sourceType() == OVSource::TypeText) return QStringLiteral("Effect_Success_StaticText_gav3");
    const auto *picture = dynamic_cast<const OVImageSource *>(&source);
    if (source.sourceType() != OVSource::TypePicture || !picture) return {};
    if (picture->imageType() == 1) return QStringLiteral("Effect_Success_Sketch_gav3");
    if (picture->imageType() != 0) return {};
    // addSource compares the result with this same label to decide whether to move the playhead,
    // so the two strings must stay equal.
    if (QFileInfo(source.filePath()).suffix() == QLatin1String("gif"))
        return QStringLiteral("Effect_Success_MotionSticker_gav3");
    return QStringLiteral("Effect_Success_Sticker_gav3");
}

} // namespace

// Only keeps the factory and engine for later; showPreview uses them when it builds the layers.
PlayPreviewView::PlayPreviewView(PlayView::TrackViewFactory factory, QWidget *parent, SoundEngine *engine)
    : QWidget(parent)
    , m_factory(std::move(factory))
    , m_engine(engine)
{
    setAccessibleName(tr("Preview"));
    connect(&m_clock, &PlayClock::tick, this, &PlayPreviewView::timerAction);
}

PlayPreviewView::~PlayPreviewView()
{
    // The notification observers capture this as a plain pointer, so they have to be removed
    // before the object goes. Qt would drop the project connections as well, but only in the
    // QObject base destructor, when this class's members are already gone.
    endClock();
    forgetNotifications();
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
}

// ---- Set-up -----------------------------------------------------------

void PlayPreviewView::showPreview()
{
    observeNotifications();
    // Children created later are stacked higher, so the canvas lies at the bottom, the track views
    // above it and the annotations on top. The object name is what the style sheet selector in
    // backgroundColorChanged matches.
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("previewCanvas"));
    m_contentView->setAttribute(Qt::WA_StyledBackground);
    backgroundColorChanged();
    // Centres the first canvas: a pane of 1000 by 600 puts the 400 square at (300, 100).
    setCanvasFrame(QRectF((width() - kInitialCanvasSide) / 2, (height() - kInitialCanvasSide) / 2,
                          kInitialCanvasSide, kInitialCanvasSide));
    m_playView = new PlayView(m_factory, this);
    m_playView->setGeometry(rect());
    m_playView->setDelegate(this);
    m_annotationView =
        new annotations::AnnotationView(this, m_engine, annotations::AnnotationTextChildViews::factory());
    m_annotationView->setGeometry(rect());
    m_annotationView->setDelegate(this);
    // The canvas was set before this layer existed, so the layer has to be given it here.
    m_annotationView->setCanvasFrame(m_canvas);
    m_contentView->show();
    m_playView->show();
    m_annotationView->show();
    m_playView->updateCurrnetTime(0, true);
}

void PlayPreviewView::setVideoDataManger(const std::shared_ptr<VideoDataManager> &project)
{
    // The old project's connections go first, so its later signals can no longer move this pane. A
    // null project detaches: the background turns transparent, the canvas keeps its size and the
    // layers reload.
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
    m_projectConnections.clear();
    m_videoDataManger = project;
    backgroundColorChanged();
    if (project) {
        VideoDataManager *doc = project.get();
        m_projectConnections.push_back(
            connect(doc, &VideoDataManager::currentTimeChanged, this, &PlayPreviewView::currentTimeChanged));
        m_projectConnections.push_back(
            connect(doc, &VideoDataManager::backgroundColorChanged, this, &PlayPreviewView::backgroundColorChanged));
        m_projectConnections.push_back(
            connect(doc, &VideoDataManager::currentSourceChanged, this, &PlayPreviewView::currentSourceChanged));
        // The signals report later changes only, so the time the project already has is fetched
        // once by hand.
        currentTimeChanged();
    }
    // The canvas takes the new project's size before the layers reload their content.
    resetPreviewSize();
    reloadData();
}

void PlayPreviewView::setColorPanel(QColorDialog *panel)
{
    m_colorPanel = panel;
}

QColorDialog *PlayPreviewView::colorPanel()
{
    // A panel handed in through setColorPanel wins; otherwise one is created on first use, owned
    // by the pane and reused afterwards. It has no OK or Cancel button, since colours are meant to
    // apply as they are picked.
    if (m_colorPanel) return m_colorPanel;
    if (!m_ownColorPanel) {
        m_ownColorPanel = std::make_unique<QColorDialog>();
        m_ownColorPanel->setOption(QColorDialog::NoButtons);
    }
    return m_ownColorPanel.get();
}

// ---- Notifications ----------------------------------------------------

void PlayPreviewView::observeNotifications()
{
    // Each observer is registered under this, which lets forgetNotifications drop them together
    // and postVariation switch them off and on again.
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, VideoDataManager::kVideoSourcesVariation,
                       [this](const platform::Notification &note) { sourcesVariationChange(note.object); });
    center.addObserver(this, kOrbitVariation,
                       [this](const platform::Notification &note) { orbitVariationNotification(note.object); });
    center.addObserver(this, kUpdatePreview, [this](const platform::Notification &) {
        if (m_playView) m_playView->reloadItemData();
    });
    center.addObserver(this, kReplaceSourceNotification, [this](const platform::Notification &) {
        if (m_playView) m_playView->reloadItemData();
    });
    // An undone or redone edit of the tracks' clips shows at once, as the
    // edit itself did.
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &note) {
        static const QStringList kTrackEdits{QStringLiteral("halfBlade"), QStringLiteral("position"),
                                             QStringLiteral("blade"),     QStringLiteral("transition"),
                                             QStringLiteral("adjustLayer"), QStringLiteral("filter"),
                                             QStringLiteral("removeSource"), QStringLiteral("replaceSource")};
        // A record without an action reads as an empty string, which is not in the list, so it
        // causes no reload.
        const QString action = note.object.toMap().value(OVUndoManager::kActionKey).toString();
        if (m_playView && kTrackEdits.contains(action)) m_playView->reloadItemData();
    });
}

void PlayPreviewView::forgetNotifications()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void PlayPreviewView::postVariation(const QString &operation, const SourcePtr &source)
{
    // The pane never handles its own record.
    forgetNotifications();
    // The record has the shape sourcesVariationChange reads, with a list of one source. It carries
    // neither a type nor an isNotification key, so receivers see a plain edit and not an undo.
    // Until observeNotifications runs again, the pane gets none of its other notifications either.
    platform::NotificationCenter::defaultCenter().postNotification(
        VideoDataManager::kVideoSourcesVariation,
        QVariantMap{{kOperation, operation}, {kSources, QVariantList{QVariant::fromValue(source)}}});
    observeNotifications();
}

void PlayPreviewView::sourcesVariationChange(const QVariant &object)
{
    // Missing keys read as an empty string, false or an empty list, so an incomplete record adds
    // and deletes nothing but still leads to the reload at the end.
    const QVariantMap record = object.toMap();
    const QString operation = record.value(kOperation).toString();
    const bool fromUndo = record.value(kType).toString() == kOndo;
    const bool isNotification = record.value(kIsNotification).toBool();
    for (const QVariant &value : record.value(kSources).toList()) {
        const SourcePtr source = value.value<SourcePtr>();
        if (!source || !m_annotationView) continue;
        if (operation == kAdd) {
            const auto *picture = dynamic_cast<const OVImageSource *>(source.get());
            // Only pictures of image type 0 that do not come from an undo are placed by hand;
            // other added sources are left to the reload below.
            if (fromUndo || !picture || source->sourceType() != OVSource::TypePicture || picture->imageType() != 0)
                continue;
            // Placement uses the middle of the layer, not of the canvas: a layer of 800 by 600
            // gives (400, 300) even when the canvas has been panned away.
            const QPointF centre(m_annotationView->width() / 2.0, m_annotationView->height() / 2.0);
            m_annotationView->addAnnotation(source, centre, !isNotification);
            if (picture->isGif() && m_videoDataManger)
                m_videoDataManger->setCurrentTime(m_videoDataManger->currentTime() + kGifTimeStep);
        } else if (operation == kDelete) {
            m_annotationView->deleteAnnotation(source);
        }
    }
    // Runs once per record, after all its sources have been handled.
    reloadData();
}

void PlayPreviewView::orbitVariationNotification(const QVariant &object)
{
    if (!m_playView) return;
    const QVariantMap record = object.toMap();
    // A type other than these four is ignored, and a missing index reads as 0.
    const QString type = record.value(kType).toString();
    const int64_t index = record.value(kIndex).toLongLong();
    if (type == QLatin1String("add"))
        m_playView->addOrbit(index);
    else if (type == QLatin1String("delete"))
        m_playView->deleteOrbit(index);
    else if (type == QLatin1String("invisible"))
        m_playView->invisibleOrbit(index);
    else if (type == QLatin1String("visible"))
        m_playView->visibleOrbit(index);
}

// ---- Observed project -------------------------------------------------

void PlayPreviewView::currentTimeChanged()
{
    if (!m_videoDataManger || !m_playView) return;
    // Small differences are dropped for the annotation layer and the delegate too, since
    // updatePreview serves all three: with the stack at 2.00, a project time of 2.005 changes
    // nothing and 2.02 updates them.
    if (std::fabs(m_videoDataManger->currentTime() - m_playView->currentTime()) > kRefreshThreshold) updatePreview();
}

void PlayPreviewView::currentSourceChanged()
{
    m_currentSource = m_videoDataManger ? m_videoDataManger->currentSource() : nullptr;
    // An audio source is remembered as current, but the track views keep the selection marks they
    // had.
    if (m_currentSource && m_currentSource->sourceType() == OVSource::TypeAudio) return;
    // The annotation layer follows the current source itself (its item
    // selected, the others idle).
    if (m_playView) {
        for (PlayTrackView *view : m_playView->playItemsArray())
            view->setIsSeleted(m_currentSource && view->source() == m_currentSource);
    }
}

void PlayPreviewView::backgroundColorChanged()
{
    if (!m_contentView) return;
    const QColor background = m_videoDataManger ? m_videoDataManger->backgroundColor() : QColor(Qt::transparent);
    const QColor border = Model::colorWithHexString(kCanvasBorder);
    // The colour is written with its alpha first, as Qt style sheets read eight-digit colours, so
    // the transparent default stays transparent. Selecting by object name keeps the border off
    // child widgets.
    m_contentView->setStyleSheet(QStringLiteral("#previewCanvas { background-color: %1; border: 1px solid %2; }")
                                     .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

// ---- Playback ---------------------------------------------------------

void PlayPreviewView::play()
{
    startClock();
    if (m_playView) m_playView->play();
    if (m_annotationView) m_annotationView->audioPlay();
}

void PlayPreviewView::stop()
{
    if (m_playView) m_playView->stop();
    if (m_annotationView) m_annotationView->audioStop();
    endClock();
}

void PlayPreviewView::startClock()
{
    // The frame rate is read only here, so a change made during playback does not reach the clock
    // until it is started again.
    m_clock.start(double(GeneralModel::shared().currentFPS()));
}

void PlayPreviewView::endClock()
{
    m_clock.stop();
}

void PlayPreviewView::timerAction()
{
    if (!m_videoDataManger) return;
    // One audio item guides the clock: the front track view's, or the annotation layer's when that
    // view has none. PlayClock works out the new time from the project's time, the tick length and
    // that item's position.
    AudioItem *item = nullptr;
    if (m_playView && !m_playView->playItemsArray().empty())
        item = m_playView->playItemsArray().front()->currentAudioItem();
    if (!item && m_annotationView) item = m_annotationView->currentAudioItem();

    VideoDataManager &project = *m_videoDataManger;
    project.setCurrentTime(
        PlayClock::timeAfterTick(project.currentTime(), m_clock.timeInterval(), PlayClock::audioPosition(item)));
    // A tick can step past the end, so this tests for reaching or passing it: with a duration of
    // 10, going from 9.99 to 10.03 finishes. The time is rewound and playback stopped before the
    // delegate is told, so the delegate finds the preview idle at the start.
    if (project.currentTime() >= project.playDuration()) {
        project.setCurrentTime(0);
        if (m_playView) m_playView->updateCurrnetTime(0, true);
        stop();
        if (m_delegate) m_delegate->playPreviewViewDidPlayFinish(this);
    }
}

void PlayPreviewView::updatePreview()
{
    if (!m_videoDataManger) return;
    // Read once, so both layers and the delegate get the same time even if one of them changes the
    // project's.
    const double time = m_videoDataManger->currentTime();
    if (m_playView) m_playView->setCurrentTime(time);
    if (m_annotationView) m_annotationView->setCurrentTime(time);
    if (m_delegate) m_delegate->playPreviewView(this, time);
}

void PlayPreviewView::reloadData()
{
    // The current item view is cleared before the item views are removed, so it cannot be left
    // referring to one of them.
    if (m_annotationView) m_annotationView->setCurrentItemView(nullptr);
    if (m_playView) m_playView->reloadData();
    if (m_annotationView) {
        m_annotationView->removeAllSubView();
        m_annotationView->reloadData();
    }
}

void PlayPreviewView::screenshotsWithSource(const SourcePtr &source, std::function<void(QImage)> answer) const
{
    std::vector<PlayTrackView *> views;
    if (m_playView && source) views = m_playView->playItemsArray();
    if (views.empty()) {
        // With no source or no track views the null image is still delivered later from the main
        // queue, not from inside this call.
        platform::gpu::performOnMainQueueAsync([answer = std::move(answer)] { answer({}); });
        return;
    }
    // Every view answers; the first frame that is not null is the answer,
    // else the null of the last view to answer.
    struct Answers {
        size_t left = 0;
        std::function<void(QImage)> answer;
    };
    // Shared by the callbacks because they outlive this function; it is freed together with the
    // last of them.
    auto answers = std::make_shared<Answers>(Answers{size_t(views.size()), std::move(answer)});
    for (PlayTrackView *view : views) {
        view->askImage(source, [answers](QImage frame) {
            if (!answers->answer) return;
            --answers->left;
            // A null frame is passed on only when no other view is left to answer. With three
            // views replying null, frame, null, the first leaves 2 to go and waits, the second
            // delivers, and the third finds no function and returns.
            if (frame.isNull() && answers->left > 0) return;
            // The function is taken out before it is called, so a reply that arrives during the
            // call cannot deliver a second answer.
            std::exchange(answers->answer, {})(frame);
        });
    }
}

// ---- Canvas geometry --------------------------------------------------

void PlayPreviewView::setCanvasFrame(const QRectF &frame)
{
    // Changes of m_canvas go through here, which keeps both sides at 1 or more. The exact
    // rectangle is kept and stored, and only the widget gets the rounded one. The layers are not
    // told, so a caller that moves or resizes the canvas must pass it on, as adaptFrame does.
    m_canvas = usableCanvas(frame);
    if (m_contentView) m_contentView->setGeometry(m_canvas.toRect());
    OVQuibletManager &store = OVQuibletManager::defaultManager();
    store.setContentViewFrame(m_canvas);
    store.setContentViewFrameView(m_contentView);
}

double PlayPreviewView::usableScale(double scale) const
{
    // Falls back in steps: the given scale, then the project's, then 1. Zero, negative, NaN and
    // infinite values are refused at each step.
    if (std::isfinite(scale) && scale > 0) return scale;
    const double kept = m_videoDataManger ? double(m_videoDataManger->scale()) : 1.0;
    return std::isfinite(kept) && kept > 0 ? kept : 1.0;
}

float PlayPreviewView::zoomIn()
{
    GeneralModel &model = GeneralModel::shared();
    const QVariantList steps = model.zoomArray();
    const qint64 index = model.currentZoomIndex();
    // With five steps, index 3 moves to 4, while index 4 stays. At the end of the list the canvas
    // is left alone and the project's present scale is returned.
    if (index < qint64(steps.size()) - 1) {
        model.setCurrentZoomIndex(index + 1);
        changePreviewScale(steps[index + 1].toFloat());
    }
    return m_videoDataManger ? m_videoDataManger->scale() : 1.0f;
}

float PlayPreviewView::zoomOut()
{
    GeneralModel &model = GeneralModel::shared();
    const QVariantList steps = model.zoomArray();
    const qint64 index = model.currentZoomIndex();
    // The second test covers an index beyond the list: with three steps and index 5, nothing
    // changes.
    if (index > 0 && index - 1 < qint64(steps.size())) {
        model.setCurrentZoomIndex(index - 1);
        changePreviewScale(steps[index - 1].toFloat());
    }
    return m_videoDataManger ? m_videoDataManger->scale() : 1.0f;
}

void PlayPreviewView::changePreviewScale(double scale)
{
    const double usable = usableScale(scale);
    if (m_videoDataManger) m_videoDataManger->setScale(float(usable));
    // Passing false selects the scale branch, where the final ratio argument is unused.
    resetContentViewFrameWithScaleX(float(usable), float(usable), false, 1);
}

void PlayPreviewView::changePreviewAspectRatio(double ratio)
{
    // The ratio branch takes its scale from the project, so the two leading ones have no effect.
    resetContentViewFrameWithScaleX(1, 1, true, float(ratio));
}

void PlayPreviewView::resetContentViewFrameWithScaleX(float scaleX, float scaleY, bool isAspectRatio, float ratio)
{
    (void)scaleY;
    // The centre is taken before the size changes, so the canvas grows or shrinks in place and an
    // earlier pan is kept.
    const QPointF centre = m_canvas.center();
    const QSizeF video = m_videoDataManger ? m_videoDataManger->videoSize() : QSizeF();
    double width = 0;
    double height = 0;
    if (isAspectRatio) {
        const double scale = usableScale(m_videoDataManger ? double(m_videoDataManger->scale()) : 1.0);
        // The base becomes the height. For a 1920 by 1080 video at scale 0.5, a ratio of 16:9
        // takes the shorter side, 1080, and gives about 960 by 540; a ratio of 9:16 takes the
        // longer side, 1920, and gives 540 by 960.
        const double base = ratio > 1 ? std::min(video.width(), video.height())
                                      : std::max(video.width(), video.height());
        width = scale * double(ratio) * base;
        height = scale * base;
    } else {
        // The height comes from the video but the width follows the canvas's present proportions,
        // so a ratio chosen earlier survives zooming. A canvas of 960 by 540 with a video height
        // of 1080 and scale 0.25 becomes 480 by 270. The division relies on setCanvasFrame keeping
        // the height above zero.
        height = atLeastOne(double(float(double(scaleX) * video.height())));
        width = m_canvas.width() * height / m_canvas.height();
    }
    width = atLeastOne(width);
    height = atLeastOne(height);
    setCanvasFrame(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height));
    adaptFrame();
}

float PlayPreviewView::previewAutoFit()
{
    // Fits the height first. A pane of 1016 by 616 with a canvas of 400 by 400 gives height 600,
    // factor 1.5 and width 600, which fits. In a pane of 416 by 616 that width exceeds the 400
    // available, so the factor becomes 1 and the canvas stays 400 by 400.
    double fitHeight = atLeastOne(height() - kAutoFitMargin);
    double factor = double(float(fitHeight / m_canvas.height()));
    double fitWidth = atLeastOne(m_canvas.width() * factor);
    // A pane narrower than the height-fitted canvas fits its width instead,
    // so the whole frame stays in view.
    const double roomWidth = atLeastOne(width() - kAutoFitMargin);
    if (fitWidth > roomWidth && m_canvas.width() > 0) {
        factor = double(float(roomWidth / m_canvas.width()));
        fitWidth = roomWidth;
        fitHeight = atLeastOne(m_canvas.height() * factor);
    }
    // Centring has to come before changePreviewScale, which resizes around the centre it finds.
    setCanvasFrame(QRectF((width() - fitWidth) / 2, (height() - fitHeight) / 2, fitWidth, fitHeight));
    const double videoHeight = m_videoDataManger ? m_videoDataManger->videoSize().height() : 0.0;
    // Turns the fitted height into a project scale: 600 for a video height of 1200 gives 0.5, from
    // which changePreviewScale arrives at 600 again. A video height of 0 gives an unusable
    // quotient, which usableScale replaces.
    const double scale = usableScale(fitHeight / videoHeight);
    changePreviewScale(scale);
    return float(scale);
}

void PlayPreviewView::refreshUI(const QRectF &rect)
{
    // Only the size of the rectangle counts; its position is replaced by a centred one. The layers
    // are not told here.
    const double w = atLeastOne(rect.width());
    const double h = atLeastOne(rect.height());
    setCanvasFrame(QRectF((width() - w) / 2, (height() - h) / 2, w, h));
}

void PlayPreviewView::resetPreviewSize()
{
    backgroundColorChanged();
    if (!m_videoDataManger) return;
    // The canvas first takes the video's own size, because changePreviewScale keeps whatever
    // proportions it finds; otherwise the previous project's shape would carry over. A 1920 by
    // 1080 video at scale 0.5 ends up at 960 by 540, and that second call also informs the layers.
    refreshUI(QRectF(QPointF(), m_videoDataManger->videoSize()));
    changePreviewScale(m_videoDataManger->scale());
}

void PlayPreviewView::adaptFrame()
{
    if (m_playView) m_playView->reloadItemSize(m_canvas);
    if (m_annotationView) m_annotationView->reloadSize(m_canvas);
}

void PlayPreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layers always cover the whole pane, so they follow its size. A resize can arrive before
    // showPreview has built them.
    if (m_playView) m_playView->setGeometry(rect());
    if (m_annotationView) m_annotationView->setGeometry(rect());
    // The canvas is not centred again: the workspace fits it after a resize.
    if (m_contentView) setCanvasFrame(m_canvas);
}

// ---- Panning ----------------------------------------------------------

void PlayPreviewView::previewMoveMode(bool moving)
{
    m_isMovingViewer = moving;
    setCursor(moving ? Qt::ClosedHandCursor : Qt::ArrowCursor);
}

void PlayPreviewView::moveOffset(double dx, double dy)
{
    if (m_videoDataManger) m_videoDataManger->setWindowStateType(kPanningState);
    // The canvas keeps its fractions, so small steps add up: ten moves of 0.3 shift it by 3,
    // though the widget sits on whole pixels.
    setCanvasFrame(m_canvas.translated(dx, dy));
    if (m_playView) m_playView->reloadItemSize(m_canvas);
    if (m_annotationView) m_annotationView->reloadSize(m_canvas);
}

void PlayPreviewView::endPan()
{
    // Returns to the idle state after a middle-button drag or a touchpad scroll. It also runs when
    // the middle press fell outside the canvas, as the release does not check whether a drag had
    // begun.
    if (m_videoDataManger) m_videoDataManger->setWindowStateType(0);
    m_middlePan = false;
    previewMoveMode(false);
    if (m_playView) m_playView->reloadItemSize(m_canvas);
}

void PlayPreviewView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // A middle press starts a drag only on the canvas, but it is consumed either way and so
        // never clears the selection.
        if (m_canvas.contains(event->position())) {
            previewMoveMode(true);
            m_middlePan = true;
            m_previousPoint = event->scenePosition();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The context menu comes with its own event; a press does nothing.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
    // A press with another button clears the selection in both places: the layer's current item
    // and the project's current source, whose signal then unmarks the track views.
    if (m_annotationView) m_annotationView->setCurrentItemView(nullptr);
    if (m_videoDataManger) m_videoDataManger->setCurrentSource(nullptr);
}

void PlayPreviewView::mouseMoveEvent(QMouseEvent *event)
{
    // Both flags are needed: a touchpad scroll sets m_isMovingViewer as well, and mouse moves
    // during it must not drag the canvas.
    if (!m_middlePan || !m_isMovingViewer) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = event->scenePosition();
    moveOffset(point.x() - m_previousPoint.x(), point.y() - m_previousPoint.y());
    // Each move counts from the last point: going from 10 to 13 to 17 shifts the canvas by 3 and
    // then 4.
    m_previousPoint = point;
}

void PlayPreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::MiddleButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endPan();
}

void PlayPreviewView::wheelEvent(QWheelEvent *event)
{
    // Touchpad phases map onto a pan: begin sets the cursor, each update shifts the canvas by its
    // pixel delta, and end restores the idle state.
    switch (event->phase()) {
    case Qt::ScrollBegin:
        previewMoveMode(true);
        break;
    case Qt::ScrollUpdate:
        moveOffset(event->pixelDelta().x(), event->pixelDelta().y());
        break;
    case Qt::ScrollEnd:
        endPan();
        break;
    default:
        // A classic wheel (no phase) and momentum neither pan nor zoom.
        break;
    }
    event->accept();
}

// ---- Context menu -----------------------------------------------------

QMenu *PlayPreviewView::contextMenuAt(const QPoint &point)
{
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed, so callers must not hold on to the returned pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The id and point are captured by value, because the action fires after this function has
    // returned. The point stays in pane coordinates.
    const auto entry = [this, point](QMenu *into, const QString &id, const QString &title) {
        QAction *action = into->addAction(title);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id, point] { menuAction(id, point); });
    };
    QMenu *create = menu->addMenu(tr("New"));
    create->menuAction()->setData(kMenuNew);
    entry(create, kMenuText, tr("Text"));
    entry(create, kMenuBrush, tr("Brush"));
    entry(menu, kMenuAutoFit, tr("Auto Fit"));
    entry(menu, kMenuBackground, tr("Background"));
    return menu;
}

void PlayPreviewView::contextMenuEvent(QContextMenuEvent *event)
{
    // Unlike exec, popup returns at once, which is why the menu lives on the heap.
    contextMenuAt(event->pos())->popup(event->globalPos());
    event->accept();
}

void PlayPreviewView::menuAction(const QString &id, const QPoint &point)
{
    // New sources go to the store's current video, while the background entry edits the pane's own
    // project. An unknown id does nothing.
    const std::shared_ptr<VideoDataManager> current = OVQuibletManager::defaultManager().currentVideo();
    if (id == kMenuText) {
        // The new source becomes current; the layer and the workspace add it.
        if (current) current->setCurrentSource(OVTextSource::init());
    } else if (id == kMenuBrush) {
        std::shared_ptr<OVImageSource> sketch = OVImageSource::init();
        // The image type is set before the sketch becomes current, so observers already see it as
        // type 1.
        sketch->setImageType(1);
        if (current) current->setCurrentSource(sketch);
    } else if (id == kMenuAutoFit) {
        // This entry goes to the track stack with the present canvas; it does not call
        // previewAutoFit.
        if (m_playView) m_playView->reloadAutoFit(m_canvas);
    } else if (id == kMenuBackground) {
        QColorDialog *panel = colorPanel();
        // One undo step for every colour picked while the panel is open.
        if (m_videoDataManger) {
            // The backup comes before the panel is touched, so it holds the old colour.
            OVUndoManager::defaultManager().backupProjectColor(m_videoDataManger);
            panel->setCurrentColor(m_videoDataManger->backgroundColor());
        }
        panel->setOption(QColorDialog::ShowAlphaChannel, false);
        GeneralModel::shared().setColorPickerScenario(kBackgroundScenario);
        panel->move(mapToGlobal(point));
        panel->show();
        panel->raise();
    }
}

// ---- Project edits ----------------------------------------------------

void PlayPreviewView::addSource(const SourcePtr &source)
{
    if (!source || !m_videoDataManger) return;
    // The project takes the source before the record is posted, so observers find it there.
    m_videoDataManger->addSource(source);
    const QString label = effectLabel(*source);
    // The step is made here because the pane ignores its own record, and with it the GIF step in
    // sourcesVariationChange.
    if (label == QLatin1String("Effect_Success_MotionSticker_gav3"))
        m_videoDataManger->setCurrentTime(m_videoDataManger->currentTime() + kGifTimeStep);
    if (!label.isEmpty())
        GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"), label);
    postVariation(kAdd, source);
}

void PlayPreviewView::deleteSource(const SourcePtr &source)
{
    if (!source || !m_videoDataManger) return;
    // The order matters: deselecting first keeps a removed source from staying current, and the
    // undo backup is taken while the project still holds the source. Observers hear of it last.
    disSeleteSource(source);
    OVUndoManager::defaultManager().backupRemoveSource(source);
    m_videoDataManger->removeSource(source);
    postVariation(kDelete, source);
}

void PlayPreviewView::didSeleteSource(const SourcePtr &source)
{
    const std::shared_ptr<VideoDataManager> current = OVQuibletManager::defaultManager().currentVideo();
    if (!current) return;
    // Going through null makes the assignment a real change even when the source is already
    // current.
    current->setCurrentSource(nullptr);
    current->setCurrentSource(source);
}

void PlayPreviewView::disSeleteSource(const SourcePtr &source)
{
    (void)source;
    // Clears whatever is current without comparing it with the given source, so deleting one
    // source also deselects another.
    if (const std::shared_ptr<VideoDataManager> current = OVQuibletManager::defaultManager().currentVideo())
        current->setCurrentSource(nullptr);
}

// ---- Callbacks --------------------------------------------------------

void PlayPreviewView::annotationViewAddAnnotation(annotations::AnnotationView *view, const SourcePtr &source)
{
    (void)view;
    // Both layers' callbacks end in the same four methods, so an edit takes the same path wherever
    // it was made.
    addSource(source);
}

void PlayPreviewView::annotationViewDeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source)
{
    (void)view;
    deleteSource(source);
}

void PlayPreviewView::annotationViewDidSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source)
{
    (void)view;
    didSeleteSource(source);
}

void PlayPreviewView::annotationViewDisSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source)
{
    (void)view;
    disSeleteSource(source);
}

void PlayPreviewView::scalePreviewWhenMouseScrollWithOffset(double offset)
{
    // Only the sign counts: offsets of 1 and 30 both zoom in one step. The delegate gets the scale
    // even when the zoom was already at its limit.
    const float scale = offset > 0 ? zoomIn() : zoomOut();
    if (m_delegate) m_delegate->currentScale(scale);
}

void PlayPreviewView::playViewAddAnnotation(PlayView *view, const SourcePtr &source)
{
    (void)view;
    addSource(source);
}

void PlayPreviewView::playViewDeleteAnnotation(PlayView *view, const SourcePtr &source)
{
    (void)view;
    deleteSource(source);
}

void PlayPreviewView::playViewDidSeleteAnnotation(PlayView *view, const SourcePtr &source)
{
    (void)view;
    didSeleteSource(source);
}

void PlayPreviewView::playViewDisSeleteAnnotation(PlayView *view, const SourcePtr &source)
{
    (void)view;
    disSeleteSource(source);
}

void PlayPreviewView::playViewDidPlayFinish(PlayView *view)
{
    (void)view;
    // Only passes the news on; the rewind and stop belong to timerAction, which reports through
    // the same delegate call.
    if (m_delegate) m_delegate->playPreviewViewDidPlayFinish(this);
}
