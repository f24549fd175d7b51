#include "app/preview/PixovaViewSet.h"

#include "app/preview/ClipFramePlayer.h"

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/PixovaFrameShift.h"
#include "app/render/gpu/VAPixovaMovie.h"
#include "app/render/gpu/VAPixovaView.h"
#include "app/render/gpu/VAPixovaViewWidget.h"
#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/media/MediaOrientation.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The frame size an output view draws at before its widget is laid out.
constexpr QSize kInitialFrameSize(16, 16);
// Preserve the frame's aspect ratio inside the view.
constexpr int kFillPreserveAspect = 1;
// The image type of a picture placed on a track.
constexpr qint32 kTrackPicture = 2;
// The blur look, whose radius counts the frame's own pixels.
constexpr int kBlurLook = 9;
// A zoomed view past this many pixels a side asks for frames at full size.
constexpr double kMaxDrawnSide = 1 << 20;

int filterTypeOf(const OVSource &clip)
{
    const OVSourceParameter *parameter = clip.parameter();
    return parameter && parameter->isSupportFilter() ? parameter->filterType() : 0;
}

} // namespace

PixovaViewSet::PixovaViewSet(QWidget *content) : m_view(VAPixovaView::create(kInitialFrameSize))
{
    if (!m_view) return;
    m_view->setFillMode(kFillPreserveAspect);
    m_widget = new VAPixovaViewWidget(m_view, content);
    m_widget->setGeometry(content->rect());
    m_widget->setOpacity(0);
    m_widget->show();
    m_manager = std::make_unique<GPUFilterManager>(m_view);
}

PixovaViewSet::~PixovaViewSet()
{
    // The player feeds the chain: it stops before the chain goes.
    m_player.reset();
}

std::shared_ptr<OVSource> PixovaViewSet::source() const { return m_view ? m_view->source() : nullptr; }

void PixovaViewSet::load(const std::shared_ptr<OVSource> &clip)
{
    if (!m_view || !clip) return;
    release();
    // The clip's box before its first frame draws.
    m_view->setSourceSize(clip->baseFrame().size());
    const int filterType = filterTypeOf(*clip);
    if (clip->sourceType() == OVSource::TypeVideo) {
        m_view->setIsProcessImage(false);
        // Frames arrive upright from the player: nothing is left to turn.
        m_view->setInterfaceOrientation(platform::media::MediaOrientation::Up);
        auto movie = std::make_shared<VAPixovaMovie>(QString(), MovieClipTiming{}, m_view->openGLContext());
        // Connected on the processing queue before the player's first frame.
        m_manager->setupWithMovieAsync(movie, filterType, clip);
        m_player = std::make_unique<ClipFramePlayer>(clip->filePath(), movie);
        m_lookNeedsFullFrames = filterType == kBlurLook;
    } else if (auto *picture = qobject_cast<OVImageSource *>(clip.get()); picture && picture->imageType() == kTrackPicture) {
        m_view->setIsProcessImage(true);
        // Filtered and drawn on the processing queue; passes asked for later run after it.
        m_manager->setupWithImageAsync(picture->image(), filterType, clip);
    }
    m_view->setSource(clip);
}

void PixovaViewSet::release()
{
    if (!m_view) return;
    m_player.reset();
    m_seekTime.reset();
    m_drawnSize.reset();
    m_manager->cleanFilter();
    m_manager->cleanImage();
    m_view->setSource(nullptr);
    // The frame drawn last goes too, so a clip that draws nothing shows
    // nothing; again after a frame of the old player still on its way (the
    // player does not wait for it), and before anything asked for next.
    m_view->imageFromCurrentFramebufferWithOrientation();
    platform::gpu::performOnProcessingQueueAsync(
        [view = m_view] { view->imageFromCurrentFramebufferWithOrientation(); });
    setAlpha(0);
}

quint64 PixovaViewSet::seek(double mediaTime, QSizeF viewPixels)
{
    if (!m_player) return 0;
    m_seekTime = mediaTime;
    m_seekPixels = viewPixels;
    // The view lays the frame into its pixels and zooms it by scalAspect.
    const QPointF zoom = m_view->scalAspect();
    const double factor = std::max(zoom.x(), zoom.y());
    QSize drawn;
    if (!m_lookNeedsFullFrames && std::isfinite(factor) && factor > 0) {
        const QSizeF pixels = viewPixels * factor;
        if (pixels.width() >= 1 && pixels.height() >= 1 && pixels.width() < kMaxDrawnSide && pixels.height() < kMaxDrawnSide)
            drawn = QSize(int(std::ceil(pixels.width())), int(std::ceil(pixels.height())));
    }
    if (m_drawnSize != drawn) {
        // A zoom: frames of the old size will not be asked for again, so
        // the pool lets go of this view's free framebuffers now.
        if (m_drawnSize)
            platform::gpu::PixovaContext::sharedFramebufferCache().purgeFramebuffersOfContext(
                m_view->openGLContext()->identifier());
        m_drawnSize = drawn;
    }
    return m_player->seekToTime(mediaTime, drawn);
}

void PixovaViewSet::resizeFrame(QSizeF viewPixels)
{
    if (m_player && m_seekTime && viewPixels != m_seekPixels) seek(*m_seekTime, viewPixels);
}

void PixovaViewSet::setAlpha(double alpha)
{
    if (m_widget) m_widget->setOpacity(alpha);
}

double PixovaViewSet::alpha() const { return m_widget ? m_widget->opacity() : 0; }

void PixovaViewSet::raise()
{
    if (m_widget) m_widget->raise();
}

quint64 PixovaViewSet::processImage(std::function<void()> finished)
{
    if (!m_manager || !m_view->isProcessImage() || !m_manager->firstPicture()) return 0;
    // A pass still on its way reads the settings when it draws.
    const bool onItsWay = answeredPass() < m_askedPasses;
    if (!onItsWay) {
        const std::optional<VAPixovaView::DrawSettings> drawn = m_view->drawnSettings();
        const VAPixovaView::DrawSettings wanted = m_view->drawSettings();
        if (drawn == wanted) return 0;
        // A move alone: the widget paints the drawn picture moved.
        if (drawn && PixovaFrameShift::between(*drawn, wanted)) {
            m_widget->update();
            return 0;
        }
    }
    const quint64 serial = ++m_askedPasses;
    // A picture's chain gives the same output every time, and the view
    // holds that output once it has drawn since the load (a release clears
    // the view's drawing; passes run in order, so the load's own pass has
    // run by then): only the view draws again. Otherwise the whole chain
    // runs, inline on the queue.
    platform::gpu::performOnProcessingQueueAsync([view = m_view, picture = m_manager->firstPicture(),
                                                  answered = m_answeredPass, serial, finished = std::move(finished)] {
        if (view->drawnSettings()) view->redraw();
        else picture->processImageWithCompletionHandler({});
        answered->store(serial);
        if (finished) finished();
    });
    return serial;
}
