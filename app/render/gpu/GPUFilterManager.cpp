/*
 * Runs a movie's frames or a still through a chain of GPU filter stages built from a look and the
 * clip's adjustments, ending in a view or in a captured picture. The setup methods build the new
 * chain on the calling thread and record it in the members, then wire it up on the processing
 * queue. Asynchronous work there carries its own copy of the chain, so the members may change, or
 * the manager go away, before it runs. An old chain is moved out of the members before a new one
 * is built, and the first still captured by setupWithImage is kept and shown by later still
 * setups.
 */
#include "app/render/gpu/GPUFilterManager.h"

#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "app/render/gpu/PixovaLookupLook.h"
#include "app/render/gpu/VAPixovaMovie.h"
#include "app/render/gpu/VAPixovaView.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaFilter.h"
#include "platform/gpu/PixovaFramebufferCache.h"
#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/PixovaShaderFiles.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/gpu/filters/PixovaAlphaBlendFilter.h"

#include <typeinfo>

using namespace platform::gpu;

namespace {

// A stage counts only if one filter object is both its input and its output. The shader sources
// are compared as well as the class, because a plain filter object can carry other shaders and
// then does change the frame.
bool isPassThrough(const PixovaPipelineStage &stage)
{
    const auto filter = std::dynamic_pointer_cast<PixovaFilter>(stage.output);
    if (!filter)
        return false;
    // Exactly the plain filter, not a filter made on it.
    const PixovaFilter &plain = *filter;
    return typeid(plain) == typeid(PixovaFilter) &&
           std::dynamic_pointer_cast<PixovaFilter>(stage.input) == filter &&
           filter->vertexShaderString(0) == PixovaShaderFiles::vertexShader() &&
           filter->fragmentShaderString(0) == PixovaShaderFiles::passthroughFragmentShader();
}

// The lookup look that the frame meets last, when only pass-through
// stages follow it.
std::shared_ptr<PixovaLookupLook> lookupLookEndingChain(const LookStages &stages)
{
    // The search ends at the first stage from the back that does real work. If that is not a
    // lookup look the cast gives null, so a lookup with, say, a brightness stage after it stays in
    // its place and the order of effects holds.
    for (auto stage = stages.rbegin(); stage != stages.rend(); ++stage) {
        if (isPassThrough(*stage)) continue;
        return std::dynamic_pointer_cast<PixovaLookupLook>(stage->output);
    }
    return nullptr;
}

} // namespace

GPUFilterManager::GPUFilterManager(std::shared_ptr<PixovaInput> outputView) : m_outputView(std::move(outputView)) {}

// The work queued by cleanFilter captures the chain and the movie but not the manager, so it can
// run after the manager is gone.
GPUFilterManager::~GPUFilterManager() { cleanFilter(); }

LookStages GPUFilterManager::filterListWithFilterType(int filterType) { return LookFilterLists::lookFilters(filterType); }

LookStages GPUFilterManager::filterListWithSource(const OVSource *source)
{
    return LookFilterLists::clipFilters(ClipAdjustments::fromSource(source));
}

// A null result means a chain with a view and no given context; buildStages then leaves the
// contexts of its filters untouched.
std::shared_ptr<PixovaOpenGLContext>
GPUFilterManager::chainContext(const std::shared_ptr<PixovaOpenGLContext> &given) const
{
    if (given) return given;
    // Chains without a view share the kept offscreen context: its programs
    // are compiled once, not again for every still.
    return m_outputView ? nullptr : PixovaContext::sharedImageProcessingContext().viewlessContext();
}

// Orders the stages as look, plain filter (with a view only), adjustments, or for the shadow look
// as head, adjustments, tail, mask blend. It reads m_source, so that must be set first, and it
// leaves the mask picture in m_overlayPicture, which the caller has to copy into its chain.
LookStages GPUFilterManager::buildStages(int filterType, QSize overlaySize,
                                         const std::shared_ptr<PixovaOpenGLContext> &context)
{
    // A chain without a view ends in captures, not on screen: filters that
    // would hand the frame back unchanged stay out of it, the pass-through
    // too unless nothing else is left.
    const bool lean = !m_outputView;
    const LookStages adjusting = LookFilterLists::adjustmentFilters(ClipAdjustments::fromSource(m_source.get()), lean);
    const LookStages tail = filterType == LookCatalog::kShadowType ? LookFilterLists::shadowLookTail() : LookStages{};
    const bool shadow = !tail.empty();
    LookStages stages = shadow ? LookFilterLists::shadowLookHead() : filterListWithFilterType(filterType);
    // The shadow look follows its head with the adjustments directly.
    if (!shadow && !lean) stages.emplace_back(std::make_shared<PixovaFilter>());
    stages.insert(stages.end(), adjusting.begin(), adjusting.end());
    stages.insert(stages.end(), tail.begin(), tail.end());
    // Callers take stages.back() without a check, so the list must never be empty.
    if (stages.empty()) stages.emplace_back(std::make_shared<PixovaFilter>());
    m_overlayPicture.reset();
    // Movies pass an empty size and so get no mask; only stills are blended with it, scaled to the
    // still's own size.
    if (shadow && !overlaySize.isEmpty()) {
        const QImage mask = LookResources::picture(QStringLiteral("shadowMask.png"));
        if (!mask.isNull()) {
            auto blend = std::make_shared<PixovaAlphaBlendFilter>();
            blend->setMix(1.0f);
            m_overlayPicture = std::make_shared<PixovaPicture>(
                mask.scaled(overlaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), context);
            // The mask feeds texture index 1 of the blend. The blend is also the last stage, so
            // connectChain brings it the filtered frame as well.
            m_overlayPicture->addTarget(blend, 1);
            stages.emplace_back(blend);
        }
    }
    if (context)
        for (const auto &stage : stages) stage.output->setOpenGLContext(context);
    return stages;
}

// Empties the members into a value, so the old chain stays alive for its disconnection on the
// queue while a new one takes its place. With nothing held, the input is null and the stages are
// empty.
GPUFilterManager::Chain GPUFilterManager::takeChain()
{
    Chain chain;
    chain.input = m_firstMovie ? std::static_pointer_cast<PixovaOutput>(m_firstMovie)
                               : std::static_pointer_cast<PixovaOutput>(m_firstPicture);
    chain.stages = std::move(m_stages);
    chain.overlay = std::move(m_overlayPicture);
    m_firstMovie.reset();
    m_firstPicture.reset();
    m_stages.clear();
    return chain;
}

// The type of the input decides which member is set, so a movie and a picture are never held
// together.
void GPUFilterManager::holdChain(const Chain &chain)
{
    m_firstMovie = std::dynamic_pointer_cast<VAPixovaMovie>(chain.input);
    m_firstPicture = m_firstMovie ? nullptr : std::dynamic_pointer_cast<PixovaPicture>(chain.input);
    m_stages = chain.stages;
    m_overlayPicture = chain.overlay;
}

void GPUFilterManager::disconnectChain(const Chain &chain)
{
    if (chain.input) chain.input->removeAllTargets();
    // Every stage: one wired around a pass-through may feed the view.
    for (const auto &stage : chain.stages) stage.output->removeAllTargets();
}

// Needs a chain with an input. With skipPassThrough and a VAPixovaView, a movie followed by a
// lookup look and a plain filter feeds the view directly: the plain filter is skipped and the look
// is handed to the view. If a brightness stage follows, the look stays a stage of its own and only
// the plain filter drops out.
void GPUFilterManager::connectChain(const Chain &chain, const std::shared_ptr<PixovaInput> &outputView,
                                    bool skipPassThrough)
{
    // A view that takes the movie's frames as they are also applies a
    // lookup look that ends the chain, in its own draw.
    const auto view = std::dynamic_pointer_cast<VAPixovaView>(outputView);
    const std::shared_ptr<PixovaLookupLook> viewLook =
        view && skipPassThrough ? lookupLookEndingChain(chain.stages) : nullptr;
    std::shared_ptr<PixovaOutput> from = chain.input;
    for (const auto &stage : chain.stages) {
        if (skipPassThrough && isPassThrough(stage)) continue;
        if (viewLook && stage.output == viewLook) continue;
        from->addTarget(stage.input);
        from = stage.output;
    }
    // Set on every connection, so a chain without such a look replaces the table of the chain
    // before it with a null picture.
    if (view) view->setLookupTable(viewLook ? viewLook->lookupPicture() : QImage(), viewLook ? viewLook->intensity() : 1.0f);
    if (outputView) from->addTarget(outputView);
    // The shadow look's overlay reaches its blend once the blend knows its context.
    if (chain.overlay) chain.overlay->processImage();
}

void GPUFilterManager::setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                      std::shared_ptr<OVSource> source)
{
    setupMovie(movie, filterType, std::move(source), nullptr, true, {});
}

void GPUFilterManager::setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                      std::shared_ptr<OVSource> source, const std::shared_ptr<PixovaOpenGLContext> &context)
{
    setupMovie(movie, filterType, std::move(source), context, true, {});
}

// Returns before the new chain is connected; the completion runs on the processing queue after the
// swap.
void GPUFilterManager::setupWithMovieAsync(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                           std::shared_ptr<OVSource> source, Completion completion)
{
    setupMovie(movie, filterType, std::move(source), nullptr, false, std::move(completion));
}

void GPUFilterManager::setupMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                  std::shared_ptr<OVSource> source, const std::shared_ptr<PixovaOpenGLContext> &context,
                                  bool wait, Completion completion)
{
    m_source = std::move(source);
    // Compared before takeChain, which clears m_firstMovie.
    const bool sameMovie = movie == m_firstMovie;
    // Another movie's decoding ends now; its chain hears so between frames.
    const std::shared_ptr<VAPixovaMovie> ended = sameMovie ? nullptr : m_firstMovie;
    if (ended) ended->stop();
    // Must come before buildStages, which resets m_overlayPicture; otherwise the old chain would
    // lose its mask picture before it is disconnected.
    const Chain old = takeChain();
    Chain chain;
    chain.input = movie;
    chain.stages = buildStages(filterType, {}, chainContext(context));
    chain.overlay = m_overlayPicture;
    holdChain(chain);
    // The output view only samples its input as a texture, so it can take
    // the movie's uploaded frame itself.
    const bool samplesOnly = std::dynamic_pointer_cast<VAPixovaView>(m_outputView) != nullptr;
    auto swap = [old, chain, ended, sameMovie, samplesOnly, view = m_outputView, completion = std::move(completion)] {
        if (ended) ended->endProcessing();
        disconnectChain(old);
        connectChain(chain, view, samplesOnly);
        // The same movie may not deliver another frame soon, for example while paused, so its last
        // one is drawn again through the new chain.
        if (sameMovie) std::static_pointer_cast<VAPixovaMovie>(chain.input)->reprocessLastFrame();
        if (completion) completion();
    };
    if (wait)
        performOnProcessingQueueSync(swap);
    else
        performOnProcessingQueueAsync(std::move(swap));
}

// Once m_image holds a filtered still, that picture is the input and a single plain filter the
// only stage: the look is already in it, and applying it again would double it. Otherwise the
// given image goes through the full set of stages.
GPUFilterManager::Chain GPUFilterManager::pictureChain(const QImage &image, int filterType,
                                                       const std::shared_ptr<PixovaOpenGLContext> &context)
{
    Chain chain;
    const bool held = !m_image.isNull();
    chain.input = std::make_shared<PixovaPicture>(held ? m_image : image, context);
    if (held) {
        m_overlayPicture.reset();
        chain.stages = {std::make_shared<PixovaFilter>()};
        if (context) chain.stages.front().output->setOpenGLContext(context);
    } else {
        chain.stages = buildStages(filterType, image.size(), context);
        chain.overlay = m_overlayPicture;
    }
    return chain;
}

QImage GPUFilterManager::setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source)
{
    return setupWithImage(image, filterType, std::move(source), nullptr);
}

QImage GPUFilterManager::setupWithImage(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                                        const std::shared_ptr<PixovaOpenGLContext> &given)
{
    if (image.isNull()) return {};
    m_source = std::move(source);
    // Has to precede pictureChain, because it takes m_overlayPicture along with the old chain and
    // would carry off the new mask.
    cleanFilter();
    const bool held = !m_image.isNull();
    const auto context = chainContext(given);
    const Chain chain = pictureChain(image, filterType, context);
    holdChain(chain);
    // A reference into the local chain is enough, as the queue work below is waited for.
    const auto &last = chain.stages.back().output;
    performOnProcessingQueueSync([&] {
        connectChain(chain, m_outputView, false);
        // Announced before the pass, so the stage keeps the frame out of the pool until it is read.
        if (!held) last->useNextFrameForImageCapture();
        m_firstPicture->processImage();
    });
    if (held) return m_image;
    m_image = last->newCGImageFromCurrentlyProcessedOutput();
    if (!m_outputView) {
        // Nothing more goes through a chain without a view: its framebuffers go too.
        const Chain done = takeChain();
        const quint64 identifier = context ? context->identifier() : 0;
        // The framebuffers are purged after the chain is disconnected, on the same queue that
        // draws. The identifier is that of the chain's context, or 0 without one.
        performOnProcessingQueueAsync([done, identifier] {
            disconnectChain(done);
            PixovaContext::sharedFramebufferCache().purgeFramebuffersOfContext(identifier);
        });
    }
    return m_image;
}

// Nothing is captured, so m_image stays as it was and the result is only seen in the output view.
// A null image leaves the current chain in place and does not call the completion.
void GPUFilterManager::setupWithImageAsync(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                                           Completion completion)
{
    if (image.isNull()) return;
    m_source = std::move(source);
    cleanFilter();
    const Chain chain = pictureChain(image, filterType, chainContext(nullptr));
    holdChain(chain);
    performOnProcessingQueueAsync([chain, view = m_outputView, completion = std::move(completion)] {
        connectChain(chain, view, false);
        std::static_pointer_cast<PixovaPicture>(chain.input)->processImage();
        if (completion) completion();
    });
}

void GPUFilterManager::filterImageAsync(const QImage &image, int filterType, std::shared_ptr<OVSource> source,
                                        PictureCompletion completion)
{
    if (image.isNull()) {
        performOnProcessingQueueAsync([completion = std::move(completion)] { completion({}); });
        return;
    }
    // This temporary manager has no view and no kept still, so it builds the lean chain and always
    // applies the look. It never holds the chain, so its destructor finds nothing to disconnect,
    // and the queued work below owns the stages.
    GPUFilterManager maker;
    maker.m_source = std::move(source);
    const auto context = maker.chainContext(nullptr);
    const Chain chain = maker.pictureChain(image, filterType, context);
    performOnProcessingQueueAsync([chain, context, completion = std::move(completion)] {
        const auto &last = chain.stages.back().output;
        connectChain(chain, nullptr, false);
        // The capture has to be asked for before the pass that draws it, and read before the chain
        // is disconnected and its framebuffers are purged. The completion then runs on the
        // processing queue.
        last->useNextFrameForImageCapture();
        std::static_pointer_cast<PixovaPicture>(chain.input)->processImage();
        // Drawn inline above: the capture is there already.
        QImage filtered = last->newCGImageFromCurrentlyProcessedOutput();
        disconnectChain(chain);
        PixovaContext::sharedFramebufferCache().purgeFramebuffersOfContext(context ? context->identifier() : 0);
        completion(std::move(filtered));
    });
}

void GPUFilterManager::processImage()
{
    if (!m_firstMovie && m_firstPicture) m_firstPicture->processImage();
}

void GPUFilterManager::processMovie()
{
    if (!m_firstMovie) return;
    // The captured pointer keeps the movie alive even if the chain is cleaned before this runs.
    performOnProcessingQueueAsync([movie = m_firstMovie] { movie->reprocessLastFrame(); });
}

void GPUFilterManager::cleanFilter()
{
    const std::shared_ptr<VAPixovaMovie> movie = m_firstMovie;
    // The movie is told to stop at once on the calling thread, while endProcessing waits its turn
    // on the queue and comes before the disconnection, as in setupMovie.
    if (movie) movie->stop();
    const Chain old = takeChain();
    // With nothing held no work is queued, so repeated calls cost nothing. The kept still in
    // m_image and the source are not cleared here.
    if (!old.input && old.stages.empty()) return;
    performOnProcessingQueueAsync([old, movie] {
        if (movie) movie->endProcessing();
        disconnectChain(old);
    });
}
