/*
 * Checks the geometry, cursors and hit testing of a box's resize handles with plain numbers,
 * without any widget or scene.
 */
#include "app/annotations/box/BoxHandles.h"

#include <gtest/gtest.h>

using namespace annotations;

// Indexes follow 10 + 3 * column + row, so column 2, row 1 is 17. Row 0 is the bottom one. Squares
// are 8 wide, 4 from the edge or centred: x is 4, (216 - 8) / 2 = 104 or 216 - 12 = 204.
TEST(BoxHandles, IndexesSquaresAndCursors)
{
    struct Case {
        int column;
        int row;
        int index;
        QRectF square; // of a 216 x 166 frame
        const char *cursor;
    };
    const Case cases[] = {
        {0, 0, 10, QRectF(4, 4, 8, 8), "cur_resizenortheastsouthwest"},
        {0, 1, 11, QRectF(4, 79, 8, 8), "cur_resizeeastwest"},
        {0, 2, 12, QRectF(4, 154, 8, 8), "cur_resizenorthwestsoutheast"},
        {1, 0, 13, QRectF(104, 4, 8, 8), "cur_resizenorthsouth"},
        {1, 2, 15, QRectF(104, 154, 8, 8), "cur_resizenorthsouth"},
        {2, 0, 16, QRectF(204, 4, 8, 8), "cur_resizenorthwestsoutheast"},
        {2, 1, 17, QRectF(204, 79, 8, 8), "cur_resizeeastwest"},
        {2, 2, 18, QRectF(204, 154, 8, 8), "cur_resizenortheastsouthwest"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(handleIndex(c.column, c.row), c.index);
        EXPECT_EQ(handleSquare(216, 166, c.column, c.row), c.square) << c.index;
        EXPECT_EQ(handleCursorName(c.index), QString::fromLatin1(c.cursor));
        EXPECT_TRUE(handleActive(0, c.column, c.row));
        EXPECT_EQ(handleActive(ClosesAllButBottomRight, c.column, c.row), c.index == 16) << c.index;
        // Hits are reported as column and row plus one, which frees (0, 0) to mean no handle.
        EXPECT_EQ(hitHandle(c.square.center(), 216, 166, 0), QPoint(c.column + 1, c.row + 1));
    }
    // Index 14 would be the centre, column 1 and row 1, which is not a handle.
    EXPECT_TRUE(handleCursorName(14).isEmpty());
    EXPECT_FALSE(handleActive(0, 1, 1));
}

TEST(BoxHandles, PressTestRespectsClosesTypeAndLaterHitsWin)
{
    // In the smallest frame (24 x 24) every square overlaps its neighbours:
    // the last one tested in column-then-row order wins.
    EXPECT_EQ(hitHandle(QPointF(13, 13), 24, 24, 0), QPoint(3, 3));
    // 11 is in the first two; with the centre inactive, column 1 and row 0 is the last match.
    EXPECT_EQ(hitHandle(QPointF(11, 11), 24, 24, 0), QPoint(2, 1));
    EXPECT_EQ(hitHandle(QPointF(5, 5), 24, 24, 0), QPoint(1, 1));
    // The centre of the content is no handle.
    EXPECT_EQ(hitHandle(QPointF(108, 83), 216, 166, 0), QPoint(0, 0));
    // Only the bottom-right square answers with bit 4 (alone or with others).
    for (quint64 closes : {quint64(4), quint64(5), quint64(6)}) {
        EXPECT_EQ(hitHandle(QPointF(8, 8), 216, 166, closes), QPoint(0, 0)) << closes;
        EXPECT_EQ(hitHandle(QPointF(208, 8), 216, 166, closes), QPoint(3, 1)) << closes;
    }
    // Just outside a square.
    EXPECT_EQ(hitHandle(QPointF(12.5, 8), 216, 166, 0), QPoint(0, 0));
}

TEST(BoxHandles, AnchorHiddenOnlyForExactlyBitFour)
{
    // 5, 6 and 7 contain bit 4 too but keep the anchor, so the value is compared whole, unlike the
    // handle test above.
    for (quint64 closes : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(showsAnchor(closes)) << closes;
    EXPECT_FALSE(showsAnchor(4));
}
