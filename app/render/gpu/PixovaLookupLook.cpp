#include "app/render/gpu/PixovaLookupLook.h"

#include "app/render/gpu/LookResources.h"

#include "platform/gpu/PixovaContext.h"
#include "platform/gpu/PixovaPicture.h"
#include "platform/gpu/filters/PixovaLookupFilter.h"

#include <QtCore/QSemaphore>

PixovaLookupLook::PixovaLookupLook(const QImage &lookupPicture)
    : m_lookupPicture(lookupPicture)
    , m_lookupImageSource(std::make_shared<platform::gpu::PixovaPicture>(lookupPicture))
    , m_lookup(std::make_shared<platform::gpu::PixovaLookupFilter>())
{
    const auto &lookup = m_lookup;
    addFilter(lookup);
    m_lookupImageSource->addTarget(lookup, 1);
    QSemaphore done;
    if (m_lookupImageSource->processImageWithCompletionHandler([&done] { done.release(); })) done.acquire();
    setInitialFilters({lookup});
    setTerminalFilter(lookup);
}

std::shared_ptr<PixovaLookupLook> PixovaLookupLook::create(const QString &pictureFileName)
{
    platform::gpu::PixovaContext::sharedImageProcessingContext().context();
    const QImage picture = LookResources::picture(pictureFileName);
    if (picture.isNull()) return nullptr;
    return std::make_shared<PixovaLookupLook>(picture);
}

float PixovaLookupLook::intensity() const { return m_lookup->intensity(); }
