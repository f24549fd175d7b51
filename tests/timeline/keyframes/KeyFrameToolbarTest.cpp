// The keyframe toolbar: its tagged rows, tooltips and the three
// arrangements beside panels 20, 80 and 100 points high, by grab.

#include "app/model/sources/OVSource.h"
#include "app/timeline/keyframes/KeyFrameToolbar.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// The picture a row view shows alone.
QImage rowPicture(QWidget *view)
{
    // QImage equality also compares the pixel format, so every grab is brought to the same one
    // before pictures are compared.
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(KeyFrameToolbar, TagsTooltipsAndTheAudioIcon)
{
    KeyFrameToolbar toolbar;
    // Indexed by tag - 7200, so the order must follow the tags: 7203 reads entry 3, the Scale
    // text.
    const char *tips[] = {"Anchor Point", "Position", "Rotation", "Scale (unit: pixel)", "Opacity"};
    for (int tag = 7200; tag <= 7204; ++tag) {
        // Stops the test on a null view, since the next line dereferences it.
        ASSERT_NE(toolbar.viewWithTag(tag), nullptr) << tag;
        EXPECT_EQ(toolbar.viewWithTag(tag)->toolTip(), QString::fromLatin1(tips[tag - 7200]));
    }
    EXPECT_EQ(toolbar.firstIcon(), toolbar.viewWithTag(7204));
    EXPECT_EQ(toolbar.rotateView(), toolbar.viewWithTag(7202));

    // Taken before any source is set. The type 3 source must change this picture and the type 4
    // source must bring it back exactly, so a toolbar can be reused for another source.
    const QImage opacity = rowPicture(toolbar.firstIcon());
    toolbar.setSource(quiblet::test::makeSource("M", 3, 0, 8));
    EXPECT_EQ(toolbar.firstIcon()->toolTip(), QStringLiteral("Volume"));
    EXPECT_NE(rowPicture(toolbar.firstIcon()), opacity);
    toolbar.setSource(quiblet::test::makeSource("T", 4, 0, 8));
    EXPECT_EQ(toolbar.firstIcon()->toolTip(), QStringLiteral("Opacity"));
    EXPECT_EQ(rowPicture(toolbar.firstIcon()), opacity);
}

TEST(KeyFrameToolbar, ThreeArrangementsShowTheRowsBesideThePanel)
{
    struct Row {
        const char *name;
        const char *kind;
        int type;
        bool isVideoClip;
        int height;
        // Each row is 20 points high, so the height above is 20 times the number of tags: 4 tags
        // make 80.
        std::vector<int> tags; // from the top
    };
    const Row rows[] = {
        {"music", "M", 3, false, 20, {7204}},
        {"video clip", "V", 1, true, 80, {7200, 7201, 7203, 7204}},
        {"text layer", "T", 4, false, 100, {7200, 7201, 7202, 7203, 7204}},
    };
    QWidget window;
    window.resize(400, 300);
    // The timeline's dark ground, for the screenshot.
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    window.setPalette(dark);
    window.setAutoFillBackground(true);
    int x = 0;
    // Kept in the order of the table, so index i pairs a toolbar with its row; the window is their
    // parent and deletes them.
    std::vector<KeyFrameToolbar *> toolbars;
    for (const Row &row : rows) {
        auto *toolbar = new KeyFrameToolbar(&window);
        toolbar->setGeometry(x, 10, 110, row.height);
        toolbar->setSource(quiblet::test::makeSource(row.kind, row.type, 0, 4));
        toolbar->setIsVideoClip(row.isVideoClip);
        toolbars.push_back(toolbar);
        x += 120;
    }
    // A child of a hidden window always reports itself invisible, so the last check of this test
    // means something only once the window is shown.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDir().mkpath(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR"));
    window.grab().save(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR") + QStringLiteral("/keyframe-toolbars.png"));

    // Every icon differs from the others.
    for (int a = 7200; a <= 7204; ++a)
        for (int b = a + 1; b <= 7204; ++b)
            EXPECT_NE(rowPicture(toolbars[2]->viewWithTag(a)), rowPicture(toolbars[2]->viewWithTag(b))) << a << b;

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        KeyFrameToolbar *toolbar = toolbars[i];
        const QImage shown = toolbar->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The copies below use widget coordinates as pixel coordinates, which holds only when the
        // grab has one pixel per point.
        ASSERT_EQ(shown.height(), row.height);
        for (size_t slot = 0; slot < row.tags.size(); ++slot) {
            QWidget *view = toolbar->viewWithTag(row.tags[slot]);
            // Rows close up over an omitted tag: the video clip has no 7202, so 7203 takes slot 2
            // and starts at y 40.
            EXPECT_EQ(view->geometry(), QRect(0, 20 * int(slot), 110, 20)) << row.tags[slot];
            EXPECT_EQ(shown.copy(0, 20 * int(slot), 110, 20), rowPicture(view)) << row.tags[slot];
        }
    }
    // The loop visits only the listed tags, so the video clip's left-out rotation row is checked
    // here.
    EXPECT_FALSE(toolbars[1]->rotateView()->isVisible());
}
