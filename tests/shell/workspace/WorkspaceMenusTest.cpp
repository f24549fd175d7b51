// The workspace's menus and shortcuts as data: the speed change, the
// aspect sizes of each preset, the menus' anchors, and the key table
// through the one key-code table.

#include "app/shell/workspace/WorkspaceMenus.h"
#include "app/shell/workspace/WorkspaceRules.h"
#include "platform/ui/MacKeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shell::workspace;

namespace {

// Checks the workspace's menu and shortcut rules by calling plain functions with tables of inputs,
// without creating a widget. The tests share no state and can run in any order. Sizes are looked
// up by a title from aspectRatioTitles() together with a size type, anchors by menu identifier,
// and keys in two steps: macKeyCode turns the Qt key into a code, which shortcutFor then reads
// with the modifiers.
TEST(WorkspaceMenus, SpeedChanges)
{
    struct Row {
        double duration, speed, newSpeed;
        double expectedDuration, offset;
        float factor;
    };
    // The new duration is duration * speed / newSpeed, the offset is new minus old duration, and
    // the factor is speed / newSpeed. For the last row 3 * 2.0 / 0.5 = 12, the offset is 12 - 3 =
    // 9 and the factor 4.
    const Row rows[] = {{10, 1.0, 0.5, 20, 10, 2.0f}, {20, 0.5, 1.0, 10, -10, 0.5f}, {3, 2.0, 0.5, 12, 9, 4.0f}};
    for (const Row &row : rows) {
        const auto change = speedChange(row.duration, row.speed, row.newSpeed);
        ASSERT_TRUE(change.has_value());
        EXPECT_DOUBLE_EQ(change->duration, row.expectedDuration);
        EXPECT_DOUBLE_EQ(change->offset, row.offset);
        EXPECT_FLOAT_EQ(change->factor, row.factor);
    }
    // A new speed that is zero, negative, infinite or not a number must give no value, so a caller
    // has to test the result before reading it.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(speedChange(10, 1, bad).has_value()) << bad;
}

TEST(WorkspaceMenus, AspectSizesOfEachPreset)
{
    // The first index is the size type, the second the row in aspectRatioTitles(), so reordering
    // the titles breaks this table. The shorter side stays fixed within a type: for type 1 it is
    // 1200, and 16:9 gives 1200 * 16 / 9 = 2133.33.
    const QSizeF expected[4][5] = {
        {{1080, 1440}, {1080, 1080}, {1440, 1080}, {1080, 1920}, {1920, 1080}},
        {{1200, 1600}, {1200, 1200}, {1600, 1200}, {1200, 2133.3333333333335}, {2133.3333333333335, 1200}},
        {{720, 960}, {720, 720}, {960, 720}, {720, 1280}, {1280, 720}},
        {{1080, 1440}, {1080, 1080}, {1440, 1080}, {1080, 1920}, {1920, 1080}},
    };
    for (int type = 0; type < 4; ++type)
        for (int row = 0; row < 5; ++row) {
            const auto size = aspectSize(aspectRatioTitles()[row], type);
            ASSERT_TRUE(size.has_value());
            EXPECT_NEAR(size->width(), expected[type][row].width(), 1e-6) << type << " " << row;
            EXPECT_NEAR(size->height(), expected[type][row].height(), 1e-6) << type << " " << row;
        }
    // Type 7 has no preset. The two functions report that differently: aspectSize returns no
    // value, while sizeWithCreatType returns 0 by 0, which is not equal to a default QSizeF of -1
    // by -1.
    EXPECT_FALSE(aspectSize(QStringLiteral("16  :  9"), 7).has_value());
    EXPECT_EQ(sizeWithCreatType(7), QSizeF(0, 0));
}

TEST(WorkspaceMenus, AnchorsInTheButtonsParent)
{
    // The 230 is y + height; QRect::bottom() returns 229 for this rectangle.
    const QRect button(100, 200, 40, 30); // bottom 230
    EXPECT_EQ(menuAnchor(kChangeSpeedMenu, button), QPoint(120, 200));
    // The slow and fast menus share x 210, and the fast one sits 25 lower.
    EXPECT_EQ(menuAnchor(kSlowSpeedMenu, button), QPoint(210, 270));
    EXPECT_EQ(menuAnchor(kFastSpeedMenu, button), QPoint(210, 295));
    EXPECT_EQ(menuAnchor(kAspectRatioMenu, button), QPoint(100, 213));
    EXPECT_EQ(menuAnchor(kViewerScaleMenu, button), QPoint(90, 215));
    EXPECT_EQ(menuAnchor(kObjectTypeMenu, button), QPoint(20, 0));
    EXPECT_EQ(menuDirection(kObjectTypeMenu), 1);
    EXPECT_EQ(menuDirection(kAspectRatioMenu), 0);
    // An unknown identifier yields zero rows instead of an error.
    EXPECT_EQ(menuRowCount(QStringLiteral("Other")), 0);
}

TEST(WorkspaceMenus, TheKeyTable)
{
    EXPECT_EQ(platform::macKeyCode(Qt::Key_Z), 6);
    EXPECT_EQ(platform::macKeyCode(Qt::Key_Space), 49);
    // A key without an entry gives -1. Zero could not serve for that, because it is the Mac code
    // of the A key.
    EXPECT_EQ(platform::macKeyCode(Qt::Key_F35), -1);
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Shortcut expected;
    };
    // Modifiers are not all matched exactly. Shift+T still shows text with Control held, and S
    // with Alt still selects the cursor, but Control+L stops matching once Alt is added. Shift
    // decides between the two meanings of T, S and B.
    const Row rows[] = {
        {Qt::Key_T, Qt::ShiftModifier, Shortcut::ShowText},
        {Qt::Key_M, Qt::ShiftModifier, Shortcut::ShowMusic},
        {Qt::Key_B, Qt::ShiftModifier, Shortcut::ShowBrush},
        {Qt::Key_S, Qt::ShiftModifier, Shortcut::ShowSticker},
        {Qt::Key_R, Qt::ShiftModifier, Shortcut::ShowRecording},
        {Qt::Key_A, Qt::ShiftModifier, Shortcut::ShowAll},
        {Qt::Key_T, Qt::ShiftModifier | Qt::ControlModifier, Shortcut::ShowText},
        {Qt::Key_L, Qt::ControlModifier, Shortcut::ToggleLibrary},
        {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier, Shortcut::None},
        {Qt::Key_Equal, Qt::ControlModifier, Shortcut::ZoomIn},
        {Qt::Key_Minus, Qt::ControlModifier, Shortcut::ZoomOut},
        {Qt::Key_S, Qt::NoModifier, Shortcut::CursorSelect},
        {Qt::Key_S, Qt::AltModifier, Shortcut::CursorSelect},
        {Qt::Key_T, Qt::NoModifier, Shortcut::CursorTrim},
        {Qt::Key_P, Qt::NoModifier, Shortcut::CursorMove},
        {Qt::Key_B, Qt::MetaModifier, Shortcut::CursorBlade},
        {Qt::Key_Z, Qt::NoModifier, Shortcut::CursorZoom},
        {Qt::Key_Slash, Qt::NoModifier, Shortcut::ResetScale},
        {Qt::Key_F, Qt::NoModifier, Shortcut::AutoFit},
        {Qt::Key_Space, Qt::NoModifier, Shortcut::Play},
        {Qt::Key_Q, Qt::NoModifier, Shortcut::None},
    };
    for (const Row &row : rows)
        EXPECT_EQ(shortcutFor(platform::macKeyCode(row.key), row.modifiers), row.expected) << row.key;
}

} // namespace
