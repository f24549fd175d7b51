// The cloud project browser and the cloud introduction: which records show
// and in what order, fetches with their busy overlay, the empty state and
// an upload from it on s3rver ending with the new tile, a cancelled upload,
// the last tile deleted, and the guide's pages, dots and usage events.

#include "tests/cloud-sync/SyncJobStorage.h"
#include "tests/cloud-views/CloudTileHost.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/views/CloudFileItem.h"
#include "app/cloud/views/CloudFileListView.h"
#include "app/cloud/views/CloudGuideView.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/CustomWaitingView.h"
#include "app/shell/widgets/GuideScrollView.h"
#include "app/shell/widgets/PageIndicatorView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AlertAnswers.h"

#include <QtCore/QJsonDocument>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// A record as the data center lists it. The defaults for bucket and platform are the ones that
// pass the browser's filter, so a test overrides just the field it wants refused. The version is
// held as a double, the type of a JSON number.
QVariantMap item(const QString &id, const QString &name, qint64 version, const QString &bucket = CloudObjectKeys::bucketName(),
                 const QString &platform = QStringLiteral("Mac"))
{
    return {{QStringLiteral("project_id"), id},     {QStringLiteral("project_name"), name},
            {QStringLiteral("version"), double(version)}, {QStringLiteral("bucket_name"), bucket},
            {QStringLiteral("platform"), platform}};
}

// Keeps order and duplicates, so comparing the result checks the sorting as well as the content.
QStringList names(const QVariantList &records)
{
    QStringList result;
    for (const QVariant &record : records) result << record.toMap().value(QStringLiteral("project_name")).toString();
    return result;
}

// Joins the signed-in member and the storage server of the base fixture with a tile host and, once
// openBrowser() is called, a shown browser. Replies should be scripted before a fetch is started.
class CloudBrowser : public SyncJobStorage {
protected:
    void SetUp() override
    {
        SyncJobStorage::SetUp();
        // An ASSERT that fails in the base's SetUp() leaves only that function, so the failure has
        // to be looked for before building on it.
        if (HasFatalFailure()) return;
        m_host = std::make_unique<CloudTileHost>(m_root);
        // The model is shared by the whole process. A sort order or search left by an earlier test
        // would change which tiles show and where.
        GeneralModel::shared().setCloudListSortType(QStringLiteral("name"));
        GeneralModel::shared().setCloudListSearchString(QString());
    }

    // Goes from user to used: the browser holds plain pointers to the host's store and to the
    // base's server, so it goes first and the base last.
    void TearDown() override
    {
        m_browser.reset();
        m_host.reset();
        GeneralModel::shared().setIsGetSyncCloudStatus(false);
        SyncJobStorage::TearDown();
    }

    CloudFileListView &openBrowser()
    {
        // A store reads the projects folder as it is when made, so a project has to be saved
        // before this runs. A store the test has already started is kept.
        if (!m_host->store) m_host->startStore();
        m_browser = std::make_unique<CloudFileListView>(nullptr, m_host->store.get(), m_server.get());
        m_browser->resize(720, 480);
        m_browser->show();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
        return *m_browser;
    }

    // With `times` at 0 the reply has no limit. A limited one is used up first and the next added
    // takes over, which lets a test script a listing that changes between two fetches.
    void replyItems(const QVariantList &records, int times = 0)
    {
        QJsonObject rule{{"method", "GET"},
                         {"path", "/dc/app_files/list"},
                         {"status", 200},
                         {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                         {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"status", 200}, {"data", QJsonArray::fromVariantList(records)}})
                                                        .toJson(QJsonDocument::Compact))}};
        if (times > 0) rule.insert("times", times);
        m_service.respond(rule);
    }

    // The overlay class has no meta-object of its own: told apart by type.
    int overlays() const
    {
        int count = 0;
        for (QWidget *child : m_browser->findChildren<QWidget *>())
            if (dynamic_cast<CustomWaitingView *>(child)) ++count;
        return count;
    }

    // Needs both conditions. No overlay is also the state before a fetch begins, and a recorded
    // request doesn't mean that its answer has been handled. `requestsBefore` is the count taken
    // before the fetch.
    bool fetched(int requestsBefore)
    {
        return waitFor([&] { return requestsTo(QStringLiteral("/dc/app_files/list")).size() > requestsBefore && overlays() == 0; });
    }

    void saveShot(const QString &name, QWidget *widget)
    {
        // Lets pending layout and paint events run, so the picture shows the state just reached.
        QApplication::processEvents();
        m_host->saveShot(name, widget);
    }

    std::unique_ptr<CloudTileHost> m_host;
    std::unique_ptr<CloudFileListView> m_browser;
};

} // namespace

TEST_F(CloudBrowser, OnlyThisApplicationsRecordsShowSearchedAndSortedStably)
{
    // Three records have to drop out: a4 for its bucket, a5 for its platform and "../x" for an id
    // that isn't a plain name. a3, a6 and a7 share version 7 so that a sort which isn't stable
    // would show.
    const QVariantList items{item("a1", "Zebra", 5),         item("a2", "apple", 9),          item("a3", "My Project", 7),
                             item("a4", "Other bucket", 8, QStringLiteral("elsewhere")),
                             item("a5", "Windows", 8, CloudObjectKeys::bucketName(), QStringLiteral("Win")),
                             item("../x", "Hostile", 8),   item("a6", "Same A", 7),          item("a7", "Same B", 7)};
    // Covers an empty search, a match inside a name, a match that ignores case, and no match. What
    // is found stays in the order of the input.
    const struct {
        const char *search;
        QStringList shown;
    } searches[] = {
        {"", {"Zebra", "apple", "My Project", "Same A", "Same B"}},
        {"proj", {"My Project"}},
        {"SAME", {"Same A", "Same B"}},
        {"a much longer text than every name", {}},
    };
    for (const auto &row : searches)
        EXPECT_EQ(names(CloudFileListView::searched(items, QLatin1String(row.search))), row.shown) << row.search;
    const QVariantList all = CloudFileListView::searched(items, QString());
    // Names compare by character code, capitals first, so "Zebra" comes before "apple".
    EXPECT_EQ(names(CloudFileListView::sorted(all, QStringLiteral("name"))),
              (QStringList{"My Project", "Same A", "Same B", "Zebra", "apple"}));
    // Any key other than "name" sorts by version, newest first: apple with 9, then the three with
    // 7 in their input order, then Zebra with 5.
    for (const char *key : {"modifiedDate", "anything"})
        EXPECT_EQ(names(CloudFileListView::sorted(all, QLatin1String(key))),
                  (QStringList{"apple", "My Project", "Same A", "Same B", "Zebra"}))
            << key;
}

TEST_F(CloudBrowser, AFetchShowsOneOverlayThenTheTilesAndASearchMatchingNothingAnEmptyGrid)
{
    replyItems({item("260101a", "Zebra", 5), item("260101b", "apple", 9), item("../x", "Hostile", 8)});
    CloudFileListView &browser = openBrowser();
    // Two calls without the event loop running in between, so the second meets a fetch still under
    // way and may not add an overlay.
    browser.getCloudFile();
    browser.getCloudFile();
    EXPECT_EQ(overlays(), 1);
    const QRect overlay = browser.waitingView()->geometry();
    EXPECT_EQ(overlay.size(), QSize(70, 40));
    // Centred in the 720 by 480 browser: the 70 by 40 overlay starts at (325, 220).
    EXPECT_EQ(overlay.topLeft(), QPoint(720 / 2 - 35, 480 / 2 - 20));
    // Calls under way together are one request.
    ASSERT_TRUE(fetched(0));
    EXPECT_TRUE(GeneralModel::shared().isGetSyncCloudStatus());
    EXPECT_EQ(names(browser.content()), (QStringList{"Zebra", "apple"}));
    ASSERT_EQ(browser.tiles().size(), 2);
    EXPECT_FALSE(browser.uploadWarnView()->isVisible());
    EXPECT_TRUE(browser.gridScrollView()->isVisible());
    // Held to check by address, after the re-sort, that the tile was moved and not made anew.
    CloudFileItem *zebra = browser.tiles().first();
    saveShot(QStringLiteral("browser-grid"), &browser);

    // Tiles are kept per project id across sorting and searching.
    GeneralModel::shared().setCloudListSortType(QStringLiteral("modifiedDate"));
    // The order is read from the shared model, so it has to be set there before this call.
    browser.sort();
    EXPECT_EQ(names(browser.content()), (QStringList{"apple", "Zebra"}));
    EXPECT_EQ(browser.tiles().last(), zebra);
    // The tiles have to move on screen too, not just change places in the list.
    EXPECT_GT(zebra->x(), browser.tiles().first()->x());
    // A search without a match keeps the grid. The upload panel is for an account that has no
    // projects, not for an empty result.
    browser.searchWithString(QStringLiteral("nothing like it"));
    EXPECT_TRUE(browser.content().isEmpty());
    EXPECT_TRUE(browser.gridScrollView()->isVisible());
    EXPECT_FALSE(browser.uploadWarnView()->isVisible());
    browser.searchWithString(QString());
    EXPECT_EQ(browser.content().size(), 2);

    // Nobody signed in: no request and no overlay left.
    m_server->member()->logout();
    const int before = int(requestsTo(QStringLiteral("/dc/app_files/list")).size());
    browser.getCloudFile();
    // A request that must not happen can't be waited for, so time is given for a wrong one to show
    // up.
    spin(200);
    EXPECT_EQ(requestsTo(QStringLiteral("/dc/app_files/list")).size(), before);
    EXPECT_EQ(overlays(), 0);
}

TEST_F(CloudBrowser, AnUploadFromTheEmptyStateEndsWithItsTileAndCancelAndDeletionBringThePanelBack)
{
    const auto project = makeProject(QStringLiteral("Trip"));
    replyStorageCredentials();
    // The data center lists nothing until the upload, then the project.
    replyItems({}, 1);
    // Takes over from the second fetch on, with the same id and version as the local project, so
    // the listing matches what is open.
    replyItems({item(project->projectID(), QStringLiteral("Trip"), project->modifiedVersion().toLongLong())});
    reply(QStringLiteral("Delete"), QStringLiteral("/dc/app_files"), {{"status", 200}});
    m_host->startStore();
    CloudFileListView &browser = openBrowser();
    browser.getCloudFile();
    ASSERT_TRUE(fetched(0));
    EXPECT_TRUE(browser.uploadWarnView()->isVisible());
    EXPECT_FALSE(browser.gridScrollView()->isVisible());
    EXPECT_TRUE(browser.uploadBtn()->isEnabled());
    EXPECT_EQ(browser.title1Label()->text(), QStringLiteral("No Project Here...Yet"));
    saveShot(QStringLiteral("browser-empty"), &browser);

    // The button uploads the store's current video, so the test first makes sure that this is the
    // saved project.
    const auto open = m_host->store->currentVideo();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->projectID(), project->projectID());
    // The click is handled before this call returns, so the uploading state can be checked at
    // once, before the transfer gets anywhere.
    QTest::mouseClick(browser.uploadBtn(), Qt::LeftButton);
    EXPECT_FALSE(browser.uploadBtn()->isEnabled());
    EXPECT_TRUE(browser.uploadingView()->isVisible());
    EXPECT_EQ(browser.uploadingLabel()->text(), QStringLiteral("Trip Uploading..."));
    saveShot(QStringLiteral("browser-uploading"), &browser);
    // The wait is long because real files go to the storage server. The tile comes from the
    // listing fetched after the upload, and the overlay count shows that this fetch is over too.
    ASSERT_TRUE(waitFor([&] { return browser.tiles().size() == 1 && overlays() == 0; }, 60000));
    EXPECT_FALSE(browser.uploadingView()->isVisible());
    EXPECT_GT(browser.progressIndi()->value(), 0);
    EXPECT_FLOAT_EQ(open->progress(), 1.0f);
    EXPECT_FALSE(browser.uploadWarnView()->isVisible());
    // The tile has to be bound to the very object that is open, not to a second one with the same
    // id.
    EXPECT_EQ(browser.tiles().first()->videoData(), open);

    // Deleting the last tile brings the panel back.
    browser.tiles().first()->deleteAction();
    // The alert may take some turns of the event loop to appear. Once answered, the flag stops
    // further tries, so the question is answered a single time.
    bool answered = false;
    ASSERT_TRUE(waitFor([&] { return answered = answered || quiblet::test::answerAlert(QStringLiteral("Yes")); }));
    ASSERT_TRUE(waitFor([&] { return browser.tiles().isEmpty(); }));
    EXPECT_TRUE(browser.uploadWarnView()->isVisible());
    EXPECT_TRUE(browser.uploadBtn()->isEnabled());

    // A cancelled upload returns to the panel with the button enabled.
    browser.uploadCurrentProject();
    // Makes sure an upload is really under way; otherwise the cancel below would prove nothing.
    ASSERT_TRUE(browser.projectSync());
    browser.cancelUpload();
    EXPECT_FALSE(browser.uploadingView()->isVisible());
    EXPECT_TRUE(browser.uploadWarnView()->isVisible());
    EXPECT_TRUE(browser.uploadBtn()->isEnabled());
    // The panel is back as soon as cancelUpload() returns, but the project's own status settles
    // later and has to be waited for.
    ASSERT_TRUE(waitFor([&] { return open->syncStatus() == 0; }));
}

TEST_F(CloudBrowser, TheGuidePagesByButtonsAndDotsButNotTheWheelAndTellsEachPage)
{
    QStringList labels;
    // The trackers are global and this one writes into the local `labels`, so they are taken out
    // again at the end of the test.
    GeneralModel::setTrackers(
        [&labels](const QString &category, const QString &action, const QString &label, const QVariant &value) {
            labels << QStringLiteral("%1/%2/%3/%4").arg(category, action, label, value.toString());
        },
        {});
    CloudGuideView guide;
    guide.resize(600, 420);
    guide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&guide));
    // Showing the guide already reports its first page, before any click.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Member/Session/Member_Session_OrvoCloudP1_gav3/0")});
    EXPECT_FALSE(guide.previousBtn()->isEnabled());
    EXPECT_TRUE(guide.nextBtn()->isEnabled());
    saveShot(QStringLiteral("guide-page1"), &guide);

    QTest::mouseClick(guide.nextBtn(), Qt::LeftButton);
    EXPECT_EQ(guide.selectedIndex(), 1);
    EXPECT_EQ(guide.pageContrl()->currentPage(), 1);
    // Each page is as wide as the view, so page index 1 sits at an offset of one width.
    EXPECT_EQ(guide.scrollView()->horizontalScrollBar()->value(), guide.scrollView()->width());
    saveShot(QStringLiteral("guide-page2"), &guide);
    // Dots count from 0, so this is the third and last page, where the next button has to be off.
    QTest::mouseClick(guide.pageContrl()->dot(2), Qt::LeftButton);
    EXPECT_EQ(guide.selectedIndex(), 2);
    EXPECT_FALSE(guide.nextBtn()->isEnabled());
    EXPECT_TRUE(guide.previousBtn()->isEnabled());
    saveShot(QStringLiteral("guide-page3"), &guide);

    // The wheel never pages.
    const int offset = guide.scrollView()->horizontalScrollBar()->value();
    // One notch sideways, the direction in which a row of pages would scroll. It's sent to the
    // viewport, where a scroll area receives its wheel events, and handled before sendEvent()
    // returns.
    QWheelEvent wheel(QPointF(100, 100), guide.scrollView()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(-120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(guide.scrollView()->viewport(), &wheel);
    EXPECT_EQ(guide.scrollView()->horizontalScrollBar()->value(), offset);
    EXPECT_EQ(guide.selectedIndex(), 2);

    QTest::mouseClick(guide.previousBtn(), Qt::LeftButton);
    EXPECT_EQ(guide.pageContrl()->currentPage(), 1);
    // A page is reported each time it's reached, so going back lists the second page again. The
    // wheel adds no entry.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Member/Session/Member_Session_OrvoCloudP1_gav3/0"),
                                   QStringLiteral("Member/Session/Member_Session_OrvoCloudP2_gav3/0"),
                                   QStringLiteral("Member/Session/Member_Session_OrvoCloudP3_gav3/0"),
                                   QStringLiteral("Member/Session/Member_Session_OrvoCloudP2_gav3/0")}));
    GeneralModel::setTrackers({}, {});
}
