#include "strokara/undo/UndoContainer.h"

namespace strokara {

UndoContainer &UndoContainer::defaultContainer()
{
    static UndoContainer container;
    return container;
}

std::shared_ptr<UndoManager> UndoContainer::undoManagerForKey(const QString &key) const
{
    return undoManagers_.value(key);
}

void UndoContainer::setUndoManager(std::shared_ptr<UndoManager> undoManager, const QString &key)
{
    if (undoManager)
        undoManagers_.insert(key, std::move(undoManager));
    else
        undoManagers_.remove(key);
}

} // namespace strokara
