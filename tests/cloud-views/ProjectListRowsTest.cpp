// What each row shows: the folder date as GNU date writes it, the play
// length, the picture on the background colour, the cloud state and
// transfer texts with the row heights, the more menu signed in and out,
// and a list of 500 projects that keeps few row widgets.

#include "tests/cloud-views/ProjectListFixture.h"

#include "app/cloud/views/ProjectRowPictures.h"
#include "app/member/OVMember.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/RecyclingListView.h"
#include "app/shell/widgets/StatusButton.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

using quiblet::test::runTool;

namespace {

// "MMM dd,yyyy K:mm aa" from GNU date's fields, K being the hour mod 12.
QString dateOfTouched(const QString &when)
{
    const quiblet::test::ToolResult fields =
        runTool(QStringLiteral("date"), {QStringLiteral("-d"), when, QStringLiteral("+%b|%d|%Y|%H|%M|%p")});
    const QStringList parts = QString::fromUtf8(fields.out).trimmed().split(QLatin1Char('|'));
    // A failed run leaves no six fields, so the result is an empty string, which the caller checks
    // for before comparing.
    if (parts.size() != 6) return {};
    // For 2026-03-04 12:05:00 the fields are Mar, 04, 2026, 12, 05 and PM; 12 % 12 is 0, which
    // gives "Mar 04,2026 0:05 PM". The minutes stay text so that 05 keeps its zero.
    return QStringLiteral("%1 %2,%3 %4:%5 %6")
        .arg(parts[0], parts[1], parts[2])
        .arg(parts[3].toInt() % 12)
        .arg(parts[4], parts[5]);
}

} // namespace

TEST_F(ProjectListFixture, RowsShowTheFolderDateLengthAndPicture)
{
    // One project has a clip far larger than a row, so its picture must be scaled down; the other
    // has no clip and shows its colour alone.
    makeProject(QStringLiteral("Noon"), QSize(1920, 1080), Qt::blue);
    makeProject(QStringLiteral("Night"), QSize(), Qt::green);
    struct Row {
        const char *project;
        const char *touched;
    };
    // Both times fall in the hour that wraps to 0, one after noon and one after midnight, so only
    // AM and PM tell them apart.
    const Row rows[] = {{"Noon", "2026-03-04 12:05:00"}, {"Night", "2025-11-30 00:07:00"}};
    // The dates are set after the projects are saved, since writing into a folder changes its
    // modification time, and before the list reads them.
    for (const Row &row : rows)
        ASSERT_TRUE(runTool(QStringLiteral("touch"),
                            {QStringLiteral("-d"), QString::fromLatin1(row.touched),
                             m_projects + QLatin1Char('/') + QLatin1String(row.project)})
                        .ok());
    makeList();
    for (const Row &row : rows) {
        FileTableCell *cell = cellNamed(QLatin1String(row.project));
        ASSERT_NE(cell, nullptr) << row.project;
        const QString expected = dateOfTouched(QString::fromLatin1(row.touched));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(cell->dateLabel()->text(), expected) << row.project;
    }
    // A fixed text as well, because the expected values above are computed by the helper and would
    // share any mistake in it.
    EXPECT_EQ(cellNamed(QStringLiteral("Noon"))->dateLabel()->text(), QStringLiteral("Mar 04,2026 0:05 PM"));

    // The picture arrives at row size; a project without clips shows its
    // colour only. Its length follows the project without a reload.
    FileTableCell *noon = cellNamed(QStringLiteral("Noon"));
    // The picture is not there as soon as the list is shown, so the test runs the event loop until
    // the row has it.
    ASSERT_TRUE(waitFor([noon] { return !noon->shownPicture().isNull(); }));
    EXPECT_LE(noon->shownPicture().width(), FileTableCell::kPictureWidth);
    EXPECT_LE(noon->shownPicture().height(), FileTableCell::kPictureHeight);
    FileTableCell *night = cellNamed(QStringLiteral("Night"));
    EXPECT_TRUE(night->shownPicture().isNull());
    const QImage shot = m_window->grab().toImage();
    // The shot covers the whole window, so a point inside the row has to be mapped to window
    // coordinates before its pixel is read.
    const QPoint nightPicture = night->mapTo(m_window.get(), night->pictureRect().center());
    EXPECT_EQ(shot.pixelColor(nightPicture), QColor(Qt::green));
    const QPoint noonPicture = noon->mapTo(m_window.get(), noon->pictureRect().center());
    // This is the fill colour of the saved clip, not the project's blue, so the picture is drawn
    // over the background.
    EXPECT_EQ(shot.pixelColor(noonPicture), QColor(200, 60, 30));
    // The names are white on the list's dark ground, not on white.
    const QPoint besideName = night->mapTo(m_window.get(), QPoint(night->width() - 4, night->height() - 4));
    EXPECT_EQ(shot.pixelColor(besideName), QColor(44, 44, 44));
    // The change is made on the store's project, not on the row, and the label is read straight
    // away: the row has to follow its project without the event loop running.
    projectNamed(QStringLiteral("Night"))->setPlayDuration(75.5);
    EXPECT_EQ(night->durationLabel()->text(), GeneralModel::timeStringWithSeconds(75.5));
    saveShot(QStringLiteral("project-list-rows"));
}

TEST_F(ProjectListFixture, CloudStateAndTransferTextsWithTheRowHeights)
{
    makeProject(QStringLiteral("Alpha"));
    makeProject(QStringLiteral("Beta"));
    makeList();
    FileTableCell *alpha = cellNamed(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(m_list->tableView()->rowHeight(), 80);
    EXPECT_EQ(alpha->height(), 80);
    // A row may have no such view yet or keep a hidden one; both count as not shown.
    EXPECT_TRUE(!alpha->cloudStatusView() || !alpha->cloudStatusView()->isVisible());
    EXPECT_TRUE(!alpha->syncStatusView() || !alpha->syncStatusView()->isVisible());

    GeneralModel::shared().setIsGetSyncCloudStatus(true);
    // Looked up again, as nothing promises that the same widget still shows Alpha after the row
    // height changes.
    alpha = cellNamed(QStringLiteral("Alpha"));
    EXPECT_EQ(alpha->height(), 100);
    EXPECT_TRUE(alpha->cloudStatusView()->isVisible());
    // Never uploaded: state 0 shows as 1.
    EXPECT_EQ(alpha->cloudStatusLabel()->text(), QStringLiteral("Device"));

    struct Row {
        int status;
        float progress;
        const char *text;
    };
    const auto project = projectNamed(QStringLiteral("Alpha"));
    // Progress is cut to whole percents, not rounded: 0.456 shows 45 where rounding would give 46,
    // and 0.999 stays at 99 instead of reading 100 before the end. Status 1 is an upload, 2 a
    // download.
    for (const Row &row : {Row{1, 0.0f, "Uploading...0%"}, Row{2, 0.456f, "Download...45%"},
                           Row{1, 0.999f, "Uploading...99%"}}) {
        project->setSyncStatus(row.status);
        project->setProgress(row.progress);
        EXPECT_EQ(alpha->syncStatusLabel()->text(), QString::fromLatin1(row.text));
        EXPECT_TRUE(alpha->syncStatusView()->isVisible());
        // The transfer text takes the place of the cloud state, and the more button is off for as
        // long as the transfer lasts.
        EXPECT_FALSE(alpha->cloudStatusView()->isVisible());
        EXPECT_FALSE(alpha->editBtn()->isEnabled());
    }
    saveShot(QStringLiteral("project-list-transfer"));
    // Status 0 alone ends the transfer display; the progress is still 0.999 from the last round.
    project->setSyncStatus(0);
    EXPECT_TRUE(alpha->editBtn()->isEnabled());
    EXPECT_FALSE(alpha->syncStatusView()->isVisible());

    GeneralModel::shared().setIsGetSyncCloudStatus(false);
    alpha = cellNamed(QStringLiteral("Alpha"));
    EXPECT_EQ(alpha->height(), 80);
    EXPECT_FALSE(alpha->cloudStatusView()->isVisible());
}

TEST_F(ProjectListFixture, TheMoreMenuOffersUploadOnlyToAMember)
{
    makeProject(QStringLiteral("Alpha"));
    makeList();
    FileTableCell *cell = cellNamed(QStringLiteral("Alpha"));
    ASSERT_NE(cell, nullptr);
    // The order matters, because the whole list is compared; -1 stands for the separator.
    const std::vector<int> signedOut{FileTableCell::Export, FileTableCell::Rename, -1, FileTableCell::Duplicate,
                                     FileTableCell::Delete};
    QTest::mouseClick(cell->editBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([cell] { return cell->menu() && cell->menu()->isVisible(); }));
    EXPECT_EQ(menuEntries(cell), signedOut);
    // The button stays selected just while its menu is open; closing the menu must clear it.
    EXPECT_TRUE(cell->editBtn()->isSelected());
    // The menu opens at the button's lower-left corner.
    EXPECT_EQ(cell->menu()->pos(), cell->editBtn()->mapToGlobal(QPoint(0, cell->editBtn()->height())));
    saveShot(QStringLiteral("project-list-menu"));
    cell->menu()->close();
    EXPECT_FALSE(cell->editBtn()->isSelected());

    // The member is set while the list and this row already exist, so the next click has to build
    // the menu from the current sign-in state.
    m_server->setMember(std::make_shared<OVMember>(m_server.get()));
    QTest::mouseClick(cell->editBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([cell] { return cell->menu() && cell->menu()->isVisible(); }));
    // Signing in may only put Upload in front; the other entries and their order must stay as they
    // were.
    std::vector<int> signedIn{FileTableCell::Upload};
    signedIn.insert(signedIn.end(), signedOut.begin(), signedOut.end());
    EXPECT_EQ(menuEntries(cell), signedIn);
    cell->menu()->close();
    m_server->setMember(nullptr);
}

TEST_F(ProjectListFixture, FiveHundredProjectsKeepFewRowWidgets)
{
    // Padding to three digits (7 becomes P007) makes the order by name match the order by number,
    // so P000 and P499 are the two ends. Without a picture size no image files are written.
    for (int i = 0; i < 500; ++i) makeProject(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QSize());
    makeList(800);
    RecyclingListView *table = m_list->tableView();
    // Rows are 80 high here, so about ten fill a window of 800. The limit of 30 leaves room for
    // spare rows, yet is far below the 500 projects.
    EXPECT_LE(table->madeRowCount(), 30);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    // Lets the list handle the scroll before its rows are looked up.
    QCoreApplication::processEvents();
    EXPECT_NE(cellNamed(QStringLiteral("P499")), nullptr);
    EXPECT_TRUE(cellNamed(QStringLiteral("P499"))->isVisible());
    EXPECT_LE(table->madeRowCount(), 30);
    // Scrolling back and forth makes no more widgets.
    for (int value = table->verticalScrollBar()->maximum(); value >= 0; value -= 370) {
        // A step of 370 is no multiple of the row height, so the stops cut the rows at changing
        // offsets.
        table->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }
    EXPECT_LE(table->madeRowCount(), 30);
    // The last stop lies somewhere from 0 to 369, not necessarily at the top, so this asks only
    // that the first project has a row widget, not that it is visible.
    EXPECT_NE(cellNamed(QStringLiteral("P000")), nullptr);
}
