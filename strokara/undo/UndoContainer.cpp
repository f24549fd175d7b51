/*
 * Shares ownership of the stored histories: a second one under the same key replaces the first,
 * and an unknown key yields a null pointer.
 */
#include "strokara/undo/UndoContainer.h"

namespace strokara {

UndoContainer &UndoContainer::defaultContainer()
{
    static UndoContainer container;
    return container;
}

std::shared_ptr<UndoManager> UndoContainer::undoManagerForKey(const QString &key) const
{
    return m_undoManagers.value(key);
}

void UndoContainer::setUndoManager(std::shared_ptr<UndoManager> undoManager, const QString &key)
{
    if (undoManager)
        m_undoManagers.insert(key, std::move(undoManager));
    else
        m_undoManagers.remove(key);
}

} // namespace strokara
