#pragma once
// The transition picker: six cells (TransitionEntry). It follows the
// pending transition (GeneralModel's willAddTransitionInfo): while one is
// pending at a clip's start (location 1) the type that may only end a clip
// (Spotlight) is not offered. Main thread.

#include "app/preview/CellDrag.h"
#include "app/preview/TransitionEntry.h"

#include <QtWidgets/QWidget>

#include <vector>

class QGridLayout;
class TransitionItemCell;

class TransitionsListView : public QWidget {
    Q_OBJECT
public:
    explicit TransitionsListView(QWidget *parent = nullptr);

    // The entries offered now.
    static QList<TransitionEntry> offeredEntries();
    // Rebuilds the cells from the offered entries.
    void refreshUI();

    const std::vector<TransitionItemCell *> &cells() const { return m_cells; }
    const CellDrag::Starter &dragStarter() const { return m_dragStarter; }
    void setDragStarter(CellDrag::Starter starter) { m_dragStarter = std::move(starter); }

private:
    void showEntries(const QList<TransitionEntry> &entries);

    QGridLayout *m_grid;
    std::vector<TransitionItemCell *> m_cells;
    CellDrag::Starter m_dragStarter = &CellDrag::exec;
};
