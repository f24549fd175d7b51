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

    QString currentStringItem() const { return selectItem_; }
    // A null name is ignored.
    void setCurrentItem(const QString &name);

    // false for a null name. Otherwise drops the oldest undo name when the
    // list holds undoStepCount or more names, moves the current item onto
    // the undo list, makes `name` current and clears the redo list.
    bool addItemWithString(const QString &name);

    bool canUndo() const { return !undoItems_.isEmpty(); }
    bool canRedo() const { return !redoItems_.isEmpty(); }
    // Moves one step back (forward); false when there is no step. A snapshot
    // write still in progress never holds the history back.
    virtual bool undo();
    virtual bool redo();

    virtual void clearUndoItems();
    virtual void clearRedoItems();
    void reset();
    void resetWithCurrentItem(const QString &name);

    uint64_t undoStepCount() const { return undoStepCount_; }
    virtual void setUndoStepCount(uint64_t count) { undoStepCount_ = count; }

    const QStringList &undoItems() const { return undoItems_; }
    const QStringList &redoItems() const { return redoItems_; }

    // Snapshot writes queued and not yet finished (updated from the worker).
    int64_t processCount() const { return processCount_.load(); }

protected:
    QStringList undoItems_;
    QStringList redoItems_;
    QString selectItem_;
    uint64_t undoStepCount_ = 0;
    std::mutex itemAccess_;
    std::atomic<int64_t> processCount_{0};
};

} // namespace strokara
