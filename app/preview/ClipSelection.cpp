/*
 * Puts an editable overlay over the output view while the current clip is selected or panned, and
 * keeps it in step with the playhead, parameter edits and undo. The output view's alpha goes to 0
 * when the overlay is shown, because the overlay then carries the clip's picture. That picture is
 * a still frame that arrives asynchronously; m_stillAsked numbers the asks so that late answers
 * can be dropped. Two flags say why the overlay is up: m_isSeleted outlasts the clip's time
 * window, while m_isPanStill ends with the pan or as soon as the playhead leaves the clip.
 */
#include "app/preview/ClipSelection.h"

#include "app/annotations/box/BoxPlacement.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/KeyValuesModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "app/preview/ClipAutoFit.h"
#include "app/preview/ClipSelectionHost.h"
#include "app/preview/ClipStillFrame.h"
#include "app/preview/FilterCellItem.h"
#include "app/render/ItemBox.h"
#include "app/preview/PlayItemView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace {

const QString kName = QStringLiteral("name");
const QString kState = QStringLiteral("state");
const QString kOpacity = QStringLiteral("Opacity");
const QString kIsSupportFilter = QStringLiteral("isSupportFilter");
constexpr qint32 kVideoType = 1;
constexpr qint32 kPictureType = 2;

bool isColourAdjustment(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("hue"), QStringLiteral("saturation"), QStringLiteral("lightness"),
                                     QStringLiteral("brightness"), QStringLiteral("contrast")};
    return names.contains(name);
}

} // namespace

ClipSelection::ClipSelection(ClipSelectionHost &host, std::shared_ptr<VideoDataManager> project,
                             QGraphicsScene &scene, qint64 orbitIndex)
    : m_host(host)
    , m_project(std::move(project))
    , m_scene(scene)
    , m_orbitIndex(orbitIndex)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, OVSourceParameter::kModifyNotification, [this](const platform::Notification &note) {
        // parameterChanged uses m_overlay without a null check, so this test has to come first.
        if (isOverlayShown())
            parameterChanged(note.object.toMap());
    });
    // Not tied to the overlay: undone keyframes change the rows and the video even when nothing is
    // selected.
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &note) {
        const QString action = note.object.toMap().value(OVUndoManager::kActionKey).toString();
        if (action != SourceUndoManager::kKeyFramesAction)
            return;
        m_host.reloadData();
        m_host.updateVideoWithTime(m_host.currentTime(), false, false);
    });
    center.addObserver(this, FilterCellItem::kSelectedItemNotification, [this](const platform::Notification &) {
        if (isOverlayShown())
            lookChanged();
    });
}

ClipSelection::~ClipSelection()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    delete m_overlay.data();
}

void ClipSelection::setLayer(const QRectF &canvasUp, double layerHeight)
{
    m_canvas = canvasUp;
    m_layerHeight = layerHeight;
    if (m_overlay) {
        m_overlay->setLayer(canvasUp, layerHeight);
        m_overlay->refreshFrame();
    }
}

bool ClipSelection::isOverlayShown() const
{
    return m_overlay && m_overlay->isVisible();
}

bool ClipSelection::isInsideWindow(const OVSource &clip) const
{
    const double time = m_host.currentTime();
    // Both ends count: a clip starting at 2 s and lasting 3 s is inside from 2 to 5 s inclusive.
    return time >= clip.transtionStartTime() && time <= clip.transtionStartTime() + clip.duration();
}

void ClipSelection::setIsSeleted(bool selected)
{
    m_isSeleted = selected;
    m_isPanStill = false;
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (selected) {
        // Remembered even when the playhead is outside the clip, so that currentTimeChanged can
        // bring up the overlay once the playhead enters it.
        m_selectedClip = clip;
        if (!clip || !isInsideWindow(*clip))
            return;
        m_isMove = true;
        m_host.setOutputAlpha(0);
        showOverlay();
        didSeletedView();
        m_host.overlayStateChanged();
        return;
    }
    m_selectedClip.reset();
    m_isMove = false;
    hideOverlay();
    // Gives the picture back to the output view at the clip's own opacity, or keeps it invisible
    // outside the clip's window.
    if (clip)
        m_host.setOutputAlpha(isInsideWindow(*clip) ? double(clip->opacity()) : 0.0);
    m_host.overlayStateChanged();
}

// Keeps the overlay when it already belongs to the clip, along with its picture and gesture;
// otherwise replaces it with a new one, which the caller still has to show.
void ClipSelection::placeOverlay(const std::shared_ptr<OVSource> &clip)
{
    if (m_overlay && m_overlay->source() == clip)
        return;
    // The old overlay may be on the stack (its callback led here).
    if (m_overlay) {
        m_overlay->hide();
        // removeItem passes ownership back to the caller, so the deleteLater below is what frees
        // the item.
        m_scene.removeItem(m_overlay);
        m_overlay->deleteLater();
    }
    m_overlay = new PlayItemView(clip, m_project);
    m_overlay->setLayer(m_canvas, m_layerHeight);
    m_overlay->setOrbitIndex(m_orbitIndex);
    m_overlay->setPlayItemDelegate(this);
    m_scene.addItem(m_overlay);
}

void ClipSelection::showOverlay()
{
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (!clip)
        return;
    placeOverlay(clip);
    m_overlay->setContentImage(QImage());
    m_overlay->setGestureType(PlayItemView::Selected);
    m_overlay->refreshFrame();
    m_overlay->show();
}

void ClipSelection::hideOverlay()
{
    // A still frame on its way is not shown any more.
    ++m_stillAsked;
    m_stillPending = false;
    if (!m_overlay)
        return;
    m_overlay->hide();
    m_overlay->setGestureType(PlayItemView::Idle);
    m_overlay->setContentImage(QImage());
}

// Starts one numbered ask for the clip's still. If this is ask 7 and the overlay is hidden before
// the answer, the counter moves to 8 and answer 7 is ignored.
void ClipSelection::askStillFrame(const std::shared_ptr<OVSource> &clip)
{
    const quint64 asked = ++m_stillAsked;
    m_stillPending = true;
    // The callbacks can run after this object or the clip is gone. They hold both weakly and lock
    // them before use.
    const std::weak_ptr<bool> lifetime = m_lifetime;
    const std::weak_ptr<OVSource> of = clip;
    ClipStillFrame::Answer show = [this, lifetime, asked, of](QImage still) {
        const std::shared_ptr<OVSource> answered = of.lock();
        if (lifetime.lock() && answered)
            showStillFrame(asked, answered, still);
    };
    if (clip->sourceType() == kPictureType) {
        auto *picture = dynamic_cast<OVImageSource *>(clip.get());
        ClipStillFrame::pictureFrameAsync(picture ? picture->image() : QImage(), clip, std::move(show));
    } else if (clip->sourceType() == kVideoType) {
        // Read now, so the orientation belongs to the moment of the ask, not to when the frame
        // arrives.
        const qint32 orientation = m_host.clipOrientation(clip);
        m_host.askClipFrame(clip, [lifetime, of, orientation, show = std::move(show)](QImage frame) {
            const std::shared_ptr<OVSource> answered = of.lock();
            if (lifetime.lock() && answered)
                ClipStillFrame::videoFrameAsync(frame, answered, orientation, show);
        });
    } else {
        // Other source types have no still; the null image is answered at once by the same route,
        // which also clears m_stillPending.
        showStillFrame(asked, clip, QImage());
    }
}

void ClipSelection::showStillFrame(quint64 asked, const std::shared_ptr<OVSource> &clip, const QImage &still)
{
    // A stale answer must leave m_stillPending alone: a newer ask may still be waiting on it.
    if (asked != m_stillAsked)
        return;
    m_stillPending = false;
    // The ask is finished even if its picture has no place to go, as when the overlay now belongs
    // to another clip.
    if (!m_overlay || m_overlay->source() != clip)
        return;
    m_overlay->setContentImage(still);
    m_overlay->refreshFrame();
}

void ClipSelection::didSeletedView()
{
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (!clip || !m_overlay || m_overlay->source() != clip || !isInsideWindow(*clip))
        return;
    m_host.refreshItemImageView();
    // Without a file there is no picture to ask for, yet the export size and frame below are still
    // brought up to date.
    if (QFileInfo(clip->filePath()).isFile()) {
        askStillFrame(clip);
        // Key values are looked up relative to the clip's key frame start: with the playhead at 12
        // s and a start of 10 s, the value at 2 s is used.
        m_overlay->setImageAlpha(KeyValuesModel::fetchKeyValue(clip.get(), KeyValuesModel::Opacity,
                                                               m_host.currentTime() - clip->keyFrameStartTime()));
    }
    m_overlay->setExportSize(clip->exportSize());
    m_overlay->refreshFrame();
    m_host.pixovaViewClearColor();
}

void ClipSelection::currentTimeChanged()
{
    if (!m_isSeleted && !m_isPanStill)
        return;
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    // A pan needs its overlay to be on this clip; a selection needs the current clip to be the one
    // selected, since the track may have moved on to another.
    const bool inShown = clip && isInsideWindow(*clip)
                         && (m_isPanStill ? m_overlay && m_overlay->source() == clip : clip == m_selectedClip.lock());
    if (!inShown) {
        // The track shows the clip under the playhead; a selected clip stays
        // selected.
        if (isOverlayShown())
            hideOverlay();
        m_isMove = false;
        // m_isSeleted is left set, so a selected clip gets its overlay back on re-entry; a pan
        // still does not return.
        m_isPanStill = false;
        m_host.overlayStateChanged();
        return;
    }
    if (!isOverlayShown()) {
        m_isMove = true;
        m_host.setOutputAlpha(0);
        showOverlay();
        didSeletedView();
        m_host.overlayStateChanged();
    } else if (!m_host.isPlaying()) {
        // A paused playhead gets a new still at each time change. During playback the overlay
        // keeps the one it has, which avoids an ask for every tick.
        didSeletedView();
    }
}

// Chooses the work by parameter name. Opacity only changes the overlay's alpha, while a name not
// listed here refreshes the item image, clears the output sources and updates the video.
void ClipSelection::parameterChanged(const QVariantMap &change)
{
    const QString name = change.value(kName).toString();
    const double time = m_host.currentTime();
    if (name == kOpacity) {
        const std::shared_ptr<OVSource> clip = m_host.currentClip();
        if (clip)
            m_overlay->setImageAlpha(
                KeyValuesModel::fetchKeyValue(clip.get(), KeyValuesModel::Opacity, time - clip->keyFrameStartTime()));
    } else if (isColourAdjustment(name)) {
        // A nonzero state asks for a new still; zero updates the video instead.
        if (change.value(kState).toFloat() != 0)
            didSeletedView();
        else
            m_host.updateVideoWithTime(time, false, true);
    } else if (name == kIsSupportFilter) {
        didSeletedView();
        m_host.updateVideoWithTime(time, true, true);
    } else {
        m_host.refreshItemImageView();
        m_host.clearOutputSources();
        m_host.updateVideoWithTime(time, true, false);
        m_overlay->update();
    }
}

void ClipSelection::lookChanged()
{
    didSeletedView();
    m_host.pixovaViewClearColor();
    m_host.changeFrameAspect();
    m_host.updateVideoWithTime(m_host.currentTime(), true, true);
    m_host.changeFrameAspect();
}

// Works from the clip's placement at the current time, not from the overlay, so a clip that is not
// yet selected can be hit.
bool ClipSelection::hits(const QPointF &scenePos) const
{
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (!clip || !m_project || !isInsideWindow(*clip))
        return false;
    const ItemBox box = ItemBox::placeAt(*clip, m_host.currentTime(), m_canvas, m_project->scale());
    // The box is relative to the canvas, so it is moved to the canvas origin before being
    // converted to scene coordinates.
    return annotations::toQt(box.content.translated(m_canvas.topLeft()), m_layerHeight).contains(scenePos);
}

// Lets a single press both select the clip and begin a gesture on it: the overlay is shown first,
// then the press is sent again through the scene so that the new item receives it.
bool ClipSelection::pressAt(const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    if (!hits(scenePos))
        return false;
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (m_project->currentSource() != clip)
        m_project->setCurrentSource(clip);
    if (!m_isSeleted || !isOverlayShown())
        setIsSeleted(true);
    // The press counts as handled even with no overlay to pass it to.
    if (!isOverlayShown())
        return true;
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(scenePos);
    press.setButtonDownScenePos(Qt::LeftButton, scenePos);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setModifiers(modifiers);
    // sendEvent delivers before returning, so the event can live on the stack.
    QCoreApplication::sendEvent(&m_scene, &press);
    return true;
}

void ClipSelection::autoFitFrame(const QSizeF &canvasFrameSize)
{
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    // Deselecting hides the overlay and returns the picture to the output view. When nothing fits,
    // the selection stays, but the video is still updated.
    if (clip && m_project && ClipAutoFit::apply(*clip, canvasFrameSize, m_project->scale()))
        setIsSeleted(false);
    m_host.updateVideoWithTime(m_host.currentTime(), true, false);
}

void ClipSelection::movePixovaView()
{
    const std::shared_ptr<OVSource> clip = m_host.currentClip();
    if (!clip || !isInsideWindow(*clip))
        return;
    // Both values must be read before placeOverlay, which may swap in a new overlay.
    const bool wasShown = isOverlayShown() && m_overlay->source() == clip;
    const qint32 gesture = wasShown ? m_overlay->gestureType() : qint32(PlayItemView::Idle);
    placeOverlay(clip);
    // Marks an overlay that is up only for the pan. One already shown by a selection is not
    // marked, so endMove leaves it in place.
    if (!wasShown)
        m_isPanStill = true;
    // Only an overlay without a picture asks for one, so later pan steps reuse the still once it
    // has arrived.
    if (m_overlay->contentImage().isNull())
        didSeletedView();
    m_overlay->setGestureType(gesture);
    m_overlay->show();
    m_isMove = true;
    m_host.setOutputAlpha(0);
    m_host.refreshItemImageView();
    m_host.overlayStateChanged();
}

void ClipSelection::endMove()
{
    if (!m_isPanStill)
        return;
    m_isPanStill = false;
    m_isMove = false;
    hideOverlay();
    m_host.overlayStateChanged();
}

void ClipSelection::playItemViewMouseDragged(PlayItemView &, QGraphicsSceneMouseEvent *)
{
    m_host.pixovaViewClearColor();
}

// The video is updated here, at the end of the drag; the drag steps themselves only clear the
// view's colour.
void ClipSelection::playItemViewMouseUp(PlayItemView &, QGraphicsSceneMouseEvent *)
{
    m_host.clearOutputSources();
    m_host.refreshItemImageView();
    m_host.updateVideoWithTime(m_host.currentTime(), true, false);
}

void ClipSelection::annotationItemBaseViewDeleteAnnotation(PlayItemView &, const std::shared_ptr<OVSource> &clip)
{
    // The clip is deleted before the reload, so that the reload comes after the change.
    m_host.deleteClip(clip);
    m_host.reloadData();
}
