#pragma once
// Told when a canvas history's undo or redo state changes. The canvas view
// forwards these to its own delegate (drawView:didUpdateUndoStatus: and
// drawView:didUpdateRedoStatus:). Both callbacks are optional.

#include "strokara/StrokaraExport.h"

namespace strokara {

class STROKARA_EXPORT CanvasHistoryDelegate {
public:
    virtual ~CanvasHistoryDelegate() = default;
    virtual void historyDidUpdateUndoStatus(bool canUndo) { (void)canUndo; }
    virtual void historyDidUpdateRedoStatus(bool canRedo) { (void)canRedo; }
};

} // namespace strokara
