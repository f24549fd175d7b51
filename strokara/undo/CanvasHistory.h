#pragma once
// The canvas side of the snapshot history: what a canvas view calls after
// an edit and on undo and redo. The canvas reads its whole pixel buffer
// (backing width x height x 4 bytes, as the GL context reads it back) and
// hands it in; undo and redo hand back the block to write over the buffer.
// Changes of the undo and redo state go to the delegate, only when they
// change.
//
// Owned by its canvas; main thread only. The delegate is not owned.

#include "strokara/undo/ImagesUndoManager.h"

#include <QtCore/QByteArray>

#include <memory>
#include <optional>

namespace strokara {

class CanvasHistoryDelegate;

class CanvasHistory {
public:
    // A history whose only snapshot ("InitString") is `pixels`; snapshot
    // files have no extension.
    explicit CanvasHistory(const QByteArray &pixels);
    ~CanvasHistory();

    CanvasHistory(const CanvasHistory &) = delete;
    CanvasHistory &operator=(const CanvasHistory &) = delete;

    ImagesUndoManager &undoManager() { return *m_undoManager; }
    void setDelegate(CanvasHistoryDelegate *delegate) { m_delegate = delegate; }

    // The snapshot of the step the canvas shows.
    const QByteArray &currentImageData() const { return m_curImageData; }

    // A finished edit: `pixels` becomes a new undo step and the current
    // snapshot. Returns the current snapshot.
    QByteArray addSnapshot(const QByteArray &pixels);
    // One step back (forward): the block to write over the whole buffer, or
    // nothing when there is no step or its snapshot cannot be read; then the
    // history and the picture stay as they are.
    std::optional<QByteArray> undo();
    std::optional<QByteArray> redo();
    // `pixels` becomes the only snapshot; both lists are emptied.
    QByteArray reset(const QByteArray &pixels);

    bool canUndo() const { return m_undoManager->canUndo(); }
    bool canRedo() const { return m_undoManager->canRedo(); }

private:
    std::optional<QByteArray> step(bool back);
    void reportChanges(bool couldUndo, bool couldRedo);

    std::unique_ptr<ImagesUndoManager> m_undoManager;
    QByteArray m_curImageData;
    CanvasHistoryDelegate *m_delegate = nullptr;
};

} // namespace strokara
