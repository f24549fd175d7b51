#pragma once
// A generic undo/redo list of item names: the current item, the names undo
// returns to (oldest first) and the names redo returns to (most recently
// undone last). ImagesUndoManager keeps a canvas snapshot per name.
//
// Used from one thread (the canvas's main thread); the lists are guarded by
// a mutex in addItemWithString, undo, redo, reset and resetWithCurrentItem.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace strokara {

class UndoManager {
public:
    // The name of the first item of every history.
    static const QString &initString();

    UndoManager();
    explicit UndoManager(const QString &currentItem);
    virtual ~UndoManager();

    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    QString currentStringItem() const { return m_selectItem; }
    // A null name is ignored.
    void setCurrentItem(const QString &name);

    // false for a null name. Otherwise drops the oldest undo name when the
    // list holds undoStepCount or more names, moves the current item onto
    // the undo list, makes `name` current and clears the redo list.
    bool addItemWithString(const QString &name);

    bool canUndo() const { return !m_undoItems.isEmpty(); }
    bool canRedo() const { return !m_redoItems.isEmpty(); }
    // Moves one step back (forward); false when there is no step. A snapshot
    // write still in progress never holds the history back.
    virtual bool undo();
    virtual bool redo();

    virtual void clearUndoItems();
    virtual void clearRedoItems();
    void reset();
    void resetWithCurrentItem(const QString &name);

    uint64_t undoStepCount() const { return m_undoStepCount; }
    virtual void setUndoStepCount(uint64_t count) { m_undoStepCount = count; }

    const QStringList &undoItems() const { return m_undoItems; }
    const QStringList &redoItems() const { return m_redoItems; }

    // Snapshot writes queued and not yet finished (updated from the worker).
    int64_t processCount() const { return m_processCount.load(); }

protected:
    QStringList m_undoItems;
    QStringList m_redoItems;
    QString m_selectItem;
    uint64_t m_undoStepCount = 0;
    std::mutex m_itemAccess;
    std::atomic<int64_t> m_processCount{0};
};

} // namespace strokara
