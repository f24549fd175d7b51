/*
 * Looks a box's cursor up by name and gives every one the same hot spot on both axes.
 */
#include "app/annotations/item/BoxCursor.h"

#include "app/shell/widgets/ResourceCursor.h"

namespace annotations {

QCursor boxCursor(const QString &name)
{
    return shell::resourceCursor(name, QPoint(kCursorHotSpot, kCursorHotSpot));
}

} // namespace annotations
