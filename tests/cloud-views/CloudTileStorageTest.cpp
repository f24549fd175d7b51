// Tiles on a real object storage (s3rver behind the checking proxy, the
// scripted service as data center listing the bucket): a project uploaded
// from one home comes back through a tile in a second home, a failed
// download takes only its own placeholder, and covers are fetched once.

#include "tests/cloud-sync/SyncJobStorage.h"
#include "tests/cloud-views/CloudTileHost.h"

#include "app/cloud/CloudCoverFetches.h"
#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/CloudPlaceholders.h"
#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/StatusButton.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtWidgets/QLabel>

using quiblet::test::runTool;

namespace {

// Takes a project through real storage and back, and judges the result from both ends: the tile's
// labels and project state on one side, the GET requests recorded by m_proxy on the other. A test
// queues the storage credentials first, then has m_host build tiles whose downloads use them. The
// host is built on m_root once the base fixture has set up, and released before that fixture tears
// down. The switch to a second home works through environment variables, so it comes before the
// store starts.
class CloudTileStorage : public SyncJobStorage {
protected:
    void SetUp() override
    {
        SyncJobStorage::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the host would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        m_host = std::make_unique<CloudTileHost>(m_root);
    }

    void TearDown() override
    {
        // The tiles were made with the base fixture's server and folder, so the host goes while
        // both still exist.
        m_host.reset();
        SyncJobStorage::TearDown();
    }

    // Another computer of the same member: its own projects and caches.
    void moveToSecondHome()
    {
        // Paths looked up from here on resolve under home2, where the test has saved nothing, so a
        // project that turns up there came from the storage.
        qputenv("XDG_DATA_HOME", (m_root + QStringLiteral("/home2/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (m_root + QStringLiteral("/home2/cache")).toUtf8());
    }

    // Matches by suffix, so covers of different projects count alike.
    int coverGets()
    {
        int count = 0;
        for (const QJsonValue &value : m_proxy->requests(QStringLiteral("GET")))
            if (value.toObject().value("path").toString().endsWith(QStringLiteral("_cover.png"))) ++count;
        return count;
    }

    // Compares the whole path of the listing request, so object downloads of the same project are
    // left out. The total keeps growing: compare it with an earlier value to see a new listing.
    int listGets(const QString &projectID)
    {
        int count = 0;
        for (const QJsonValue &value : m_proxy->requests(QStringLiteral("GET")))
            if (value.toObject().value("path").toString() == proxyPath(listKey(projectID))) ++count;
        return count;
    }

    std::unique_ptr<CloudTileHost> m_host;
};

} // namespace

TEST_F(CloudTileStorage, AProjectComesBackThroughATileInASecondHome)
{
    const auto original = makeProject(QStringLiteral("Café Trip"));
    replyStorageCredentials();
    ASSERT_TRUE(upload(*makeJob(), original).success);
    const QString pid = original->projectID();
    const QString version = original->modifiedVersion();
    const QString firstFolder = original->projectPath();

    moveToSecondHome();
    OVQuibletManager &store = m_host->startStore();
    // The record names the version just uploaded, so after the download the device and the cloud
    // agree.
    QVariantMap record = CloudTileHost::record(pid, QStringLiteral("Café Trip"), version.toLongLong());
    // %2 stands twice: an id P gives the user folder followed by P/P_cover.png, which ends in the
    // suffix coverGets looks for.
    record.insert(QStringLiteral("cover_name"), QStringLiteral("%1/%2/%2_cover.png").arg(QLatin1String(kUserFolder), pid));
    CloudFileItem *tile = m_host->makeTile(*m_server, record);
    ASSERT_TRUE(m_host->showWindow());
    const auto project = tile->videoData();
    ASSERT_TRUE(project);
    EXPECT_EQ(tile->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
    // The cover arrives from the storage and shows.
    ASSERT_TRUE(waitFor([tile] { return !tile->coverImageView()->pixmap().isNull(); }, 30000))
        << QJsonDocument(m_proxy->requests(QStringLiteral("GET"))).toJson().toStdString()
        << QJsonDocument(m_service.requests()).toJson().right(3000).toStdString();
    EXPECT_EQ(coverGets(), 1);
    m_host->saveShot(QStringLiteral("tile-cloud-with-cover"));

    // A new listing asks again, but an unchanged cover is not fetched again.
    CloudCoverFetches::shared().newListing();
    // Taken before the record is bound again, so the wait below can tell the new listing from the
    // earlier one.
    const int lists = listGets(pid);
    tile->setRepresentedObject(record);
    ASSERT_TRUE(waitFor([&] { return listGets(pid) > lists; }, 30000));
    // An unwanted second cover request would follow the listing; the pause gives it time to appear
    // before the count is checked.
    spin(300);
    EXPECT_EQ(coverGets(), 1);
    EXPECT_FALSE(tile->coverImageView()->pixmap().isNull());

    // Held by reference, so the value read after the download includes the notices posted
    // meanwhile.
    int &imports = m_host->countNotices(CloudFileItem::kImportDocumentFinishedNotification);
    tile->downloadProjectAction();
    EXPECT_EQ(project->syncStatus(), 2);
    // Both conditions matter: status 0 says the transfer is over, an empty projectSync that the
    // tile has let go of its job.
    ASSERT_TRUE(waitFor([&] { return project->syncStatus() == 0 && !tile->projectSync(); }, 60000));
    EXPECT_TRUE(m_proxy->problems().isEmpty()) << m_proxy->problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(tile->cloudStatusLabel()->text(), QStringLiteral("Cloud&Device"));
    // The folder now carries the project's name instead of its id and lies among the local
    // projects.
    EXPECT_EQ(project->projectPath(), OVQuibletManager::projectsDirectory() + QStringLiteral("/Café Trip"));
    // The very object the tile was bound to enters the store, and does so once, so the tile needs
    // no new binding.
    EXPECT_EQ(std::count(store.videoProjects().begin(), store.videoProjects().end(), project), 1);
    EXPECT_TRUE(GeneralModel::shared().cloudProjects().isEmpty());
    EXPECT_TRUE(m_host->placeholderEntries().isEmpty());
    for (const QString &name : {QStringLiteral("pic.png"), QStringLiteral("sound.wav")}) {
        const auto compared = runTool(QStringLiteral("cmp"), {firstFolder + QLatin1Char('/') + name,
                                                              project->projectPath() + QLatin1Char('/') + name});
        EXPECT_TRUE(compared.ok()) << name.toStdString() << compared.out.toStdString();
    }
    m_host->saveShot(QStringLiteral("tile-downloaded"));
}

TEST_F(CloudTileStorage, AFailedDownloadTakesOnlyItsOwnPlaceholder)
{
    // The credentials are granted but this test uploads nothing, so the download starts and then
    // fails for want of objects.
    replyStorageCredentials();
    CloudFileItem *missing =
        m_host->makeTile(*m_server, CloudTileHost::record(QStringLiteral("260101missing"), QStringLiteral("Missing")));
    CloudFileItem *other =
        m_host->makeTile(*m_server, CloudTileHost::record(QStringLiteral("260101other"), QStringLiteral("Other")));
    ASSERT_TRUE(m_host->showWindow());
    const QString missingFolder = missing->videoData()->projectPath();
    const QString otherFolder = other->videoData()->projectPath();
    int &imports = m_host->countNotices(CloudFileItem::kImportDocumentFinishedNotification);

    missing->downloadProjectAction();
    ASSERT_TRUE(waitFor([&] { return missing->videoData()->syncStatus() == 0 && !missing->projectSync(); }, 60000));
    // The finished notice is posted after a failure too, so it tells a listener that the download
    // ended, not that it succeeded.
    EXPECT_EQ(imports, 1);
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_TRUE(QFileInfo(otherFolder).isDir());
    // It stays a cloud project, shown as such.
    EXPECT_EQ(GeneralModel::shared().cloudProjects().size(), 2);
    EXPECT_EQ(missing->cloudStatusLabel()->text(), QStringLiteral("Cloud"));
    // With the button enabled again the user can retry from the same tile.
    EXPECT_TRUE(missing->downloadBtn()->isEnabled());
}
