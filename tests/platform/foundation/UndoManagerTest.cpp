/*
 * Drives an undo manager with a small value type whose inverse goes through the same setter, so
 * running an undo registers the step that redo needs. Steps collect in a group until the event
 * ends or endUndoGrouping() closes it, and counts are checked after that point.
 */
#include "platform/foundation/UndoManager.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using platform::UndoManager;

namespace {

// A value whose setter registers its own inverse, the way model edits do.
struct Value {
    UndoManager &undo;
    int current = 0;
    void set(int v)
    {
        const int old = current;
        // Captures the value from before the assignment. The captured `this` must still exist when
        // an undo or redo runs.
        undo.registerUndo(this, [this, old] { set(old); });
        current = v;
    }
};

} // namespace

TEST(UndoManager, OneGroupPerEventAndUndoRedoAlternate)
{
    UndoManager undo;
    Value value{undo};
    value.set(1);
    value.set(2); // same event: same group
    QCoreApplication::processEvents(); // the event ends
    value.set(3);
    // No event is processed after set(3), so its group is closed by hand.
    undo.endUndoGrouping();

    EXPECT_EQ(undo.undoCount(), 2);
    undo.undo();
    EXPECT_EQ(value.current, 2);
    undo.undo();
    EXPECT_EQ(value.current, 0); // both steps of the first event
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoCount(), 2);
    undo.redo();
    EXPECT_EQ(value.current, 2);
    undo.redo();
    EXPECT_EQ(value.current, 3);
    undo.undo();
    EXPECT_EQ(value.current, 2);
}

TEST(UndoManager, NewRegistrationClearsRedo)
{
    UndoManager undo;
    Value value{undo};
    value.set(1);
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    value.set(5);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    // The first undo went back to 0, so set(5) recorded 0 as its old value.
    EXPECT_EQ(value.current, 0);
}

TEST(UndoManager, KeepsTwentyGroupsAndDropsTheOldest)
{
    UndoManager undo;
    Value value{undo};
    for (int i = 1; i <= 21; ++i) {
        value.set(i);
        undo.endUndoGrouping();
    }
    EXPECT_EQ(undo.undoCount(), 20);
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(value.current, 1); // the group that set 1 was dropped
}

TEST(UndoManager, RemovesAllOrAllOfOneTarget)
{
    UndoManager undo;
    Value a{undo}, b{undo};
    a.set(1);
    b.set(1);
    undo.endUndoGrouping();
    b.set(2);
    undo.endUndoGrouping();
    // The first group holds steps of both values and survives with a's step alone.
    undo.removeAllActions(&b);
    EXPECT_EQ(undo.undoCount(), 1); // the group holding only b is gone
    undo.undo();
    EXPECT_EQ(a.current, 0);
    EXPECT_EQ(b.current, 2);

    a.set(7);
    undo.endUndoGrouping();
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, ExplicitGroupsNestAndUndoWithNothingDoesNothing)
{
    UndoManager undo;
    Value value{undo};
    undo.undo();
    undo.redo();
    undo.beginUndoGrouping();
    value.set(1);
    undo.beginUndoGrouping();
    value.set(2);
    // Closing the inner group leaves the outer one open, so set(3) still joins it. The recorded
    // old values 0, 1, 2 are restored newest first, which ends at 0.
    undo.endUndoGrouping();
    value.set(3);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    EXPECT_EQ(value.current, 0);
}
