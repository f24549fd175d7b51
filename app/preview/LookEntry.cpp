/*
 * Builds the look picker's records in cell order, giving each the same clip, picture and picker
 * and marking the one whose type the clip's parameters hold.
 */
#include "app/preview/LookEntry.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/render/gpu/LookCatalog.h"

QList<LookEntry> LookEntry::entries(const std::shared_ptr<OVSource> &source, const QImage &image,
                                    const FilterListView *delegate)
{
    const OVSourceParameter *parameter = source ? source->parameter() : nullptr;
    QList<LookEntry> list;
    list.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const qint32 type = typeAtIndex(i);
        // With no clip or no parameters nothing is highlighted; a filterType of 7 lights entry 6,
        // while 6 matches no entry.
        const bool highlight = parameter && parameter->isSupportFilter() && parameter->filterType() == type;
        list.append(LookEntry{LookCatalog::name(type), type, highlight, source, image, delegate});
    }
    return list;
}
