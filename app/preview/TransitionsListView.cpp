/*
 * Fills a three-column grid with cells and replaces them all whenever GeneralModel's pending
 * transition changes. The signal leads to refreshUI, which filters the table through
 * offeredEntries and hands the result to showEntries; the constructor calls showEntries directly
 * with the full table.
 */
#include "app/preview/TransitionsListView.h"

#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/preview/TransitionItemCell.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kLocation = QStringLiteral("location");
constexpr int kColumns = 3;

} // namespace

TransitionsListView::TransitionsListView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QCoreApplication::translate("TransitionsListView", "Transition"), this));
    auto *content = new QWidget(this);
    m_grid = new QGridLayout(content);
    layout->addWidget(content);
    layout->addStretch();
    showEntries(TransitionEntry::contents());
    connect(&GeneralModel::shared(), &GeneralModel::willAddTransitionInfoChanged, this,
            &TransitionsListView::refreshUI);
}

QList<TransitionEntry> TransitionsListView::offeredEntries()
{
    QList<TransitionEntry> entries = TransitionEntry::contents();
    // With nothing pending the map is empty and the location reads 0, which differs from the
    // start's 1, so all entries stay.
    if (GeneralModel::shared().willAddTransitionInfo().value(kLocation).toInt() == OrbitTransition::Head)
        entries.removeIf([](const TransitionEntry &entry) {
            return VideoDataManager::isOnlyLastTransition(int32_t(entry.transitionType));
        });
    return entries;
}

void TransitionsListView::refreshUI()
{
    showEntries(offeredEntries());
}

void TransitionsListView::showEntries(const QList<TransitionEntry> &entries)
{
    // A cell may be on the stack (its press posted what led here): old
    // cells go later.
    for (TransitionItemCell *cell : m_cells) {
        // Taking the old cell out of the grid and hiding it frees its place at once, though its
        // deletion waits for the event loop.
        m_grid->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    m_cells.clear();
    for (int i = 0; i < entries.size(); ++i) {
        auto *cell = new TransitionItemCell(this, m_grid->parentWidget());
        cell->setRepresentedObject(entries.at(i));
        // Fills row by row: with 3 columns, entry 4 goes to row 1, column 1.
        m_grid->addWidget(cell, i / kColumns, i % kColumns);
        m_cells.push_back(cell);
    }
}
