#pragma once
// Checks around one user edit of the undo history: the edit, handled as one
// user event, leaves exactly one new undo group, and undoing that group
// posts exactly the expected notices. UndoNoticeLog writes the notices down
// as text lines; sources show as their tag names.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <functional>

class OVUndoManager;

namespace quiblet::test {

// The notices posted while it lives, in order:
//   "notice <action> [<data>] [<others>]"  UndoManagerNotification
//   "variation <operation> <sources> <type>"  VideoSourcesVariation
//   "orbit <type> <index>"  OrbitVariation
//   "sketchUndo <source>", "sketchRedo <source>"
class UndoNoticeLog {
public:
    UndoNoticeLog();
    ~UndoNoticeLog();
    UndoNoticeLog(const UndoNoticeLog &) = delete;
    UndoNoticeLog &operator=(const UndoNoticeLog &) = delete;

    QStringList lines;
};

// Runs the edit as one user event (its group is closed after it) and
// succeeds when the history holds exactly one group more than before.
testing::AssertionResult madeOneUndoGroup(OVUndoManager &undoManager, const std::function<void()> &edit);

// Undoes the newest group and succeeds when exactly the expected notices
// were posted, in that order.
testing::AssertionResult undoPostsExactly(OVUndoManager &undoManager, UndoNoticeLog &log, const QStringList &expected);

} // namespace quiblet::test
