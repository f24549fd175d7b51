/*
 * Creates the adaptor for an export destination. make asks the installed maker first and falls
 * back on makeReal, whose switch maps the numbers 1 to 6 to adaptor classes; setMaker swaps the
 * maker, a process-wide state.
 */
#include "app/export/share/ShareAdaptorFactory.h"

#include "app/export/share/FacebookShare.h"
#include "app/export/share/IQiYiShare.h"
#include "app/export/share/TuveliaShare.h"
#include "app/export/share/VimeoShare.h"
#include "app/export/share/YouKuShare.h"
#include "app/export/share/YouTubeShare.h"

namespace {

// Made on first use, so it does not depend on the initialisation order of other statics.
ShareAdaptorFactory::Maker &installed()
{
    static ShareAdaptorFactory::Maker maker;
    return maker;
}

} // namespace

std::shared_ptr<ShareAdaptor> ShareAdaptorFactory::make(int destination)
{
    // An empty std::function tests false. A null from an installed maker is returned as it is,
    // without trying makeReal.
    if (const Maker &maker = installed()) return maker(destination);
    return makeReal(destination);
}

void ShareAdaptorFactory::setMaker(Maker maker)
{
    installed() = std::move(maker);
}

std::shared_ptr<ShareAdaptor> ShareAdaptorFactory::makeReal(int destination)
{
    switch (destination) {
    case 1: return std::make_shared<TuveliaShare>();
    case 2: return std::make_shared<YouTubeShare>();
    case 3: return std::make_shared<VimeoShare>();
    case 4: return std::make_shared<YouKuShare>();
    case 5: return std::make_shared<FacebookShare>();
    case 6: return std::make_shared<IQiYiShare>();
    default: return nullptr;
    }
}
