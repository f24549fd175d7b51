#pragma once
// Makes the share adaptor of a destination of the export window (1 the
// community site, 2 YouTube, 3 Vimeo, 4 Youku, 5 Facebook, 6 iQiYi); null
// for this computer (0) and unknown destinations. Tests put a maker of
// their own in place. Main thread.

#include "app/export/share/ShareAdaptor.h"

#include <functional>
#include <memory>

class ShareAdaptorFactory {
public:
    using Maker = std::function<std::shared_ptr<ShareAdaptor>(int destination)>;

    ShareAdaptorFactory() = delete;

    static std::shared_ptr<ShareAdaptor> make(int destination);
    // Replaces the maker; an empty one restores the real adaptors.
    static void setMaker(Maker maker);
    // The real adaptors, whatever maker is in place.
    static std::shared_ptr<ShareAdaptor> makeReal(int destination);
};
