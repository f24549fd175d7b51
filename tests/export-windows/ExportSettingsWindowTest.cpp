// The export settings window: its first values, the resolution lists, the
// value menus, the destinations, the save panel with its replace question,
// and one time-span dialog at a time.

#include "app/export/windows/ExportChoices.h"
#include "app/export/windows/ExportSetWindowController.h"
#include "app/export/windows/TimeSpanWindowController.h"
#include "app/model/document/VideoDataManager.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "tests/export-windows/WindowShots.h"
#include "tests/support/AlertAnswers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Shows the settings window over a project that has no media, since nothing is rendered here. The
// controller's export action is replaced by a counter, so a test can tell when the save panel's
// answer would have led to an export. The tests set values through the controller and read the
// fields back.
class ExportSettings : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir().mkpath(m_folder.filePath(QStringLiteral("Trip")));
        // The folder's name is what the window later shows as the project name, "Trip".
        m_project = std::make_shared<VideoDataManager>(m_folder.filePath(QStringLiteral("Trip")));
        m_project->setVideoSize(QSizeF(1920, 1080));
        m_project->setVideoCreatSizeType(3);
        m_project->setPlayDuration(42.5);
        m_project->setFrameRate(30);
        m_controller.setVideoData(m_project);
        m_controller.setExportAction([this] { ++m_exports; });
        m_controller.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller.window()));
    }
    // Looks through all top-level widgets, and takes only a visible dialog, because a closed one
    // may still exist for a while. Null means that none is open, so the result can serve directly
    // as a wait condition.
    static QFileDialog *savePanel()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *panel = qobject_cast<QFileDialog *>(widget); panel && panel->isVisible()) return panel;
        return nullptr;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    ExportSetWindowController m_controller;
    int m_exports = 0;
};

TEST_F(ExportSettings, FirstValuesAtThirtyFramesASecond)
{
    EXPECT_EQ(m_controller.formatTF()->text(), QStringLiteral("H.264 (*.mp4 )"));
    // The field starts at 24 although the project runs at 30.
    EXPECT_EQ(m_controller.frameRateTF()->text(), QStringLiteral("24"));
    EXPECT_EQ(m_controller.resolutionTF()->text(), QString::fromUtf8("HD 1080p ( 1920 × 1080 )"));
    // One decimal is kept, so 42.5 seconds ends in "42.5".
    EXPECT_EQ(m_controller.durationTF()->text(), QStringLiteral("00:00:42.5"));
    EXPECT_EQ(m_controller.exportType(), 0);
    EXPECT_DOUBLE_EQ(m_controller.startTotalTime(), 0);
    EXPECT_DOUBLE_EQ(m_controller.endTotalTotalTime(), 42.5);
    EXPECT_EQ(m_controller.projectName(), QStringLiteral("Trip"));
    EXPECT_EQ(m_controller.projectTitleWithIdentifier(exportwindows::kFormatIdentifier),
              (QStringList{"H.264 (*.mp4 )", "QuickTime ( *.mov )"}));
    EXPECT_EQ(m_controller.projectTitleWithIdentifier(exportwindows::kFrameRateIdentifier),
              (QStringList{"15", "24", "25", "30", "60"}));
    saveWindowShot(m_controller.window(), QStringLiteral("export-settings"));
}

// Needs no window: resolutionsFor is a free function of the size and the size type. Titles are
// compared in order, and then the exact size of the first entry.
TEST(ExportResolutions, TheListsOfEachSizeType)
{
    struct Row {
        QSizeF size;
        int type;
        QStringList titles;
        QSizeF firstSize;
    };
    // Titles show whole pixels while sizes keep the fraction: for 1080 x 1920 the first height is
    // 1920 x 4 / 9 = 853.33, shown as 853. The same 1280 x 720 gives three entries for type 2 and
    // none for type 7, which has no list.
    const Row rows[] = {
        {{1920, 1080}, 3,
         {"SD 480p ( 854 × 480 )", "Large 540p ( 960 × 540 )", "HD 720p ( 1280 × 720 )", "HD 1080p ( 1920 × 1080 )"},
         {854, 480}},
        {{1600, 1200}, 1,
         {"480p ( 640 × 480 )", "720p ( 1024 × 768 )", "iPad ( 1200 × 900 )", "iPad Pro ( 1600 × 1200 )"},
         {640, 480}},
        {{1080, 1920}, 0,
         {"480p ( 480 × 853 )", "540p ( 540 × 960 )", "720p ( 720 × 1280 )", "1080p ( 1080 × 1920 )"},
         {480, 1920.0 * 4 / 9}},
        {{1280, 720}, 2, {"SD 480p ( 854 × 480 )", "Large 540p ( 960 × 540 )", "HD 720p ( 1280 × 720 )"}, {854, 480}},
        {{1280, 720}, 7, {}, {}},
    };
    for (const Row &row : rows) {
        const auto list = exportwindows::resolutionsFor(row.size, row.type);
        QStringList titles;
        for (const auto &entry : list) titles << entry.title;
        QStringList expected;
        for (const QString &title : row.titles) expected << QString::fromUtf8(title.toUtf8());
        EXPECT_EQ(titles, expected) << row.type;
        // The row of type 7 expects an empty list, and front() on an empty list is undefined.
        if (!list.empty()) {
            EXPECT_DOUBLE_EQ(list.front().size.width(), row.firstSize.width()) << row.type;
            EXPECT_DOUBLE_EQ(list.front().size.height(), row.firstSize.height()) << row.type;
        }
    }
}

TEST_F(ExportSettings, MenusWriteTheChoiceAndDestinationsShowTheirSite)
{
    m_controller.frameRateSeletedAction();
    ToolMenuView *menu = nullptr;
    // The menu is found by search among all widgets, not only top-level ones. If several were
    // visible the last one found would be taken, so the identifier is checked next.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *found = dynamic_cast<ToolMenuView *>(widget); found && found->isVisible()) menu = found;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->identifier(), exportwindows::kFrameRateIdentifier);
    EXPECT_TRUE(m_controller.configureOfCellIndex(1, menu).isSelected); // "24", the field's text
    EXPECT_FALSE(m_controller.configureOfCellIndex(3, menu).isSelected);
    // Index 3 in 15, 24, 25, 30, 60 is "30". The menu is passed along, and the choice lands in the
    // frame rate field.
    m_controller.selectIndex(3, true, menu);
    EXPECT_EQ(m_controller.frameRateTF()->text(), QStringLiteral("30"));
    menu->close();

    m_controller.chooseDestination(2);
    EXPECT_EQ(m_controller.exportType(), 2);
    EXPECT_EQ(m_controller.shareDesLabel()->text(), QStringLiteral("Share video to Youtube"));
    EXPECT_FALSE(m_controller.platformView()->pixmap().isNull());
    // Going back to 0 changes the export type but leaves the label as it was, so it still names
    // the site chosen before.
    m_controller.chooseDestination(0);
    EXPECT_EQ(m_controller.exportType(), 0);
    EXPECT_EQ(m_controller.shareDesLabel()->text(), QStringLiteral("Share video to Youtube"));
}

// The rows share one controller, so the export count carries over from row to row: 1 after "Yes",
// still 1 after "Cancel", and 2 when no file is in the way.
TEST_F(ExportSettings, TheReplaceQuestionForEitherFileAndOneTimeSpanDialog)
{
    struct Row {
        const char *existing;
        const char *answer; // to the replace question; nullptr: not asked
    };
    int expectedExports = 0;
    // The name picked is "clip" without an ending, so a file of either format must bring up the
    // question. The format still stands at mp4, yet clip.mov is asked about too.
    for (const Row &row : {Row{"clip.mov", "Yes"}, Row{"clip.mp4", "Cancel"}, Row{nullptr, nullptr}}) {
        SCOPED_TRACE(row.existing ? row.existing : "none");
        QTemporaryDir target;
        if (row.existing) {
            QFile file(target.filePath(QLatin1String(row.existing)));
            // Opening for writing creates the file; it stays empty and is closed at the end of the
            // block.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_controller.nameMoreAction();
        QFileDialog *panel = nullptr;
        // The condition stores the panel as it tests it, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&panel] { return (panel = savePanel()) != nullptr; }));
        panel->selectFile(target.filePath(QStringLiteral("clip")));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(panel)->accept();
        QCoreApplication::processEvents();
        if (row.answer) {
            EXPECT_EQ(quiblet::test::alertText(),
                      QStringLiteral("File name already exists. Do you want to replace the existing file?"));
            ASSERT_TRUE(quiblet::test::answerAlert(QLatin1String(row.answer)));
        }
        if (!row.answer || QLatin1String(row.answer) == QLatin1String("Yes")) {
            ++expectedExports;
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_exports == expectedExports; }));
            // The path is kept without an ending, just as it was picked.
            EXPECT_EQ(m_controller.saveFilePath(), target.filePath(QStringLiteral("clip")));
            EXPECT_EQ(m_controller.projectName(), QStringLiteral("clip"));
        } else {
            // Cancel opens the panel again.
            QFileDialog *again = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&again] { return (again = savePanel()) != nullptr; }));
            // The reopened panel is dismissed, or the next row's search could find it in place of
            // its own.
            again->reject();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(m_exports, 2);

    m_controller.durationEditAction();
    TimeSpanWindowController *first = m_controller.timeSpanWindoController();
    ASSERT_NE(first, nullptr);
    // A second request while the dialog is open must give back the same one.
    m_controller.durationEditAction();
    EXPECT_EQ(m_controller.timeSpanWindoController(), first);
    first->setStartTime(2);
    first->setEndTime(10);
    // Done clears the controller's pointer, so the dialog is not used after this. The duration
    // becomes 10 - 2 = 8 seconds, "00:00:08.0".
    first->doneAction();
    EXPECT_EQ(m_controller.timeSpanWindoController(), nullptr);
    EXPECT_EQ(m_controller.durationTF()->text(), QStringLiteral("00:00:08.0"));
    EXPECT_DOUBLE_EQ(m_controller.startTotalTime(), 2);
    EXPECT_DOUBLE_EQ(m_controller.endTotalTotalTime(), 10);
}

} // namespace
