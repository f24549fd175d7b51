// Where dragged keys land and which rows a source shows, as tables.

#include "app/timeline/keyframes/KeyFrameMoves.h"
#include "app/timeline/keyframes/KeyFrameRows.h"

#include <gtest/gtest.h>

using namespace timeline;

TEST(KeyFrameMoves, SingleMoveRoundsThenHoldsGroupMoveHoldsThenRounds)
{
    // 48 points per second; x is a mark's centre. A source 4.96 s long
    // shows the difference: a single key stops at its end, a group key
    // rounds past it to 5.0.
    struct Row {
        const char *name;
        double x;
        double duration;
        float single;
        float group;
    };
    for (const Row &row : {Row{"1.25 s rounds half up", 60, 5, 1.3f, 1.3f},
                           Row{"1.249 s rounds down", 59.952, 5, 1.2f, 1.2f},
                           Row{"past the end", 300, 5, 5.0f, 5.0f},
                           Row{"before the start", -30, 5, 0.0f, 0.0f},
                           Row{"just after the start", 2.3, 5, 0.0f, 0.0f},
                           Row{"near an odd end", 239.52, 4.96, 4.96f, 5.0f},
                           Row{"past an odd end", 260, 4.96, 4.96f, 5.0f}}) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(singleMoveTime(row.x, 48, row.duration), row.single);
        EXPECT_FLOAT_EQ(groupMoveTime(row.x, 48, row.duration), row.group);
    }
}

TEST(KeyFrameMoves, ShiftSnapsToThePlayheadWithin36Points)
{
    // A layer starting at 10 s, the playhead at 12 s: 96 points into the
    // layer at 48 points per second.
    struct Row {
        const char *name;
        double x;
        double expected;
    };
    for (const Row &row : {Row{"4 before", 92, 96}, Row{"35.9 after", 131.9, 96}, Row{"36 after", 132, 132},
                           Row{"35.9 before", 60.1, 96}, Row{"far", 10, 10}}) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(playheadSnappedX(row.x, 48, 10, 12), row.expected);
    }
}

TEST(KeyFrameMoves, ConnectingBarSpansTheKeysWithEightPointsBeyond)
{
    EXPECT_EQ(connectingBarRect(1.0f, 2.0f, 48), QRectF(40, 0, 64, 17));
}

TEST(KeyFrameRows, TitlesAndNamesMapBothWays)
{
    struct Row {
        const char *title;
        const char *name;
    };
    for (const Row &row : {Row{"Anchor Points", "Anchor"}, Row{"Position", "Position"}, Row{"Rotation", "Rotation"},
                           Row{"Scale", "Scale"}, Row{"Opacity", "Opacity"}, Row{"Audio Levels", "AudioLevel"}}) {
        EXPECT_EQ(keyFrameNameWithTitle(QString::fromLatin1(row.title)), QString::fromLatin1(row.name));
        EXPECT_EQ(rowTitleWithKeyFrameName(QString::fromLatin1(row.name)), QString::fromLatin1(row.title));
    }
    EXPECT_TRUE(keyFrameNameWithTitle(QStringLiteral("Anchor")).isEmpty());
    EXPECT_TRUE(rowTitleWithKeyFrameName(QStringLiteral("Anchor Points")).isEmpty());
}
