#include "strokara/undo/UndoManager.h"

namespace strokara {

const QString &UndoManager::initString()
{
    static const QString name = QStringLiteral("InitString");
    return name;
}

UndoManager::UndoManager() : selectItem_(initString()) {}

UndoManager::UndoManager(const QString &currentItem) : UndoManager()
{
    setCurrentItem(currentItem);
}

UndoManager::~UndoManager() = default;

void UndoManager::setCurrentItem(const QString &name)
{
    if (!name.isNull()) selectItem_ = name;
}

bool UndoManager::addItemWithString(const QString &name)
{
    if (name.isNull()) return false;
    std::lock_guard lock(itemAccess_);
    if (!undoItems_.isEmpty() && uint64_t(undoItems_.size()) >= undoStepCount_) undoItems_.removeFirst();
    undoItems_.append(selectItem_);
    selectItem_ = name;
    clearRedoItems();
    return true;
}

bool UndoManager::undo()
{
    if (undoItems_.isEmpty()) return false;
    std::lock_guard lock(itemAccess_);
    redoItems_.append(selectItem_);
    selectItem_ = undoItems_.takeLast();
    return true;
}

bool UndoManager::redo()
{
    if (redoItems_.isEmpty()) return false;
    std::lock_guard lock(itemAccess_);
    undoItems_.append(selectItem_);
    selectItem_ = redoItems_.takeLast();
    return true;
}

void UndoManager::clearUndoItems() { undoItems_.clear(); }

void UndoManager::clearRedoItems() { redoItems_.clear(); }

void UndoManager::reset()
{
    std::lock_guard lock(itemAccess_);
    clearUndoItems();
    clearRedoItems();
}

void UndoManager::resetWithCurrentItem(const QString &name)
{
    std::lock_guard lock(itemAccess_);
    clearUndoItems();
    setCurrentItem(name);
    clearRedoItems();
}

} // namespace strokara
