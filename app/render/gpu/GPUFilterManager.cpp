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
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/PixovaShaderFiles.h"
#include "platform/gpu/ProcessingQueue.h"
#include "platform/gpu/filters/PixovaAlphaBlendFilter.h"

#include <typeinfo>

using namespace platform::gpu;

GPUFilterManager::GPUFilterManager(std::shared_ptr<PixovaInput> outputView) : m_outputView(std::move(outputView)) {}

GPUFilterManager::~GPUFilterManager() { cleanFilter(); }

// The current context is made on the caller's thread when none is set: the
// first context needs the main thread, which the processing queue must not wait for.
LookStages GPUFilterManager::filterListWithFilterType(int filterType)
{
    PixovaContext::sharedImageProcessingContext().context();
    return LookFilterLists::lookFilters(filterType);
}

LookStages GPUFilterManager::filterListWithSource(const OVSource *source)
{
    PixovaContext::sharedImageProcessingContext().context();
    return LookFilterLists::clipFilters(ClipAdjustments::fromSource(source));
}

std::shared_ptr<PixovaOpenGLContext> GPUFilterManager::chooseContext()
{
    // Chains without a view share the kept offscreen context: its programs
    // are compiled once, not again for every still.
    auto &processing = PixovaContext::sharedImageProcessingContext();
    processing.setContext(m_outputView ? m_outputView->openGLContext() : processing.viewlessContext());
    return processing.context();
}

LookStages GPUFilterManager::buildStages(int filterType, QSize overlaySize)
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
    if (stages.empty()) stages.emplace_back(std::make_shared<PixovaFilter>());
    if (!shadow || overlaySize.isEmpty()) return stages;
    const QImage mask = LookResources::picture(QStringLiteral("shadowMask.png"));
    if (mask.isNull()) return stages;
    auto blend = std::make_shared<PixovaAlphaBlendFilter>();
    blend->setMix(1.0f);
    m_overlayPicture = std::make_shared<PixovaPicture>(mask.scaled(overlaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_overlayPicture->addTarget(blend, 1);
    m_overlayPicture->processImage();
    stages.emplace_back(blend);
    return stages;
}

void GPUFilterManager::disconnectChain()
{
    if (m_firstMovie) m_firstMovie->removeAllTargets();
    if (m_firstPicture) m_firstPicture->removeAllTargets();
    // Every stage: one wired around a pass-through may feed the view.
    for (const auto &stage : m_stages) stage.output->removeAllTargets();
}

namespace {

bool isPassThrough(const platform::gpu::PixovaPipelineStage &stage)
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
    for (auto stage = stages.rbegin(); stage != stages.rend(); ++stage) {
        if (isPassThrough(*stage)) continue;
        return std::dynamic_pointer_cast<PixovaLookupLook>(stage->output);
    }
    return nullptr;
}

} // namespace

void GPUFilterManager::connectChain(const std::shared_ptr<PixovaOutput> &input, LookStages stages, bool skipPassThrough)
{
    disconnectChain();
    // A view that takes the movie's frames as they are also applies a
    // lookup look that ends the chain, in its own draw.
    const auto view = std::dynamic_pointer_cast<VAPixovaView>(m_outputView);
    const std::shared_ptr<PixovaLookupLook> viewLook =
        view && skipPassThrough && view->openGLContext() == PixovaContext::sharedImageProcessingContext().context()
            ? lookupLookEndingChain(stages)
            : nullptr;
    std::shared_ptr<PixovaOutput> from = input;
    for (const auto &stage : stages) {
        if (skipPassThrough && isPassThrough(stage)) continue;
        if (viewLook && stage.output == viewLook) continue;
        from->addTarget(stage.input);
        from = stage.output;
    }
    if (view) view->setLookupTable(viewLook ? viewLook->lookupPicture() : QImage(), viewLook ? viewLook->intensity() : 1.0f);
    if (m_outputView) from->addTarget(m_outputView);
    m_stages = std::move(stages);
}

void GPUFilterManager::setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                      std::shared_ptr<OVSource> source)
{
    setupWithMovie(movie, filterType, std::move(source), nullptr);
}

void GPUFilterManager::setupWithMovie(const std::shared_ptr<VAPixovaMovie> &movie, int filterType,
                                      std::shared_ptr<OVSource> source, const std::shared_ptr<PixovaOpenGLContext> &given)
{
    m_source = std::move(source);
    const bool sameMovie = movie == m_firstMovie;
    if (!sameMovie) cleanFilter();
    const auto context = given ? given : chooseContext();
    performOnProcessingQueueSync([&] {
        PixovaContext::sharedImageProcessingContext().setContext(context);
        m_overlayPicture.reset();
        // The output view only samples its input as a texture, so it can
        // take the movie's uploaded frame itself.
        const bool samplesOnly = std::dynamic_pointer_cast<VAPixovaView>(m_outputView) != nullptr;
        connectChain(movie, buildStages(filterType, {}), samplesOnly);
        if (sameMovie) movie->reprocessLastFrame();
    });
    m_firstMovie = movie;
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
    cleanFilter();
    const auto context = given ? given : chooseContext();
    if (!m_image.isNull()) {
        renderPicture(m_image, filterType, false, context);
        return m_image;
    }
    m_image = renderPicture(image, filterType, true, context);
    return m_image;
}

QImage GPUFilterManager::renderPicture(const QImage &image, int filterType, bool filtered,
                                       const std::shared_ptr<PixovaOpenGLContext> &context)
{
    performOnProcessingQueueSync([&] {
        PixovaContext::sharedImageProcessingContext().setContext(context);
        m_firstPicture = std::make_shared<PixovaPicture>(image, context);
        connectChain(m_firstPicture, filtered ? buildStages(filterType, image.size())
                                              : LookStages{std::make_shared<PixovaFilter>()});
        if (filtered) m_stages.back().output->useNextFrameForImageCapture();
    });
    m_firstPicture->processImage();
    if (!filtered) return {};
    // The picture renders on the processing queue; wait for that work itself
    // rather than for the capture's timeout, which a busy machine can outlast.
    performOnProcessingQueueSync([] {});
    QImage result = m_stages.back().output->newCGImageFromCurrentlyProcessedOutput();
    if (!m_outputView) {
        performOnProcessingQueueSync([&] {
            disconnectChain();
            PixovaContext::sharedFramebufferCache().purgeAllUnassignedFramebuffers();
        });
        m_firstPicture.reset();
        m_overlayPicture.reset();
        m_stages.clear();
    }
    return result;
}

void GPUFilterManager::processImage()
{
    if (!m_firstMovie && m_firstPicture) m_firstPicture->processImage();
}

void GPUFilterManager::processMovie()
{
    if (m_firstMovie) m_firstMovie->reprocessLastFrame();
}

void GPUFilterManager::cleanFilter()
{
    if (m_firstMovie) {
        m_firstMovie->stop();
        m_firstMovie->endProcessing();
    }
    performOnProcessingQueueSync([&] { disconnectChain(); });
    m_firstMovie.reset();
    m_firstPicture.reset();
    m_overlayPicture.reset();
    m_stages.clear();
}
