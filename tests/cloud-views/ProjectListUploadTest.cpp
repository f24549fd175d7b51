// An upload started from a row, on s3rver behind the checking proxy with
// the scripted service as data center: the row shows the transfer's
// progress, then the project's new cloud state.

#include "tests/cloud-sync/SyncJobStorage.h"

#include "app/cloud/views/FileListView.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/RecyclingListView.h"
#include "app/shell/widgets/StatusButton.h"
#include "tests/support/AlertAnswers.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace {

class ProjectListUpload : public SyncJobStorage {
protected:
    void TearDown() override
    {
        m_window.reset();
        m_store.reset();
        GeneralModel::shared().setIsGetSyncCloudStatus(false);
        SyncJobStorage::TearDown();
    }

    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<QWidget> m_window;
};

} // namespace

TEST_F(ProjectListUpload, ARowShowsItsUploadThenItsNewCloudState)
{
    const auto made = makeProject();
    replyStorageCredentials();
    m_store = std::make_unique<OVQuibletManager>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 400);
    auto *list = new FileListView(*m_store, *m_server, m_window.get());
    list->setGeometry(m_window->rect());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    GeneralModel::shared().setIsGetSyncCloudStatus(true);

    auto *cell = static_cast<FileTableCell *>(list->tableView()->rowWidget(0));
    ASSERT_NE(cell, nullptr);
    const auto project = cell->videoData();
    ASSERT_EQ(project->projectName(), QStringLiteral("Trip"));
    EXPECT_EQ(cell->cloudStatusLabel()->text(), QStringLiteral("Device"));

    QStringList shown;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("SyncStatusNotification"), [&shown, cell](const platform::Notification &) {
            if (cell->syncStatusView()->isVisible()) shown << cell->syncStatusLabel()->text();
        });
    QTest::mouseClick(cell->editBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([cell] { return cell->menu() && cell->menu()->isVisible(); }));
    QAction *upload = nullptr;
    for (QAction *action : cell->menu()->actions())
        if (!action->isSeparator() && action->data().toInt() == FileTableCell::Upload) upload = action;
    ASSERT_NE(upload, nullptr);
    ASSERT_EQ(m_store->currentVideo(), project);
    upload->trigger();
    cell->menu()->close();
    // The open project asks before it leaves the editing mode.
    bool answered = false;
    ASSERT_TRUE(waitFor([&answered] { return answered = answered || quiblet::test::answerAlert(QStringLiteral("Yes")); }));
    ASSERT_TRUE(waitFor([project] { return project->syncStatus() == 1; }));
    EXPECT_FALSE(cell->editBtn()->isEnabled());
    ASSERT_TRUE(waitFor([project] { return project->syncStatus() == 0; }, 60000));
    platform::NotificationCenter::defaultCenter().removeObserver(this);

    ASSERT_FALSE(shown.isEmpty());
    static const QRegularExpression progress(QStringLiteral("^Uploading\\.\\.\\.\\d{1,3}%$"));
    for (const QString &text : shown) EXPECT_TRUE(progress.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cell->cloudStatusView()->isVisible());
    EXPECT_EQ(cell->cloudStatusLabel()->text(), QStringLiteral("Cloud&Device"));
    EXPECT_TRUE(cell->editBtn()->isEnabled());
    EXPECT_FALSE(storedKeys().isEmpty());
    (void)made;
}
