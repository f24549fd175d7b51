/*
 * Collects undo steps into an open group and moves it to the undo or redo list when it closes. The
 * current state decides which list: steps registered during an undo go to redo, all others to
 * undo. A group closes at the outermost end of explicit grouping, from a zero timer after the
 * event, or just before an undo or redo needs it.
 */
#include "platform/foundation/UndoManager.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace platform {

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}
UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void *target, Step step)
{
    // No timer is needed during undo or redo, since runGroup closes the group itself. Passing
    // `this` as the timer's context cancels the call if the manager is destroyed first.
    if (m_state == State::Normal && m_groupingLevel == 0 && !m_eventGroup) {
        // Open the group of the current user event; it closes when control
        // is back in the event loop.
        m_eventGroup = true;
        QTimer::singleShot(0, this, [this] {
            if (m_eventGroup && m_groupingLevel == 0) closeOpenGroup();
        });
    }
    // Only a new user action makes the redo list stale; clearing it during a redo would lose the
    // groups still waiting there.
    if (m_state == State::Normal) m_redo.clear();
    m_open.push_back({target, std::move(step)});
}

void UndoManager::beginUndoGrouping()
{
    // Steps already registered in this event become a group of their own and do not merge into the
    // explicit one.
    if (m_groupingLevel == 0 && m_eventGroup) closeOpenGroup();
    ++m_groupingLevel;
}

void UndoManager::endUndoGrouping()
{
    if (m_groupingLevel == 0) {
        // Closes the automatic group of the current event (tests do this).
        closeOpenGroup();
        return;
    }
    if (--m_groupingLevel == 0) closeOpenGroup();
}

void UndoManager::closeOpenGroup()
{
    m_eventGroup = false;
    if (m_open.empty()) return;
    Group group = std::move(m_open);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before it is
    // filled again.
    m_open.clear();
    switch (m_state) {
    case State::Undoing: pushGroup(m_redo, std::move(group)); break;
    case State::Normal:
    case State::Redoing: pushGroup(m_undo, std::move(group)); break;
    }
}

void UndoManager::pushGroup(std::deque<Group> &list, Group group)
{
    list.push_back(std::move(group));
    while (m_levels > 0 && int(list.size()) > m_levels) list.pop_front();
}

int UndoManager::undoCount() const { return int(m_undo.size()) + (m_open.empty() ? 0 : 1); }

bool UndoManager::canUndo() const { return undoCount() > 0; }
bool UndoManager::canRedo() const { return m_groupingLevel == 0 && m_open.empty() && !m_redo.empty(); }

void UndoManager::runGroup(std::deque<Group> &from, State state)
{
    // A step that calls undo() or redo() itself gets no effect, because the state is not Normal
    // while a group runs.
    if (m_state != State::Normal || from.empty()) return;
    Group group = std::move(from.back());
    from.pop_back();
    m_state = state;
    // The steps registered while the group runs form its inverse group.
    for (auto it = group.rbegin(); it != group.rend(); ++it) it->step();
    // This must come before the state returns to Normal, or the inverse steps would land on the
    // wrong list. Undoing A, B runs B then A; their inverses are stored in that order, so redo
    // runs A's first.
    closeOpenGroup();
    m_state = State::Normal;
}

void UndoManager::undo()
{
    if (m_state != State::Normal) return;
    // Steps registered earlier in the same event become the newest group and are undone first.
    // Inside explicit grouping, undo does nothing.
    if (m_groupingLevel == 0) closeOpenGroup();
    if (m_groupingLevel != 0) return;
    runGroup(m_undo, State::Undoing);
}

void UndoManager::redo()
{
    if (m_state != State::Normal || m_groupingLevel != 0) return;
    closeOpenGroup();
    runGroup(m_redo, State::Redoing);
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_open.clear();
    // The nesting level stays, so an endUndoGrouping() still to come matches its begin.
    m_eventGroup = false;
}

void UndoManager::removeAllActions(const void *target)
{
    const auto strip = [target](Group &group) {
        group.erase(std::remove_if(group.begin(), group.end(), [target](const Entry &e) { return e.target == target; }),
                    group.end());
    };
    for (auto *list : {&m_undo, &m_redo}) {
        for (Group &group : *list) strip(group);
        // Groups left without steps are dropped, so that no undo is spent on doing nothing.
        list->erase(std::remove_if(list->begin(), list->end(), [](const Group &g) { return g.empty(); }), list->end());
    }
    strip(m_open);
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // Zero, or a negative number turned into zero, means no limit.
    m_levels = std::max(0, levels);
    if (m_levels > 0) {
        while (int(m_undo.size()) > m_levels) m_undo.pop_front();
        while (int(m_redo.size()) > m_levels) m_redo.pop_front();
    }
}

} // namespace platform
