#include "strokara/undo/CanvasHistory.h"

#include "strokara/undo/CanvasHistoryDelegate.h"

#include <QtCore/QDebug>

namespace strokara {

CanvasHistory::CanvasHistory(const QByteArray &pixels)
    : undoManager_(std::make_unique<ImagesUndoManager>(pixels)), curImageData_(pixels)
{
    undoManager_->setFilePathExtension(QString());
}

CanvasHistory::~CanvasHistory() = default;

QByteArray CanvasHistory::addSnapshot(const QByteArray &pixels)
{
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    curImageData_ = pixels;
    undoManager_->addItemWithImageData(pixels);
    reportChanges(couldUndo, couldRedo);
    return curImageData_;
}

std::optional<QByteArray> CanvasHistory::undo() { return step(true); }

std::optional<QByteArray> CanvasHistory::redo() { return step(false); }

std::optional<QByteArray> CanvasHistory::step(bool back)
{
    const QStringList &targets = back ? undoManager_->undoItems() : undoManager_->redoItems();
    if (targets.isEmpty()) return std::nullopt;
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    // Fetch the target snapshot first: when it cannot be read, neither the
    // history nor the picture moves, so the canvas stays in step.
    const QString target = targets.last();
    const QByteArray data = undoManager_->imageDataOfItem(target);
    if (data.isNull()) {
        qWarning() << "canvas history: the snapshot" << target << "cannot be read;" << (back ? "undo" : "redo")
                   << "not done";
        return std::nullopt;
    }
    if (back)
        undoManager_->undo();
    else
        undoManager_->redo();
    curImageData_ = data;
    reportChanges(couldUndo, couldRedo);
    return curImageData_;
}

QByteArray CanvasHistory::reset(const QByteArray &pixels)
{
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    curImageData_ = pixels;
    undoManager_->resetWithImageDataOfCurrentItem(pixels);
    reportChanges(couldUndo, couldRedo);
    return curImageData_;
}

void CanvasHistory::reportChanges(bool couldUndo, bool couldRedo)
{
    if (!delegate_) return;
    if (canUndo() != couldUndo) delegate_->historyDidUpdateUndoStatus(canUndo());
    if (canRedo() != couldRedo) delegate_->historyDidUpdateRedoStatus(canRedo());
}

} // namespace strokara
