// Brushes as a whole: applied from parameter lists and brush files through
// the brush manager.

#include "strokara/canvas/OVDrawView.h"

#include "strokara/brush/OVBrushManager.h"

namespace strokara {

bool OVDrawView::resetWithParams(const std::optional<QVariantList> &params, int32_t version)
{
    return OVBrushManager::resetDrawView(this, params, version);
}

bool OVDrawView::resetWithOBRPath(const QString &path) { return OVBrushManager::resetDrawView(this, path); }

} // namespace strokara
