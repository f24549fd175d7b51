#pragma once
// A small undo manager: undo and redo lists of groups of steps.
//
// - Every step registered while one user event is handled forms one group:
//   the first registration outside a group opens one, and it closes when
//   control returns to the event loop (or at endUndoGrouping / undo / redo).
// - At most `levelsOfUndo` groups are kept (20 by default); the oldest is
//   dropped when one more is added.
// - undo() runs the newest group's steps, newest first; steps registered
//   while it runs form the matching redo group, and redo() the reverse.
// - Registering a step outside undo and redo empties the redo list.
// Each step has a target (an identity, never dereferenced) so that all
// steps of one target can be removed. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <vector>

namespace platform {

class UndoManager : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    void registerUndo(const void *target, Step step);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    void removeAllActions();
    void removeAllActions(const void *target);

    int levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(int levels);

    int undoCount() const;
    int redoCount() const { return int(m_redo.size()); }

private:
    struct Entry {
        const void *target;
        Step step;
    };
    using Group = std::vector<Entry>;
    enum class State { Normal, Undoing, Redoing };

    void closeOpenGroup();
    void pushGroup(std::deque<Group> &list, Group group);
    void runGroup(std::deque<Group> &from, State state);

    std::deque<Group> m_undo;
    std::deque<Group> m_redo;
    Group m_open;             // the group being filled
    int m_groupingLevel = 0;  // explicit begin/end nesting
    bool m_eventGroup = false; // m_open was opened by a registration
    State m_state = State::Normal;
    int m_levels = 20;
};

} // namespace platform
