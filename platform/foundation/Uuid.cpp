/*
 * Reformats a fresh QUuid, whose own text is lower case.
 */
#include "platform/foundation/Uuid.h"

#include <QtCore/QUuid>

namespace platform {

QString uuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace platform
