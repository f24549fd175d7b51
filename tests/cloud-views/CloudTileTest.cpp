// Cloud project tiles against the scripted service as member and data
// center: how records are tied to projects and placeholder folders, the
// texts and states a tile and its panel show, hover, delete, and the
// confirmation before a download replaces local work.

#include "tests/cloud-sync/SyncFixture.h"
#include "tests/cloud-views/CloudTileHost.h"

#include "app/cloud/CloudPlaceholders.h"
#include "app/cloud/ProjectCover.h"
#include "app/cloud/views/CloudFileDetailView.h"
#include "app/cloud/views/CloudFileItemBGView.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <ctime>

using quiblet::test::runTool;

namespace {

// Drives tiles through their public actions and through properties set on the bound project, then
// reads back labels, enabled buttons, folders and requests. A record made by CloudTileHost::record
// is bound by makeTile, either to a project the store already holds or to a placeholder listed in
// GeneralModel's cloud projects. That shared project is the link between the parts: a status set
// on it reaches both the tile and its panel. Local projects are saved before startStore, so that
// the store holds them when a record is bound. Deletions go through an alert, and the service
// replies are queued before it is answered.
class CloudTile : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        if (HasFatalFailure()) return;
        m_host = std::make_unique<CloudTileHost>(m_root);
    }

    void TearDown() override
    {
        m_host.reset();
        SyncFixture::TearDown();
    }

    // Asks whether the widget would show if its window did, so the answer is the same before and
    // after showWindow and still turns false when a parent inside the window is hidden.
    static bool isShown(QWidget *widget) { return widget->isVisibleTo(widget->window()); }

    static void hover(CloudFileItem *tile, bool in)
    {
        if (in) {
            // The event goes straight to the background view, so the result doesn't depend on
            // where the real pointer is.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(tile->itemBGView(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(tile->itemBGView(), &leave);
        }
    }

    // Waits for an alert and presses its button titled `title`.
    static bool answer(const QString &title)
    {
        bool answered = false;
        // Once the alert has been answered the flag short-circuits the call, so a later round of
        // the wait can't press a button in a following alert.
        return waitFor([&] { return answered = answered || quiblet::test::answerAlert(title); });
    }

    std::unique_ptr<CloudTileHost> m_host;
};

void setZone(const char *zone)
{
    qputenv("TZ", zone);
    // The C library keeps the zone it has read; tzset makes it take up the new TZ inside the
    // running process.
    tzset();
}

} // namespace

TEST_F(CloudTile, BindingTiesARecordToItsLocalProjectOrOnePlaceholderAndRefusesIdsThatAreNoPlainNames)
{
    // Saved before the store starts, so the store loads it as a local project.
    const auto saved = makeProject(QStringLiteral("Trip"));
    const QString localID = saved->projectID();
    OVQuibletManager &store = m_host->startStore();

    CloudFileItem *local = m_host->makeTile(*m_server, CloudTileHost::record(localID, QStringLiteral("Trip")));
    ASSERT_TRUE(local->videoData());
    EXPECT_EQ(local->videoData()->projectPath(), saved->projectPath());
    // Compares shared pointers: the tile must hold the store's own object, since changes to a
    // second one for the same folder wouldn't reach the store.
    EXPECT_NE(std::find(store.videoProjects().begin(), store.videoProjects().end(), local->videoData()),
              store.videoProjects().end());
    // The synced version is taken from the record on binding, not from the local project file.
    EXPECT_EQ(local->videoData()->syncedVersion(), QStringLiteral("1700000123"));
    EXPECT_TRUE(GeneralModel::shared().cloudProjects().isEmpty());

    // No local project has this id, so binding falls back to a placeholder. Two tiles with the
    // same id must share one project, or a transfer on one wouldn't show on the other.
    const QVariantMap unknown = CloudTileHost::record(QStringLiteral("260101cloudonly"), QStringLiteral("Away"));
    CloudFileItem *first = m_host->makeTile(*m_server, unknown);
    CloudFileItem *second = m_host->makeTile(*m_server, unknown);
    ASSERT_TRUE(first->videoData());
    EXPECT_EQ(first->videoData(), second->videoData());
    EXPECT_EQ(GeneralModel::shared().cloudProjects().size(), 1);
    const QString root = CloudPlaceholders::shared().root();
    EXPECT_EQ(first->videoData()->projectPath(), root + QStringLiteral("/260101cloudonly"));
    EXPECT_EQ(first->videoData()->projectID(), QStringLiteral("260101cloudonly"));
    EXPECT_EQ(first->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
    EXPECT_EQ(m_host->placeholderEntries(), QStringList{QStringLiteral("260101cloudonly")});
    // One private folder in the temporary folder, nothing named after the id.
    ASSERT_EQ(m_host->temporaryEntries().size(), 1);
    EXPECT_TRUE(m_host->temporaryEntries().first().startsWith(QStringLiteral("quiblet-cloud-")));
    // Bits for group and others together. The folder passes when none of them is set, so mode 0700
    // passes and 0750 doesn't.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(root).permissions() & others);

    // A placeholder made again starts from an empty folder; a link left in
    // the old one is removed, not followed.
    const QString outside = m_root + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeAll(outside + QStringLiteral("/keep.txt"), "keep"));
    // Leaves a plain file and a link in the old placeholder, the two kinds of leftovers the next
    // binding has to clear away.
    ASSERT_TRUE(writeAll(first->videoData()->projectPath() + QStringLiteral("/stale.txt"), "stale"));
    ASSERT_TRUE(QFile::link(outside, first->videoData()->projectPath() + QStringLiteral("/link")));
    // Forgetting the cloud projects makes the next binding create a placeholder for the id instead
    // of finding the existing one.
    GeneralModel::shared().setCloudProjects({});
    CloudFileItem *again = m_host->makeTile(*m_server, unknown);
    ASSERT_TRUE(again->videoData());
    EXPECT_NE(again->videoData(), first->videoData());
    // System is part of the filter because QDir reports a dangling link only with it; without it
    // such a leftover would pass as empty.
    EXPECT_TRUE(QDir(again->videoData()->projectPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // Had the clearing gone through the link, this file would be gone.
    EXPECT_EQ(readAll(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));

    // Service data that is no plain name makes no folder and offers nothing.
    const char *const refused[] = {"../x", "", "a/b", ".."};
    for (const char *id : refused) {
        SCOPED_TRACE(id);
        const QString name = QStringLiteral("Named %1").arg(QLatin1String(id));
        CloudFileItem *tile = m_host->makeTile(*m_server, CloudTileHost::record(QLatin1String(id), name));
        EXPECT_FALSE(tile->videoData());
        // The name is still shown, so the user sees the entry even though nothing can be done with
        // it.
        EXPECT_EQ(tile->nameLabel()->text(), name);
        EXPECT_FALSE(tile->downloadBtn()->isEnabled());
        EXPECT_FALSE(tile->deleteBtn()->isEnabled());
        EXPECT_FALSE(tile->moreBtn()->isEnabled());
        EXPECT_FALSE(isShown(tile->cloudStatusView()));
    }
    EXPECT_EQ(m_host->placeholderEntries(), QStringList{QStringLiteral("260101cloudonly")});
    EXPECT_EQ(m_host->temporaryEntries().size(), 1);
    // The two places where ../x could have ended up, next to the test's own folders.
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(m_host->temporaryFolder() + QStringLiteral("/x")));
    EXPECT_EQ(GeneralModel::shared().cloudProjects().size(), 1);
}

TEST_F(CloudTile, TextsOfLengthsSizesAndVersions)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5, hence 01:02:05. Hours don't wrap at a day: 360000 seconds are
    // 100 hours and take three digits.
    const struct {
        int seconds;
        const char *text;
    } lengths[] = {{3725, "01:02:05"}, {0, "00:00:00"}, {59, "00:00:59"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    for (const auto &row : lengths) EXPECT_EQ(CloudFileItem::durationText(row.seconds), QLatin1String(row.text));

    // Units are powers of 1024: 13107200 / 1048576 is 12.5. Exactly 1024 MB still reads in M,
    // while 1610612736 bytes, 1.5 times that, read in G. 52428 bytes are just under 0.05 MB and so
    // round down to 0.0.
    const struct {
        qint64 bytes;
        const char *text;
    } sizes[] = {{13107200, "Quiblet file -12.5M"},
                 {1073741824, "Quiblet file -1024.0M"},
                 {1610612736, "Quiblet file -1.5G"},
                 {0, "Quiblet file -0.0M"},
                 {52428, "Quiblet file -0.0M"}};
    for (const auto &row : sizes) EXPECT_EQ(CloudFileDetailView::fileSizeText(row.bytes), QLatin1String(row.text));

    QVariantMap record = CloudTileHost::record(QStringLiteral("260101lengths"), QStringLiteral("Lengths"));
    CloudFileItem *tile = m_host->makeTile(*m_server, record);
    EXPECT_EQ(tile->durationLabel()->text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(tile->videoData()->syncedVersion(), QStringLiteral("1700000123"));
    // Other infos that are null or absent leave the length shown.
    record.insert(QStringLiteral("other_infos"), QVariant::fromValue(nullptr));
    tile->setRepresentedObject(record);
    EXPECT_EQ(tile->durationLabel()->text(), QStringLiteral("01:02:05"));
    record.remove(QStringLiteral("other_infos"));
    // Unlike the length, a missing name clears its label, so a tile bound again doesn't keep the
    // name of the record before.
    record.remove(QStringLiteral("project_name"));
    tile->setRepresentedObject(record);
    EXPECT_EQ(tile->durationLabel()->text(), QStringLiteral("01:02:05"));
    EXPECT_EQ(tile->nameLabel()->text(), QString());
    // The version given as text is taken up on binding again, although the tile keeps the same id
    // and project.
    record.insert(QStringLiteral("version"), QStringLiteral("1700000999"));
    tile->setRepresentedObject(record);
    EXPECT_EQ(tile->videoData()->syncedVersion(), QStringLiteral("1700000999"));
}

TEST_F(CloudTile, StatesFollowTheProjectsTransfersAndHoverShowsTheButtons)
{
    const auto saved = makeProject(QStringLiteral("Trip"));
    m_host->startStore();
    CloudFileItem *cloudOnly =
        m_host->makeTile(*m_server, CloudTileHost::record(QStringLiteral("260101cloudonly"), QStringLiteral("Cloud only")));
    CloudFileItem *tile =
        m_host->makeTile(*m_server, CloudTileHost::record(saved->projectID(), QStringLiteral("Trip"), 1700000123));
    const auto project = tile->videoData();
    // Set equal to the record's version, so neither side is newer and the tile must read
    // Cloud&Device.
    project->setModifiedVersion(QStringLiteral("1700000123"));
    // The test asks for the refresh itself after changing the version; the status and progress
    // changes further down need no such call.
    tile->updateSyncStatus();
    ASSERT_TRUE(m_host->showWindow());
    EXPECT_EQ(cloudOnly->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
    EXPECT_EQ(tile->cloudStatusLabel()->text(), QStringLiteral("Cloud&Device"));
    m_host->saveShot(QStringLiteral("tile-idle"));

    // Status 2 goes with a download and 1 with an upload. The percentage is cut, not rounded:
    // 0.456 gives 45. The last row leaves status 2 behind, which the cancel check after the loop
    // relies on.
    const struct {
        int sync;
        float progress;
        const char *text;
    } rows[] = {{2, 0.456f, "Downloading...45%"}, {1, 0.3f, "Uploading...30%"}, {2, 1.0f, "Downloading...100%"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // Only the project is touched here; the tile has to notice the change and redraw its state
        // without a call to it.
        project->setSyncStatus(row.sync);
        project->setProgress(row.progress);
        EXPECT_FALSE(isShown(tile->cloudStatusView()));
        EXPECT_TRUE(isShown(tile->progressBgView()));
        EXPECT_EQ(tile->progressLabel()->text(), QLatin1String(row.text));
        EXPECT_FALSE(tile->downloadBtn()->isEnabled());
        EXPECT_FALSE(tile->deleteBtn()->isEnabled());
        m_host->saveShot(row.sync == 1 ? QStringLiteral("tile-uploading") : QStringLiteral("tile-downloading"));
    }
    // A transfer started elsewhere is not the tile's to cancel.
    QTest::mouseClick(tile->cancelBtn(), Qt::LeftButton);
    // The tile has no job of its own for this transfer, so the click leaves the status as it was.
    EXPECT_EQ(project->syncStatus(), 2);
    project->setSyncStatus(0);
    EXPECT_TRUE(isShown(tile->cloudStatusView()));
    EXPECT_FALSE(isShown(tile->progressBgView()));
    EXPECT_TRUE(tile->downloadBtn()->isEnabled());

    // Newer work on this device.
    project->setModifiedVersion(QStringLiteral("1700000200"));
    // 1700000200 is greater than the synced 1700000123, so the device holds the later work.
    tile->updateSyncStatus();
    EXPECT_EQ(tile->cloudStatusLabel()->text(), QStringLiteral("Latest:Device"));

    EXPECT_FALSE(isShown(tile->tapBtnsView()));
    hover(tile, true);
    EXPECT_TRUE(isShown(tile->tapBtnsView()));
    EXPECT_EQ(tile->itemBGView()->borderWidth(), 2);
    // Lets the pending layout and paint events run, so the picture shows the hovered state.
    QApplication::processEvents();
    m_host->saveShot(QStringLiteral("tile-hover"));
    const QImage shot = tile->grab().toImage();
    // At x = 0 and half the height the pixel lies inside the 2 pixel border, away from the
    // corners, so it has the plain border colour.
    EXPECT_EQ(shot.pixelColor(0, tile->height() / 2), QColor(0, 255, 160));
    hover(tile, false);
    EXPECT_FALSE(isShown(tile->tapBtnsView()));
    EXPECT_EQ(tile->itemBGView()->borderWidth(), 0);

    // Deleting the local project turns its tile into a cloud-only one.
    m_host->store->deleteVideoProject(project);
    // Posted after the store has dropped the project: the tile answers by binding its record again
    // and, finding no local project with the id, falls back to a placeholder. The other order
    // would find the old project once more.
    platform::NotificationCenter::defaultCenter().postNotification(FileTableCell::kDeleteProjectNotification,
                                                                   QVariant::fromValue(project));
    ASSERT_TRUE(tile->videoData());
    EXPECT_NE(tile->videoData(), project);
    EXPECT_EQ(tile->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
}

TEST_F(CloudTile, ThePanelShowsTheRecordWithDatesInTheUsersZone)
{
    const QVariantMap record = CloudTileHost::record(QStringLiteral("260101panel"), QStringLiteral("Café Trip"));
    CloudFileItem *tile = m_host->makeTile(*m_server, record);
    ASSERT_TRUE(m_host->showWindow());
    hover(tile, true);
    QTest::mouseClick(tile->moreBtn(), Qt::LeftButton);
    CloudFileDetailView *panel = tile->detailView();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(panel->windowFlags() & Qt::Popup);
    EXPECT_EQ(panel->nameLabel()->text(), QStringLiteral("Café Trip"));
    EXPECT_EQ(panel->fileSizeLabel()->text(), QStringLiteral("Quiblet file -12.5M"));
    EXPECT_EQ(panel->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
    // Goes through the captions by tag, so a caption that is missing or has lost its text is
    // reported with its number.
    for (int tag : CloudFileDetailView::kCaptionTags) {
        ASSERT_TRUE(panel->caption(tag)) << tag;
        EXPECT_FALSE(panel->caption(tag)->text().isEmpty()) << tag;
    }
    m_host->saveShot(QStringLiteral("tile-panel"), panel);

    // Kept because the zone is a setting of the whole process and would reach later tests.
    const QByteArray savedZone = qgetenv("TZ");
    // The expected text comes from the date tool, independent of the panel's own formatting. The
    // day has two digits and the hour runs on the 12-hour clock.
    const QString format = QStringLiteral("+%a. %b. %d,%Y at %I:%M %p");
    // One zone lies west and one east of UTC, so the day changes as well: 22:15 UTC on 14 November
    // is 05:15 PM that day in New York and 07:15 AM on the 15th in Tokyo.
    for (const char *zone : {"America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        setZone(zone);
        // The panel formats its dates when the record is set, so this has to follow the change of
        // zone.
        panel->setDetailInfo(record);
        const auto created = runTool(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("2023-11-14T22:15:23+0000"), format});
        // 1700000123 seconds are 2023-11-14 22:15:23 UTC, the same instant as the creation date
        // above, so the two forms of date must come out as the same text.
        const auto modified = runTool(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("@1700000123"), format});
        ASSERT_TRUE(created.ok() && modified.ok());
        EXPECT_EQ(panel->createdLabel()->text(), QString::fromUtf8(created.out).trimmed());
        EXPECT_EQ(panel->modifiedLabel()->text(), QString::fromUtf8(modified.out).trimmed());
    }
    setZone(savedZone.constData());
    QVariantMap unreadable = record;
    // A date in another form empties the label; keeping the earlier text would show a date that
    // belongs to other data.
    unreadable.insert(QStringLiteral("project_created_at"), QStringLiteral("14/11/2023"));
    panel->setDetailInfo(unreadable);
    EXPECT_EQ(panel->createdLabel()->text(), QString());

    // The buttons follow the project's transfers.
    tile->videoData()->setSyncStatus(1);
    EXPECT_FALSE(panel->downloadBtn()->isEnabled());
    EXPECT_FALSE(panel->deleteBtn()->isEnabled());
    tile->videoData()->setSyncStatus(0);
    EXPECT_TRUE(panel->downloadBtn()->isEnabled());

    // Its delete acts as the tile's and closes it.
    const QPointer<CloudFileDetailView> held(panel);
    QTest::mouseClick(panel->deleteBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return !quiblet::test::alertText().isEmpty(); }));
    EXPECT_EQ(quiblet::test::alertText(), QStringLiteral("Are you sure you want to delete this project from your Orvo Cloud?"));
    // Checked while the alert is still open: the panel goes without waiting for the answer.
    EXPECT_TRUE(waitFor([&held] { return held.isNull(); }));
    EXPECT_TRUE(quiblet::test::answerAlert(QStringLiteral("Cancel")));
    // Gives a wrongly sent request time to arrive before the test concludes that Cancel sent none.
    spin(100);
    EXPECT_EQ(requestsTo(QStringLiteral("/dc/app_files")).size(), 0);
}

TEST_F(CloudTile, DeleteRemovesTheCloudItemThenThePlaceholderOrTheSyncedVersionAndTheCover)
{
    const auto saved = makeProject(QStringLiteral("Trip"));
    m_host->startStore();
    QVariantMap localRecord = CloudTileHost::record(saved->projectID(), QStringLiteral("Trip"));
    // One arg call fills both places, so an id P gives uf/P/P_cover.png.
    localRecord.insert(QStringLiteral("cover_name"), QStringLiteral("uf/%1/%1_cover.png").arg(saved->projectID()));
    QVariantMap cloudRecord = CloudTileHost::record(QStringLiteral("260101cloudonly"), QStringLiteral("Away"));
    // Followed as a path, this name would climb two folders out of the cover folder.
    cloudRecord.insert(QStringLiteral("cover_name"), QStringLiteral("../../260101cloudonly_cover.png"));
    const QString coverFolder = ProjectCover::coverDirectory(true);
    const QString localCover = coverFolder + QLatin1Char('/') + saved->projectID() + QStringLiteral("_cover.png");
    const QString cloudCover = coverFolder + QStringLiteral("/260101cloudonly_cover.png");
    QImage cover(64, 36, QImage::Format_RGB32);
    cover.fill(Qt::darkMagenta);
    // TIFF data under a .png name: a reader that went by the suffix would fail to load it.
    ASSERT_TRUE(cover.save(localCover, "TIFF"));
    ASSERT_TRUE(cover.save(cloudCover, "TIFF"));

    CloudFileItem *local = m_host->makeTile(*m_server, localRecord);
    CloudFileItem *cloudOnly = m_host->makeTile(*m_server, cloudRecord);
    ASSERT_TRUE(m_host->showWindow());
    // The cover is read by content and shown at once.
    ASSERT_FALSE(local->coverImageView()->pixmap().isNull());
    // Kept now because a successful deletion takes the project out of the cloud projects, and its
    // folder is checked afterwards.
    const QString placeholder = cloudOnly->videoData()->projectPath();
    QVariantList deleted;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, CloudFileItem::kDeleteCloudProjectNotification,
        [&deleted](const platform::Notification &note) { deleted.append(note.object); });

    // A failed deletion changes nothing.
    reply(QStringLiteral("Delete"), QStringLiteral("/dc/app_files"), {{"status", 404}});
    ASSERT_TRUE(cloudOnly->videoData());
    ASSERT_EQ(cloudOnly->videoData()->syncStatus(), 0);
    cloudOnly->deleteAction();
    ASSERT_TRUE(answer(QStringLiteral("Yes")));
    ASSERT_TRUE(waitFor([this] { return requestsTo(QStringLiteral("/dc/app_files")).size() == 1; }))
        << QJsonDocument(m_service.requests()).toJson().left(3000).toStdString();
    // The request has been received, but its 404 still has to travel back and be handled; without
    // the pause the checks could run before any wrong change is made.
    spin(200);
    EXPECT_TRUE(QFileInfo(placeholder).isDir());
    EXPECT_TRUE(QFileInfo::exists(cloudCover));
    EXPECT_TRUE(deleted.isEmpty());

    // Drops the recorded requests, so that the sizes below count just the two deletions to come.
    m_service.clear();
    reply(QStringLiteral("Delete"), QStringLiteral("/dc/app_files"), {{"status", 200}});
    // Each alert is answered before the next deletion starts, so there is one alert at a time. The
    // order, cloud-only first, is the one the requests and notices are matched against below.
    for (CloudFileItem *tile : {cloudOnly, local}) {
        tile->deleteAction();
        ASSERT_TRUE(answer(QStringLiteral("Yes")));
    }
    // The notices are what tells that both deletions are through; the folders and covers are
    // checked after that.
    ASSERT_TRUE(waitFor([&deleted] { return deleted.size() == 2; }));
    const QJsonArray requests = requestsTo(QStringLiteral("/dc/app_files"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].toObject().value("method").toString(), QStringLiteral("Delete"));
    EXPECT_EQ(requests[0].toObject().value("json").toObject().value("project_id").toString(), QStringLiteral("260101cloudonly"));
    EXPECT_EQ(requests[1].toObject().value("json").toObject().value("project_id").toString(), saved->projectID());
    // The placeholder leaves the cloud projects and its folder goes; the
    // local project only forgets its synced version.
    EXPECT_TRUE(GeneralModel::shared().cloudProjects().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(placeholder));
    // Null, not merely empty: the project counts as never synced, while its folder and work stay.
    EXPECT_TRUE(local->videoData()->syncedVersion().isNull());
    EXPECT_TRUE(QFileInfo(local->videoData()->projectPath()).isDir());
    EXPECT_FALSE(QFileInfo::exists(localCover));
    // A cover name leaving its folder names only its last component.
    EXPECT_FALSE(QFileInfo::exists(cloudCover));
    // The notice carries the record as it was bound, including the cover name that leads out of
    // the folder.
    EXPECT_EQ(deleted[0].toMap(), cloudRecord);
    EXPECT_EQ(deleted[1].toMap(), localRecord);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(CloudTile, ADownloadThatWouldReplaceLocalWorkAsksFirst)
{
    const auto saved = makeProject(QStringLiteral("Trip"));
    m_host->startStore();
    CloudFileItem *tile = m_host->makeTile(*m_server, CloudTileHost::record(saved->projectID(), QStringLiteral("Trip")));
    ASSERT_TRUE(m_host->showWindow());
    const auto project = tile->videoData();
    // The cloud version is 1700000123 in each row. Unsaved changes ask even when the versions are
    // equal; otherwise the question depends on whether the device's version is greater, so
    // 1700000200 asks and 1700000100 doesn't.
    const struct {
        const char *name;
        bool needSave;
        const char *modified;
        bool asks;
    } rows[] = {
        {"unsaved changes", true, "1700000123", true},
        {"newer on this device", false, "1700000200", true},
        {"same version", false, "1700000123", false},
        {"newer in the cloud", false, "1700000100", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        project->setModifiedVersion(QLatin1String(row.modified));
        project->setNeedSave(row.needSave);
        // No data center answers: a started download fails on its own.
        tile->downloadProjectAction();
        if (row.asks) {
            ASSERT_TRUE(waitFor([] { return !quiblet::test::alertText().isEmpty(); }));
            EXPECT_EQ(quiblet::test::alertText(),
                      QStringLiteral("The project on this computer has changes that are not in Orvo Cloud. Replace "
                                     "them with the cloud version?"));
            // While the question is open the project must look idle, since the user may still
            // refuse.
            EXPECT_EQ(project->syncStatus(), 0);
            EXPECT_TRUE(quiblet::test::answerAlert(QStringLiteral("Cancel")));
            spin(50);
            EXPECT_EQ(project->syncStatus(), 0);
            EXPECT_FALSE(tile->projectSync());
        } else {
            // Read directly after the action, as is the status: without a question the download
            // begins within the call itself.
            EXPECT_TRUE(quiblet::test::alertText().isEmpty());
            EXPECT_EQ(project->syncStatus(), 2);
            ASSERT_TRUE(tile->projectSync());
            // Ends the transfer here, so the next row starts from an idle project.
            tile->cancelSync();
            ASSERT_TRUE(waitFor([&project] { return project->syncStatus() == 0; }));
            EXPECT_FALSE(tile->projectSync());
        }
    }
    project->setNeedSave(false);
}
