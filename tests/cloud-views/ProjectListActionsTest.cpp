// What the rows do: open on a click (asking while the project transfers),
// rename in place under the name rule, delete the last project, and
// follow clips coming and going in the open project.

#include "tests/cloud-views/ProjectListFixture.h"

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/RecyclingListView.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RecentDocuments.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

using quiblet::test::alertText;
using quiblet::test::answerAlert;

namespace {

// Chooses `item` in the row's menu, as a click on it would.
void choose(FileTableCell *cell, FileTableCell::MenuItem item)
{
    QTest::mouseClick(cell->editBtn(), Qt::LeftButton);
    // The menu may open after the click has returned. A failed ASSERT leaves this function only,
    // so the calling test carries on and fails in its own checks.
    ASSERT_TRUE(ProjectListFixture::waitFor([cell] { return cell->menu() && cell->menu()->isVisible(); }));
    for (QAction *action : cell->menu()->actions()) {
        // A separator holds no data, which toInt reads as 0, so it would be taken for an entry
        // whose value is 0.
        if (!action->isSeparator() && action->data().toInt() == item) {
            action->trigger();
            // Triggering an action by code, unlike a click on it, leaves the menu open.
            cell->menu()->close();
            QCoreApplication::processEvents();
            return;
        }
    }
    FAIL() << "no menu entry " << item;
}

// Types `text` key by key, letters beyond ASCII too.
void typeText(QWidget *field, const QString &text)
{
    // The letter travels as the event's text, with no key code, so Ü needs no key of its own.
    for (const QChar letter : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

QString projectIdInFile(const QString &folder)
{
    // Reads the file with Python's plistlib instead of the program's own reader, so an error
    // shared by writing and reading can't hide. A missing id prints as an empty line, which
    // becomes an empty string.
    const quiblet::test::ToolResult read = quiblet::test::runPython(
        QStringLiteral("import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb')).get('projectId',''))"),
        {folder + QStringLiteral("/quiblet.plist")});
    return QString::fromUtf8(read.out).trimmed();
}

} // namespace

TEST_F(ProjectListFixture, AClickOpensTheProjectAndNotesItsFolder)
{
    makeProject(QStringLiteral("Alpha"));
    makeProject(QStringLiteral("Beta"));
    makeList();
    int busyPosts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, GeneralModel::kProcessProjectsNotification, [&busyPosts](const platform::Notification &) { ++busyPosts; });
    // With two projects saved, Alpha is the open one at the start, so the click on Beta has to
    // change it.
    ASSERT_EQ(m_store->currentVideo()->projectName(), QStringLiteral("Alpha"));
    EXPECT_TRUE(cellNamed(QStringLiteral("Alpha"))->isHighlight());

    QTest::mouseClick(cellNamed(QStringLiteral("Beta")), Qt::LeftButton, {}, QPoint(150, 70));
    // The observer writes to a local variable, so it is removed as soon as the click has been
    // handled.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(m_store->currentVideo()->projectName(), QStringLiteral("Beta"));
    EXPECT_EQ(busyPosts, 1);
    // value(0) gives an empty string when nothing was noted, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(platform::RecentDocuments::recentDocumentPaths().value(0), projectNamed(QStringLiteral("Beta"))->projectPath());
    EXPECT_TRUE(cellNamed(QStringLiteral("Beta"))->isHighlight());
    EXPECT_FALSE(cellNamed(QStringLiteral("Alpha"))->isHighlight());
}

TEST_F(ProjectListFixture, ATransferringProjectOpensOnlyWhenTheUserCancels)
{
    makeProject(QStringLiteral("Alpha"));
    makeProject(QStringLiteral("Busy"));
    makeList();
    const auto busy = projectNamed(QStringLiteral("Busy"));
    // The job is never started. Together with status 1 it makes the project look like one being
    // uploaded, and gives the row a job to cancel.
    auto job = std::make_shared<OrvoCloudProjectSync>();
    busy->setSyncStatus(1);
    busy->setSyncModel(job);

    struct Row {
        const char *answer;
        const char *openAfter;
    };
    // The refusal comes first because it leaves Alpha open, which is the state the second round
    // needs as well. The project still counts as transferring then, so the question appears again.
    for (const Row &row : {Row{"No", "Alpha"}, Row{"Yes", "Busy"}}) {
        QTest::mouseClick(cellNamed(QStringLiteral("Busy")), Qt::LeftButton, {}, QPoint(150, 70));
        ASSERT_TRUE(waitFor([] { return !alertText().isEmpty(); }));
        EXPECT_EQ(alertText(), QStringLiteral("Cannot open the project, because we are synchronizing the project "
                                              "between your computer and Orvo Cloud. Do you wnat to cancel the "
                                              "synchronization?  "));
        ASSERT_TRUE(answerAlert(QString::fromLatin1(row.answer)));
        EXPECT_EQ(m_store->currentVideo()->projectName(), QString::fromLatin1(row.openAfter)) << row.answer;
        // Only the open project's row is highlighted, whatever was clicked.
        EXPECT_EQ(cellNamed(QStringLiteral("Busy"))->isHighlight(), QLatin1String(row.openAfter) == QLatin1String("Busy"));
        EXPECT_EQ(cellNamed(QStringLiteral("Alpha"))->isHighlight(), QLatin1String(row.openAfter) == QLatin1String("Alpha"));
    }
    // Puts the project back to idle and releases the job before the fixture is taken down.
    busy->setSyncStatus(0);
    busy->setSyncModel(nullptr);
}

TEST_F(ProjectListFixture, RenameKeepsRefusedNamesAndMovesOnlyWithinTheProjectsFolder)
{
    makeProject(QStringLiteral("Alpha"));
    makeProject(QStringLiteral("Taken"));
    makeList();
    struct Row {
        const char *name;
        QString typed;
        QString expected; // the name after
        bool toast;
    };
    // The rows build on each other: the refused ones leave Alpha in place, the next makes it Neu
    // Ü, and the last starts from that name. A change of case clashes with another project's name
    // but not with the project's own.
    const Row rows[] = {
        {"taken", QStringLiteral("Taken"), QStringLiteral("Alpha"), true},
        {"taken in another case", QStringLiteral("TAKEN"), QStringLiteral("Alpha"), true},
        {"unchanged", QStringLiteral("Alpha"), QStringLiteral("Alpha"), false},
        {"empty", QStringLiteral(""), QStringLiteral("Alpha"), true},
        {"a dot", QStringLiteral("."), QStringLiteral("Alpha"), true},
        {"a path", QStringLiteral("a/b"), QStringLiteral("Alpha"), true},
        {"beyond ASCII, trimmed", QStringLiteral("  Neu Ü "), QStringLiteral("Neu Ü"), false},
        {"its own name in another case", QStringLiteral("neu ü"), QStringLiteral("neu ü"), false},
    };
    QString current = QStringLiteral("Alpha");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up anew in each round, since the row is found by the name the previous round
        // left.
        FileTableCell *cell = cellNamed(current);
        ASSERT_NE(cell, nullptr);
        const auto project = cell->videoData();
        // Cleared so that the check after the rename proves the flag was set by it. It is expected
        // for refused and unchanged names too.
        project->setNeedSave(false);
        choose(cell, FileTableCell::Rename);
        InputField *field = cell->fileNameLabel();
        // The field stays locked just after the menu choice; typing right away would be lost,
        // hence the wait below.
        EXPECT_TRUE(field->isReadOnly()); // not before half a second
        ASSERT_TRUE(waitFor([field] { return !field->isReadOnly(); }));
        // Asks for the focus within the window, which holds even when the window itself isn't the
        // active one.
        EXPECT_EQ(field->window()->focusWidget(), field);
        EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black));
        field->selectAll();
        // Typing no letters would leave the selected name untouched, so the empty name is made by
        // deleting the selection.
        if (row.typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            typeText(field, row.typed);
        // Return ends the editing and applies the name; the letters alone change nothing in the
        // project.
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();

        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(project->projectName(), row.expected);
        EXPECT_EQ(field->text(), row.expected);
        EXPECT_TRUE(project->isNeedSave());
        // The folder must still lie directly in the projects folder. Taken as a path, a/b would
        // have put it one level deeper.
        EXPECT_EQ(QFileInfo(project->projectPath()).path(), QFileInfo(m_projects).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(project->projectPath()).isDir());
        // Toasts of earlier rows may still be alive. Marking the ones already counted as seen
        // leaves only those that this row raised, so a refused name gives 1 and an accepted or
        // unchanged one 0.
        int newToasts = 0;
        for (QWidget *child : m_list->findChildren<QWidget *>()) {
            if (!dynamic_cast<CustomAlertView *>(child)) continue;
            newToasts += child->objectName() != QLatin1String("seen") ? 1 : 0;
            child->setObjectName(QStringLiteral("seen"));
        }
        EXPECT_EQ(newToasts, row.toast ? 1 : 0);
        current = project->projectName();
    }
    // The project moved whole: its saved file, as plistlib reads it, is
    // the same project's, in the folder of the new name.
    const auto renamed = projectNamed(current);
    // Saving after the renames writes to the project's current folder, so a stale path would show
    // in the next check.
    ASSERT_TRUE(renamed->save());
    EXPECT_EQ(projectIdInFile(m_projects + QLatin1Char('/') + current), renamed->projectID());
    QStringList folders = QDir(m_projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    // Two folders and no more: neither Alpha nor Neu Ü may be left behind by a rename that copied.
    // Both lists are sorted alike, so just the names count.
    QStringList expected{QStringLiteral("Taken"), current};
    expected.sort();
    EXPECT_EQ(folders, expected);
}

TEST_F(ProjectListFixture, ARowBoundAnewMidRenameEndsItUnapplied)
{
    makeProject(QStringLiteral("Alpha"));
    makeProject(QStringLiteral("Beta"));
    makeList();
    FileTableCell *cell = cellNamed(QStringLiteral("Alpha"));
    choose(cell, FileTableCell::Rename);
    ASSERT_TRUE(waitFor([cell] { return !cell->fileNameLabel()->isReadOnly(); }));
    // Typed without Return, so the name is still pending when the row gets another project.
    QTest::keyClicks(cell->fileNameLabel(), QStringLiteral("Gamma"));
    // Stands for the list giving the row to another project. Applying the pending text now would
    // rename Beta, or Alpha unasked.
    cell->setVideoData(projectNamed(QStringLiteral("Beta")));
    EXPECT_TRUE(cell->fileNameLabel()->isReadOnly());
    EXPECT_EQ(cell->fileNameLabel()->text(), QStringLiteral("Beta"));
    EXPECT_NE(projectNamed(QStringLiteral("Alpha")), nullptr);
}

TEST_F(ProjectListFixture, DeletingTheLastProjectLeavesANewOneOpen)
{
    makeProject(QStringLiteral("Only"));
    makeList();
    QVariant deleted;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, FileTableCell::kDeleteProjectNotification,
        [&deleted](const platform::Notification &note) { deleted = note.object; });
    // This pointer keeps the project alive after the store has dropped it, so its path and
    // identity can still be checked.
    const auto only = projectNamed(QStringLiteral("Only"));
    choose(cellNamed(QStringLiteral("Only")), FileTableCell::Delete);
    ASSERT_TRUE(waitFor([] { return !alertText().isEmpty(); }));
    EXPECT_EQ(alertText(), QStringLiteral("Are you sure you want to delete this project?"));
    ASSERT_TRUE(answerAlert(QStringLiteral("Yes")));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The notice hands over the deleted project itself, which lets a cloud tile bound to it
    // recognise it.
    EXPECT_EQ(deleted.value<std::shared_ptr<VideoDataManager>>(), only);
    EXPECT_FALSE(QFileInfo::exists(only->projectPath()));
    // The store doesn't stay empty: a new project takes the deleted one's place and is opened.
    ASSERT_EQ(m_store->videoProjects().size(), 1u);
    EXPECT_EQ(m_store->currentVideo()->projectName(), QStringLiteral("Untitled Project"));
    EXPECT_NE(cellNamed(QStringLiteral("Untitled Project")), nullptr);
    // One row in all, so the deleted project's row has gone and the new one wasn't added beside
    // it.
    EXPECT_EQ(m_list->tableView()->rowCount(), 1);
}

TEST_F(ProjectListFixture, TheOpenProjectsRowFollowsItsFirstClip)
{
    // With an empty size the project starts without a clip to draw from, so the row has no picture
    // at first.
    makeProject(QStringLiteral("Alpha"), QSize());
    makeList();
    FileTableCell *cell = cellNamed(QStringLiteral("Alpha"));
    const auto project = m_store->currentVideo();
    ASSERT_EQ(project, cell->videoData());
    EXPECT_TRUE(cell->shownPicture().isNull());

    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    const QString path = project->projectPath() + QStringLiteral("/added.png");
    ASSERT_TRUE(picture.save(path));
    auto clip = OVImageSource::initWithFilePath(path);
    clip->setImageType(OVImageSource::ImageTrack);
    // As the editor adds and removes clips: the change, then its notice.
    auto &center = platform::NotificationCenter::defaultCenter();
    // Builds the notice for either operation with the clip in a list, so adding and removing
    // differ in one word.
    const auto notice = [&clip](const char *operation) {
        return QVariantMap{{QStringLiteral("operation"), QString::fromLatin1(operation)},
                           {QStringLiteral("sources"), QVariantList{QVariant::fromValue(clip)}}};
    };
    project->addSource(clip);
    center.postNotification(QStringLiteral("VideoSourcesVariation"), notice("Add"));
    // The picture is made after the notice has been handled, so it has to be waited for. Removing
    // the last clip clears it as soon as the pending events have run.
    ASSERT_TRUE(waitFor([cell] { return !cell->shownPicture().isNull(); }));

    project->removeSource(clip);
    center.postNotification(QStringLiteral("VideoSourcesVariation"), notice("Delete"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell->shownPicture().isNull());
}
