/*
 * Both functions share one record form, with the index widened to a 64-bit integer, because post()
 * builds its object through record().
 */
#include "app/model/document/OrbitVariation.h"

#include "platform/foundation/NotificationCenter.h"

namespace OrbitVariation {

QVariantMap record(const QString &type, int64_t index)
{
    return {{kTypeKey, type}, {kIndexKey, qlonglong(index)}};
}

void post(const QString &type, int64_t index)
{
    platform::NotificationCenter::defaultCenter().postNotification(kName, record(type, index));
}

} // namespace OrbitVariation
