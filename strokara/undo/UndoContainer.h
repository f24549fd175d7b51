#pragma once
// A keyed registry of histories. The process-wide container is created on
// first use and lives until the process ends. Main thread only.

#include "strokara/undo/UndoManager.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace strokara {

class UndoContainer {
public:
    static UndoContainer &defaultContainer();

    // The history stored under `key`, or none.
    std::shared_ptr<UndoManager> undoManagerForKey(const QString &key) const;
    // Stores the history under `key`; none removes the entry.
    void setUndoManager(std::shared_ptr<UndoManager> undoManager, const QString &key);

private:
    QHash<QString, std::shared_ptr<UndoManager>> m_undoManagers;
};

} // namespace strokara
