/*
 * Steps through history by moving names between the undo list, the current item and the redo list.
 * undo and redo take the last name of one list and append the current one to the other. The clear
 * methods can run with the non-recursive m_itemAccess held, so overrides must not lock it.
 */
#include "strokara/undo/UndoManager.h"

namespace strokara {

const QString &UndoManager::initString()
{
    static const QString name = QStringLiteral("InitString");
    return name;
}

UndoManager::UndoManager() : m_selectItem(initString()) {}

UndoManager::UndoManager(const QString &currentItem) : UndoManager()
{
    setCurrentItem(currentItem);
}

UndoManager::~UndoManager() = default;

void UndoManager::setCurrentItem(const QString &name)
{
    if (!name.isNull()) m_selectItem = name;
}

bool UndoManager::addItemWithString(const QString &name)
{
    if (name.isNull()) return false;
    std::lock_guard lock(m_itemAccess);
    // Trimming precedes the append: at a limit of 3, a, b, c with d current becomes b, c, d. Even
    // a limit of 0 leaves one name.
    if (!m_undoItems.isEmpty() && uint64_t(m_undoItems.size()) >= m_undoStepCount) m_undoItems.removeFirst();
    m_undoItems.append(m_selectItem);
    m_selectItem = name;
    clearRedoItems();
    return true;
}

bool UndoManager::undo()
{
    if (m_undoItems.isEmpty()) return false;
    std::lock_guard lock(m_itemAccess);
    m_redoItems.append(m_selectItem);
    m_selectItem = m_undoItems.takeLast();
    return true;
}

bool UndoManager::redo()
{
    if (m_redoItems.isEmpty()) return false;
    std::lock_guard lock(m_itemAccess);
    m_undoItems.append(m_selectItem);
    m_selectItem = m_redoItems.takeLast();
    return true;
}

void UndoManager::clearUndoItems() { m_undoItems.clear(); }

void UndoManager::clearRedoItems() { m_redoItems.clear(); }

void UndoManager::reset()
{
    std::lock_guard lock(m_itemAccess);
    clearUndoItems();
    clearRedoItems();
}

// With a null name the lists are emptied but the current item stays.
void UndoManager::resetWithCurrentItem(const QString &name)
{
    std::lock_guard lock(m_itemAccess);
    clearUndoItems();
    setCurrentItem(name);
    clearRedoItems();
}

} // namespace strokara
