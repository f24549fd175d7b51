/*
 * Filters export pictures and video frames offscreen and hands back what the last stage drew.
 * filterFrame finds the chain of a view and clip, making its context, movie input and manager on
 * first use, and sets the manager up again when the look or adjustments differ from those last
 * built; Chain::filter then pushes the frame in and captures it. filterPicture keeps nothing
 * between calls. On both paths the manager must go before its context is released.
 */
#include "app/render/gpu/GPUSourceFrameFilter.h"

#include "app/model/sources/OVSource.h"
#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/LookResources.h"
#include "app/render/gpu/VAPixovaMovie.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaOpenGLContext.h"

using platform::gpu::PixovaContext;
using platform::gpu::PixovaOpenGLContext;

namespace {

// The filter manager keeps the clip it applies (it only reads it). The
// decoder's clips are owned by shared pointers; any other is lent.
std::shared_ptr<OVSource> shared(const OVSource &source)
{
    auto owned = std::const_pointer_cast<OVSource>(source.weak_from_this().lock());
    // The aliasing constructor with an empty owner gives a non-null pointer that deletes nothing,
    // so a lent clip must outlive the manager's use of it.
    return owned ? owned : std::shared_ptr<OVSource>(std::shared_ptr<OVSource>(), const_cast<OVSource *>(&source));
}

std::shared_ptr<PixovaOpenGLContext> makeContext()
{
    auto context = PixovaOpenGLContext::create();
    if (!context) qCWarning(lcLooks) << "no OpenGL context for filtering export frames";
    return context;
}

} // namespace

struct GPUSourceFrameFilter::Chain {
    ~Chain()
    {
        manager.reset(); // disconnects the chain before its context goes
        // The movie was made with this context too, so it also goes before the release.
        movie.reset();
        PixovaContext::sharedImageProcessingContext().releaseContext(context);
    }

    std::shared_ptr<PixovaOpenGLContext> context;
    std::shared_ptr<VAPixovaMovie> movie; // fed frame by frame
    std::unique_ptr<GPUFilterManager> manager; // keeps the clip, so no other clip takes its address
    // Needed because a clip with look 0 matches the default filterType before any setup has run.
    bool built = false;
    qint32 filterType = 0;
    ClipAdjustments adjustments;
    double frameTime = 0; // frames are told apart by a running number

    // Runs the frame through the chain and captures what its last stage draws.
    QImage filter(const QImage &frame)
    {
        if (manager->stages().empty()) return {};
        const auto &last = manager->stages().back().output;
        // Asked for before the frame is pushed in, since the request applies to the next frame
        // drawn.
        last->useNextFrameForImageCapture();
        movie->processFrameInTargetContext(frame, frameTime++);
        return last->newCGImageFromCurrentlyProcessedOutput();
    }
};

GPUSourceFrameFilter::GPUSourceFrameFilter() = default;

// Defined here, where Chain is complete: the map's unique_ptr needs the full type to delete it.
GPUSourceFrameFilter::~GPUSourceFrameFilter() = default;

QImage GPUSourceFrameFilter::filterPicture(const QImage &picture, qint32 filterType, const OVSource &source)
{
    if (picture.isNull()) return {};
    const auto context = makeContext();
    if (!context) return {};
    QImage filtered;
    {
        // The inner block destroys the manager while its context is still held.
        GPUFilterManager manager;
        filtered = manager.setupWithImage(picture, filterType, shared(source), context);
    }
    PixovaContext::sharedImageProcessingContext().releaseContext(context);
    return filtered;
}

QImage GPUSourceFrameFilter::filterFrame(const QImage &frame, qint32 filterType, const OVSource &source,
                                         QObject *outputView)
{
    if (frame.isNull()) return {};
    const Key key(outputView, &source);
    std::unique_ptr<Chain> &chain = m_chains[key];
    if (!chain) {
        auto context = makeContext();
        if (!context) {
            // The lookup above inserted an empty entry; removing it keeps chainCount right and
            // lets the next frame try again.
            m_chains.erase(key);
            return {};
        }
        chain = std::make_unique<Chain>();
        chain->context = std::move(context);
        chain->movie = std::make_shared<VAPixovaMovie>(QString(), MovieClipTiming{}, chain->context);
        chain->manager = std::make_unique<GPUFilterManager>();
    }
    // Read anew for each frame, so a crop changed between two frames rebuilds the stages before
    // the second is filtered, in the same context.
    const ClipAdjustments adjustments = ClipAdjustments::fromSource(&source);
    if (!chain->built || chain->filterType != filterType || !(chain->adjustments == adjustments)) {
        chain->manager->setupWithMovie(chain->movie, filterType, shared(source), chain->context);
        chain->filterType = filterType;
        chain->adjustments = adjustments;
        chain->built = true;
        ++m_chainsBuilt;
    }
    return chain->filter(frame);
}

void GPUSourceFrameFilter::releaseClip(const OVSource &source)
{
    for (auto it = m_chains.begin(); it != m_chains.end();) {
        // One clip may have chains for several views; erase answers the next position because the
        // erased one is no longer valid.
        if (it->first.second == &source) it = m_chains.erase(it);
        else ++it;
    }
}
