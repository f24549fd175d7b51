/*
 * Keeps the current picture in step with an undo manager that holds the snapshots. New pixels
 * enter through addSnapshot or reset, while undo and redo share step, which reads the target's
 * pixels before it moves the manager. Each path notes beforehand whether undo and redo were
 * possible, so the delegate hears only of differences.
 */
#include "strokara/undo/CanvasHistory.h"

#include "strokara/undo/CanvasHistoryDelegate.h"

#include <QtCore/QDebug>

namespace strokara {

CanvasHistory::CanvasHistory(const QByteArray &pixels)
    : m_undoManager(std::make_unique<ImagesUndoManager>(pixels)), m_curImageData(pixels)
{
    m_undoManager->setFilePathExtension(QString());
}

CanvasHistory::~CanvasHistory() = default;

QByteArray CanvasHistory::addSnapshot(const QByteArray &pixels)
{
    // Must be read before the manager changes, or reportChanges would compare the new state with
    // itself.
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_curImageData = pixels;
    m_undoManager->addItemWithImageData(pixels);
    reportChanges(couldUndo, couldRedo);
    return m_curImageData;
}

std::optional<QByteArray> CanvasHistory::undo() { return step(true); }

std::optional<QByteArray> CanvasHistory::redo() { return step(false); }

std::optional<QByteArray> CanvasHistory::step(bool back)
{
    const QStringList &targets = back ? m_undoManager->undoItems() : m_undoManager->redoItems();
    // With nothing to step to, the caller gets nullopt, the same result as for an unreadable
    // snapshot.
    if (targets.isEmpty()) return std::nullopt;
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    // Fetch the target snapshot first: when it cannot be read, neither the
    // history nor the picture moves, so the canvas stays in step.
    const QString target = targets.last();
    const QByteArray data = m_undoManager->imageDataOfItem(target);
    // Only a null array counts as unreadable; an empty but non-null one passes.
    if (data.isNull()) {
        qWarning() << "canvas history: the snapshot" << target << "cannot be read;" << (back ? "undo" : "redo")
                   << "not done";
        return std::nullopt;
    }
    if (back)
        m_undoManager->undo();
    else
        m_undoManager->redo();
    m_curImageData = data;
    reportChanges(couldUndo, couldRedo);
    return m_curImageData;
}

QByteArray CanvasHistory::reset(const QByteArray &pixels)
{
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_curImageData = pixels;
    m_undoManager->resetWithImageDataOfCurrentItem(pixels);
    reportChanges(couldUndo, couldRedo);
    return m_curImageData;
}

void CanvasHistory::reportChanges(bool couldUndo, bool couldRedo)
{
    if (!m_delegate) return;
    // If redo goes from false to true and undo stays true, only the redo call is made.
    if (canUndo() != couldUndo) m_delegate->historyDidUpdateUndoStatus(canUndo());
    if (canRedo() != couldRedo) m_delegate->historyDidUpdateRedoStatus(canRedo());
}

} // namespace strokara
