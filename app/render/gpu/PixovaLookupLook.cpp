/*
 * Keeps one filter as both entry and exit of the group and gives it two inputs, the passing frames
 * and a still picture. Each frame first checks the chain's current context against the one the
 * picture was last sent in, so the filter has its second input before the frame reaches it.
 */
#include "app/render/gpu/PixovaLookupLook.h"

#include "app/render/gpu/LookResources.h"

#include "platform/gpu/PixovaOpenGLContext.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/filters/PixovaLookupFilter.h"

PixovaLookupLook::PixovaLookupLook(const QImage &lookupPicture)
    : m_lookupPicture(lookupPicture)
    , m_lookupImageSource(std::make_shared<platform::gpu::PixovaPicture>(lookupPicture))
    , m_lookup(std::make_shared<platform::gpu::PixovaLookupFilter>())
{
    const auto &lookup = m_lookup;
    addFilter(lookup);
    // Input 1 takes the picture, which leaves input 0 for the frames that enter the group.
    m_lookupImageSource->addTarget(lookup, 1);
    setInitialFilters({lookup});
    setTerminalFilter(lookup);
}

void PixovaLookupLook::newFrameReadyAtTime(double frameTime, int textureIndex)
{
    // The picture goes first, inline on the queue, in the chain's context.
    const auto context = m_lookup->openGLContext();
    // Without a context this is 0, the starting value of m_pictureSentIn, so a first frame then
    // sends no picture.
    const quint64 identifier = context ? context->identifier() : 0;
    if (identifier != m_pictureSentIn) {
        m_pictureSentIn = identifier;
        m_lookupImageSource->processImage();
    }
    PixovaFilterGroup::newFrameReadyAtTime(frameTime, textureIndex);
}

std::shared_ptr<PixovaLookupLook> PixovaLookupLook::create(const QString &pictureFileName)
{
    const QImage picture = LookResources::picture(pictureFileName);
    if (picture.isNull()) return nullptr;
    return std::make_shared<PixovaLookupLook>(picture);
}

float PixovaLookupLook::intensity() const { return m_lookup->intensity(); }
