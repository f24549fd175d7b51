// The sticker panels over the catalogue and the scripted service: the pack
// grid's order and icons, the pack page's download button (states, a
// failure, no network, a catalogue rebuilt before and during a download),
// previous and next, the sticker records of a motion pack, adding and
// dragging a sticker, the title by locale, the sample in the Caches folder,
// and the built-in packs as shipped.

#include "tests/library/StickerFixture.h"

#include "app/annotations/layer/LayerDropReader.h"
#include "app/library/stickers/StampCollectionItem.h"
#include "app/library/stickers/StampDetailItem.h"
#include "app/library/stickers/StampDetailView.h"
#include "app/library/stickers/StampGrid.h"
#include "app/library/stickers/StampTitle.h"
#include "app/library/stickers/StampView.h"
#include "app/library/stickers/StickerSampleFetch.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/StickerDragRecord.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/GIFImageView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/EventWait.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace stickers_test;

namespace {

// Compares by identifier because a reload makes new pack objects, so pointers from before and
// after it differ even for the same pack. Order is kept, and the order is what the tests check. A
// null entry would crash here, as the pointers are used unchecked.
QStringList idensOf(const QList<std::shared_ptr<StampModel>> &packs)
{
    QStringList list;
    for (const auto &pack : packs) list << pack->iden;
    return list;
}

// Handles the waiting events first, so that an alert opened through a queued call is already
// visible when the widgets are searched. Returns the first visible alert, or null when there is
// none. The widget list has no promised order, so the result is well defined only while a single
// alert is open.
WarnAlert *shownAlert()
{
    QCoreApplication::processEvents();
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *alert = dynamic_cast<WarnAlert *>(widget); alert && alert->isVisible()) return alert;
    return nullptr;
}

// Grabs the widget itself, so nothing else on the screen gets into the picture. The result of
// saving is ignored: a picture that cannot be written does not fail a test.
void saveShot(QWidget *view, const QString &name)
{
    const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(shots);
    view->grab().save(shots + QLatin1Char('/') + name);
}

} // namespace

// Puts the panel on top of the base fixture's manager and service and records what the panel sends
// out: tracked labels, source changes and timer notices. The recorders are callbacks held by
// process-wide objects and they capture this fixture, so everything SetUp registers has to be
// taken back in TearDown before the members go.
class StickerPanel : public StickerFixture {
protected:
    void SetUp() override
    {
        StickerFixture::SetUp();
        // A fixed answer makes the download tests independent of the machine's own connection. The
        // button test swaps in a check that says no, and TearDown takes the check away again.
        GeneralModel::setNetworkConnectionCheck([] { return true; });
        // Keeps just the label out of the four arguments, in the order of the calls, so the tests
        // can compare the whole history of labels as one list.
        GeneralModel::setTrackers(
            [this](const QString &, const QString &, const QString &label, const QVariant &) { m_events << label; }, nullptr);
        // One handler sorts by name. Both timer names go into the same list so that their order
        // can be checked, suspended before restored, and a notification with another name is
        // dropped.
        platform::NotificationCenter::defaultCenter().addObserver(this, QString(), [this](const platform::Notification &note) {
            if (note.name == VideoDataManager::kVideoSourcesVariation) m_variations << note.object.toMap();
            else if (note.name == GIFImageView::kSuspendedTimerNotification || note.name == GIFImageView::kRestoreTimerNotification)
                m_timerNotices << note.name;
        });
    }
    void TearDown() override
    {
        // The panel goes first because it was given plain pointers to the manager and the store,
        // and both must still exist while it is destroyed. The base fixture is taken down last for
        // the same reason.
        m_panel.reset();
        // The runner is static and the drag test's one captures that test's local variables by
        // reference. Left in place, it would refer to variables that no longer exist when a later
        // test drags.
        StampDetailItem::setDragRunner(nullptr);
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GeneralModel::setTrackers(nullptr, nullptr);
        GeneralModel::setNetworkConnectionCheck(nullptr);
        StickerFixture::TearDown();
    }

    // A catalogue of still packs whose archives the service serves.
    void serveStillPacks(const QStringList &idens)
    {
        useServiceAsHost();
        QJsonArray links;
        // Worked through for "sound": the titles are "SOUND" and "sound-cn", the sample address
        // ends in /samples/sound.gif, and the archive holds sound/sound-01.png in red and
        // sound/sound-02.png in blue. The sample address is only named here; a test that wants a
        // sample has to serve it itself.
        for (const QString &iden : idens) {
            QJsonObject record = packRecord(iden, "1");
            record.insert("title", QJsonObject{{"en", iden.toUpper()}, {"zh-cn", iden + QStringLiteral("-cn")}});
            record.insert("sample-link", QJsonObject{{"ipad", m_service.baseUrl() + "/samples/" + iden + ".gif"}});
            links.append(record);
            // The first fitting rule answers, so a test that wants another reply for one of these
            // archives, such as a 404, has to register it before calling this helper.
            serve(archivePath(iden, "1"), zipBytes({{iden + "/" + iden + "-01.png", pngBytes(Qt::red, 24)},
                                                    {iden + "/" + iden + "-02.png", pngBytes(Qt::blue, 24)}}));
        }
        serveCatalogue("1", links);
    }
    // The reference stays good until the next call or TearDown, since the fixture owns the panel.
    // Tests that depend on a certain order bring the manager's catalogue up to date before they
    // call this.
    StampView &openPanel()
    {
        m_panel = std::make_unique<StampView>(nullptr, m_manager.get(), &m_store);
        m_panel->resize(300, 560);
        m_panel->show();
        return *m_panel;
    }
    // The item's click is answered later, so the page has to be waited for. With a page already
    // open the wait ends at once and hands back that old page, so go back to the grid before
    // opening another. A failed wait is recorded and null returned; the check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value. Callers therefore assert the
    // page themselves.
    StampDetailView *openPage(StampView &panel, const QString &iden)
    {
        for (StampCollectionItem *item : panel.items())
            if (item->representedObject()->iden == iden) QTest::mouseClick(item->button(), Qt::LeftButton);
        EXPECT_TRUE(quiblet::test::waitUntil([&panel] { return panel.detailView() != nullptr; }, 5000));
        return panel.detailView();
    }
    // Counts requests for version "1", the version serveStillPacks gives to each archive. A pack
    // served under another version would be counted as 0 here.
    int archiveRequests(const QString &iden) { return requestsTo(archivePath(iden, "1")); }

    // Declared before the panel so that it is destroyed after it: the panel holds a plain pointer
    // to this store.
    OVQuibletManager m_store;
    std::unique_ptr<StampView> m_panel;
    QStringList m_events;
    QList<QVariantMap> m_variations;
    QStringList m_timerNotices;
};

// The catalogue lists brand, sound, label, basic, and basic alone is installed, so it must lead
// the grid although it was listed last. Sound is then installed from its page and has to pass
// label, while basic stays in front.
TEST_F(StickerPanel, InstalledPacksComeFirstAndMoveUpOnceInstalled)
{
    serveStillPacks({"brand", "sound", "label", "basic"});
    fetchAndWait();
    installByHand("basic", {{"basic-01.png", pngBytes(Qt::green, 24)}});
    // Loads the catalogue again after the files were put in place, so that the order takes the new
    // pack into account before the panel is opened.
    m_manager->loadCacheStampSource();
    // Icons: an interface picture, a pack icon file read by content, none.
    ASSERT_TRUE(writeFile(platform::StandardFolders::resourcePath("images/ic_sticker_basic.svg"),
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><rect width=\"64\" height=\"64\" fill=\"red\"/></svg>"));
    ASSERT_TRUE(writeFile(m_manager->downLoadheadImagePathWithCategoryName("label"), pngBytes(Qt::blue, 32)));

    StampView &panel = openPanel();
    EXPECT_EQ(idensOf(panel.content()), (QStringList{"basic", "label", "sound", "brand"}));
    ASSERT_EQ(panel.items().size(), 4u);
    // Icons are loaded in the background. Without this wait the pixmap checks below could run too
    // early, and the one expecting no picture for "sound" would prove nothing.
    ASSERT_TRUE(quiblet::test::waitUntil([&panel] {
        for (StampCollectionItem *item : panel.items())
            if (item->isIconLoading()) return false;
        return true;
    }));
    const auto item = [&panel](int i) { return panel.items()[size_t(i)]; };
    // An installed pack is drawn at full strength and one still to be downloaded at half, which
    // tells them apart in the grid.
    EXPECT_EQ(item(0)->iconOpacity(), 1.0);
    EXPECT_EQ(item(1)->iconOpacity(), 0.5);
    EXPECT_TRUE(item(0)->iconPath().endsWith("images/ic_sticker_basic.svg"));
    EXPECT_FALSE(item(0)->stampIMView()->pixmap().isNull());
    EXPECT_EQ(item(1)->iconPath(), m_manager->downLoadheadImagePathWithCategoryName("label"));
    EXPECT_FALSE(item(1)->stampIMView()->pixmap().isNull());
    EXPECT_TRUE(item(2)->iconPath().isEmpty());
    EXPECT_TRUE(item(2)->stampIMView()->pixmap().isNull());
    EXPECT_EQ(item(0)->nameLabel()->text(), QStringLiteral("BASIC"));
    EXPECT_EQ(item(0)->toolTip(), QStringLiteral("Click for more options"));
    saveShot(&panel, "sticker-grid.png");

    // The click posts 0.2 s later, with the pack; the page opens over the grid.
    StampDetailView *page = openPage(panel, "sound");
    ASSERT_TRUE(page);
    EXPECT_FALSE(panel.collectionView()->isVisible());
    EXPECT_EQ(page->currentData()->iden, QStringLiteral("sound"));
    EXPECT_EQ(idensOf(page->categories()), idensOf(panel.content()));
    // A second selection while the page is open does nothing.
    platform::NotificationCenter::defaultCenter().postNotification(StampCollectionItem::kSelectedStampCategory,
                                                                    QVariant::fromValue(panel.content().first()));
    // Comparing the pointers, not the pack, shows that the page was neither replaced nor pointed
    // at "basic", the pack carried by the posted notification.
    EXPECT_EQ(panel.detailView(), page);
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return page->downloadState() == 2; }));
    QTest::mouseClick(page->backBtn(), Qt::LeftButton);
    EXPECT_TRUE(panel.collectionView()->isVisible());
    // Going back lists the packs anew: the grid showed basic, label, sound, brand before, and the
    // install moves sound up one place, behind the pack that was installed already.
    EXPECT_EQ(idensOf(panel.content()), (QStringList{"basic", "sound", "label", "brand"}));
}

TEST_F(StickerPanel, AnEmptyCatalogueIsReadFromTheStoredOneFirst)
{
    serveStillPacks({"sound", "brand"});
    fetchAndWait();
    // After the restart the manager holds no packs, as the next line makes sure, and this test
    // does not fetch again. What the panel then shows can only come from the catalogue kept by the
    // earlier fetch, in the same order.
    restart();
    ASSERT_TRUE(m_manager->categories().isEmpty());
    StampView &panel = openPanel();
    EXPECT_EQ(idensOf(panel.content()), (QStringList{"sound", "brand"}));
}

TEST_F(StickerPanel, TheDownloadButtonGoesThroughItsStates)
{
    // "brand" fails: its archive is not found (the first rule that fits wins).
    serve(archivePath("brand", "1"), "missing", QString(), 404);
    serveStillPacks({"sound", "brand", "emotion"});
    fetchAndWait();
    StampView &panel = openPanel();
    StampDetailView *page = openPage(panel, "sound");
    ASSERT_TRUE(page);
    const struct {
        qint32 state;
        const char *title;
    } looks[] = {{0, "Get it Now"}, {1, "Downloading..."}, {2, "Installed"}};
    // Sets the state directly, so that the three titles can be checked without a download. The
    // loop ends at 2, where presses are ignored, so the state has to be put back to 0 before the
    // real press further down.
    for (const auto &look : looks) {
        page->setDownloadState(look.state);
        EXPECT_EQ(page->downloadBtn()->text(), QLatin1String(look.title));
    }
    // State 0 on the accent colour.
    page->setDownloadState(0);
    // Qt reads this form as alpha first: ff is full opacity and 00ffa6 the colour itself.
    EXPECT_TRUE(page->downloadBtn()->styleSheet().contains(QStringLiteral("background: #ff00ffa6")));
    saveShot(page, "sticker-download.png");

    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    // The state is already 1 when the click returns. That is what blocks the second press below,
    // before any reply from the service has been handled.
    EXPECT_EQ(page->downloadState(), 1);
    EXPECT_EQ(page->downloadBtn()->text(), QStringLiteral("Downloading..."));
    // Presses while downloading and once installed do nothing.
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return page->downloadState() == 2; }));
    EXPECT_FALSE(page->indicator());
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    // Gives a request started by one of the extra presses time to reach the service. Counting
    // right away would find 1 even if a second download were on its way.
    settle();
    EXPECT_EQ(archiveRequests("sound"), 1);
    EXPECT_EQ(page->downloadBtn()->text(), QStringLiteral("Installed"));

    // A failure goes back to 0.
    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    // The grid order is sound, brand, emotion, so one step on from sound reaches the pack whose
    // archive answers 404.
    ASSERT_EQ(page->currentData()->iden, QStringLiteral("brand"));
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    EXPECT_EQ(page->downloadState(), 1);
    // Both halves are needed. The state alone would also be 0 if the press had been refused
    // without asking; the count shows that the archive was requested and that its failure brought
    // the button back.
    ASSERT_TRUE(quiblet::test::waitUntil([this, page] { return archiveRequests("brand") == 1 && page->downloadState() == 0; }));
    EXPECT_EQ(page->downloadBtn()->text(), QStringLiteral("Get it Now"));

    // Without a network: the alert, and nothing else.
    GeneralModel::setNetworkConnectionCheck([] { return false; });
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    // The press returns while the alert is still open, so the alert has to be looked up here and
    // answered below. "brand" stands at 0 after its failure, a state in which a press would start
    // a download if the network check did not stop it.
    WarnAlert *alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().isEmpty());
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Please connect to the Internet."));
    EXPECT_TRUE(quiblet::test::answerAlert(QStringLiteral("Ok")));
    EXPECT_EQ(page->downloadState(), 0);
    settle();
    // The one request is the failed download from before. The press without a network added none,
    // even after the waiting time above.
    EXPECT_EQ(archiveRequests("brand"), 1);
}

TEST_F(StickerPanel, ACatalogueRebuiltBeforeOrDuringADownloadStillAnswers)
{
    serveStillPacks({"sound", "brand"});
    fetchAndWait();
    StampView &panel = openPanel();
    StampDetailView *page = openPage(panel, "sound");
    ASSERT_TRUE(page);
    // Rebuilt before the press: new pack objects, found by identifier.
    m_manager->loadCacheStampSource();
    // The page keeps its own shared pointer to the old pack, so that object stays valid after the
    // reload. It is no longer the object in the manager's list, and a download that matched by
    // pointer would not find it.
    ASSERT_NE(m_manager->categories().first(), page->currentData());
    // And again while the archive is on its way.
    m_service.respond(QJsonObject{{"path", archivePath("sound", "1")}, {"delay", 0.5}, {"status", 200},
                                  {"body_b64", QString::fromLatin1(zipBytes({{"sound/sound-01.png", pngBytes(Qt::red, 24)}}).toBase64())}});
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    EXPECT_EQ(page->downloadState(), 1);
    // The state is still 1 at this point, so this reload falls between the start of the download
    // and its answer. The page must get its result although the pack objects were exchanged in
    // between.
    m_manager->loadCacheStampSource();
    // Waits for any end of the download and checks the outcome separately, so a failure shows up
    // as a wrong state at once and not as a timeout.
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return page->downloadState() != 1; }));
    EXPECT_EQ(page->downloadState(), 2);

    // A pack the rebuilt catalogue no longer has fails at once.
    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    ASSERT_EQ(page->currentData()->iden, QStringLiteral("brand"));
    // Takes the "brand" record out of the stored catalogue and loads that, while the page goes on
    // showing its older "brand" object. The page can therefore ask for a pack that the manager no
    // longer lists.
    QVariantMap catalogue = stored();
    QVariantList links = catalogue.value("links").toList();
    links.removeIf([](const QVariant &record) { return record.toMap().value("iden") == "brand"; });
    catalogue.insert("links", links);
    platform::UserDefaults::standard().setObject(StampManager::kStoredCatalogueKey, catalogue);
    m_manager->loadCacheStampSource();
    QTest::mouseClick(page->downloadBtn(), Qt::LeftButton);
    // Checked straight after the click with no waiting: the refusal comes during the press itself.
    // The count of 0 below confirms that the service was not asked.
    EXPECT_EQ(page->downloadState(), 0);
    settle();
    EXPECT_EQ(archiveRequests("brand"), 0);
}

TEST_F(StickerPanel, PreviousAndNextStopAtBothEnds)
{
    serveStillPacks({"sound", "brand", "emotion"});
    fetchAndWait();
    installByHand("brand", {{"brand-01.png", pngBytes(Qt::green, 24)}});
    m_manager->loadCacheStampSource();
    StampView &panel = openPanel();
    ASSERT_EQ(idensOf(panel.content()), (QStringList{"brand", "sound", "emotion"}));
    StampDetailView *page = openPage(panel, "sound");
    ASSERT_TRUE(page);
    // "sound" was chosen because it is the middle one of brand, sound, emotion, so it has a
    // neighbour on either side and both buttons must be usable.
    EXPECT_TRUE(page->previousBtn()->isEnabled());
    EXPECT_TRUE(page->nextBtn()->isEnabled());
    // An installed neighbour shows its download page, "Installed".
    QTest::mouseClick(page->previousBtn(), Qt::LeftButton);
    EXPECT_EQ(page->currentData()->iden, QStringLiteral("brand"));
    EXPECT_EQ(page->downloadBtn()->text(), QStringLiteral("Installed"));
    EXPECT_FALSE(page->previousBtn()->isEnabled());
    EXPECT_TRUE(page->nextBtn()->isEnabled());
    // Two steps, from brand over sound to emotion, the last pack, where the next button has to
    // switch off.
    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    EXPECT_EQ(page->currentData()->iden, QStringLiteral("emotion"));
    EXPECT_EQ(page->downloadBtn()->text(), QStringLiteral("Get it Now"));
    EXPECT_TRUE(page->previousBtn()->isEnabled());
    EXPECT_FALSE(page->nextBtn()->isEnabled());

    // The content keeps to the top 500 px.
    page->resize(300, 700);
    // The page is 700 tall and the content takes 500, which leaves 200 below it. At 450 the
    // difference would be -50, and the margin is held at 0 instead.
    EXPECT_EQ(page->bottomConstr(), 200);
    // The bottom of a QRect is its last row, top + height - 1, so a view filling rows 0 to 499
    // stays within the limit.
    EXPECT_LE(page->scrollView()->geometry().bottom(), StampDetailView::kContentHeight);
    page->resize(300, 450);
    EXPECT_EQ(page->bottomConstr(), 0);
}

TEST_F(StickerPanel, AMotionPackHasOneStickerPerStill)
{
    const QByteArray gif = gifBytes();
    // Stops here when no GIF could be made. Otherwise the frame checks further down would fail for
    // a reason that has nothing to do with the panel.
    ASSERT_FALSE(gif.isEmpty());
    installByHand("emotion", {{"Thumbnail/emotion-01.png", pngBytes(Qt::red, 24)},
                              {"Thumbnail/emotion-02.png", pngBytes(Qt::green, 24)},
                              {"Thumbnail/emotion-03.png", pngBytes(Qt::blue, 24)},
                              {"Gif/emotion-01.gif", gif},
                              {"Gif/emotion-03.gif", gif},
                              {"Gif/emotion-09.gif", gif}});
    m_manager->loadCacheStampSource();
    ASSERT_EQ(idens(), QStringList{"emotion"});
    const QString folder = packFolder() + "/emotion/";
    // Needs just the manager and the pack, so the records are checked before there is a page. The
    // stills decide: 01 and 03 have a GIF, which becomes the path, 02 has none and uses the still
    // for both entries, and the GIF numbered 09 has no still and gives no record.
    const QList<QVariantMap> records = StampDetailView::stickerRecords(*m_manager, *m_manager->categories().first());
    const QList<QVariantMap> expected{
        {{"path", folder + "Gif/emotion-01.gif"}, {"thumbnail", folder + "Thumbnail/emotion-01.png"}},
        {{"path", folder + "Thumbnail/emotion-02.png"}, {"thumbnail", folder + "Thumbnail/emotion-02.png"}},
        {{"path", folder + "Gif/emotion-03.gif"}, {"thumbnail", folder + "Thumbnail/emotion-03.png"}},
    };
    EXPECT_EQ(records, expected);

    StampView &panel = openPanel();
    StampDetailView *page = openPage(panel, "emotion");
    ASSERT_TRUE(page);
    // Opened from the grid, an installed pack shows its stickers and the download content stays
    // hidden. Stepping to an installed pack with previous or next shows the download content
    // instead.
    EXPECT_FALSE(page->scrollView()->isVisible());
    ASSERT_EQ(page->items().size(), 3u);
    // Decoded on the pool; the GIF ends up animated.
    ASSERT_TRUE(quiblet::test::waitUntil([page] {
        for (StampDetailItem *item : page->items())
            if (item->iconImageView()->isDecoding() || item->isThumbnailLoading()) return false;
        return true;
    }));
    // More than one frame means the GIF was loaded and not its thumbnail. The second sticker has
    // no GIF, so for it a picture is enough.
    EXPECT_GT(page->items()[0]->iconImageView()->count(), 1u);
    EXPECT_FALSE(page->items()[1]->iconImageView()->image().isNull());
    saveShot(page, "sticker-page.png");
}

TEST_F(StickerPanel, ADoubleClickAddsOneStickerAndADragCarriesItsRecord)
{
    const QByteArray gif = gifBytes();
    ASSERT_FALSE(gif.isEmpty());
    installByHand("emotion", {{"Thumbnail/emotion-01.png", pngBytes(Qt::red, 24)}, {"Gif/emotion-01.gif", gif}});
    installByHand("sound", {{"sound-01.png", pngBytes(Qt::blue, 24)}});
    m_manager->loadCacheStampSource();
    StampView &panel = openPanel();
    StampDetailView *page = openPage(panel, "sound");
    // The pointer is tested first, so a page that did not open fails the assertion and does not
    // crash on items().
    ASSERT_TRUE(page && page->items().size() == 1u);
    StampDetailItem *item = page->items().front();
    ASSERT_TRUE(quiblet::test::waitUntil([item] { return !item->isThumbnailLoading(); }));
    const QString path = packFolder() + "/sound/sound-01.png";

    // QTest sends ordinary presses and releases along with the double click. Exactly one notice
    // must come out of the whole sequence, so the single presses in it may not add anything.
    QTest::mouseDClick(item, Qt::LeftButton);
    ASSERT_EQ(m_variations.size(), 1);
    const QVariantMap notice = m_variations.first();
    EXPECT_EQ(notice.value("operation").toString(), QStringLiteral("Add"));
    EXPECT_EQ(notice.value("isNotification"), QVariant(true));
    const QVariantList sources = notice.value("sources").toList();
    ASSERT_EQ(sources.size(), 1);
    // The variant is read as a pointer to the base type, which has to be the exact type stored in
    // it; with another type the value would come back null. The cast then checks that the source
    // is a picture.
    const auto picture = std::dynamic_pointer_cast<OVImageSource>(sources.first().value<std::shared_ptr<OVSource>>());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->sourceType(), OVSource::TypePicture);
    EXPECT_EQ(picture->imageType(), 0);
    EXPECT_EQ(picture->filePath(), path);
    EXPECT_EQ(m_events, QStringList{"Effect_Success_Sticker_gav3"});
    EXPECT_TRUE(m_timerNotices.isEmpty());

    // A plain click drags nothing; a press that moves past the drag distance does.
    int drags = 0;
    std::unique_ptr<QMimeData> carried;
    Qt::DropActions offered;
    QPixmap picturePixmap;
    QStringList noticesDuringDrag;
    // Stands in for the drag's own event loop, which would wait for a real pointer. Everything
    // wanted later is copied here, because the mime data belongs to the drag and goes with it. The
    // timer notices are copied too, to catch the moment when the timer is suspended and not yet
    // restored.
    StampDetailItem::setDragRunner([&](QDrag &drag, Qt::DropActions actions) {
        ++drags;
        offered = actions;
        picturePixmap = drag.pixmap();
        noticesDuringDrag = m_timerNotices;
        carried = std::make_unique<QMimeData>();
        for (const QString &format : drag.mimeData()->formats()) carried->setData(format, drag.mimeData()->data(format));
        carried->setUrls(drag.mimeData()->urls());
        return Qt::CopyAction;
    });
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    const QPoint start(20, 20);
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, start);
    // The distance is a setting of the platform, so the moves are worked out from it. With a
    // distance of 10, this move of 5 stays a click and the next one, 12 from the start, begins the
    // drag.
    QTest::mouseMove(item, start + QPoint(QApplication::startDragDistance() / 2, 0));
    EXPECT_EQ(drags, 0);
    QTest::mouseMove(item, start + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, start + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(offered, Qt::DropActions(Qt::CopyAction));
    EXPECT_FALSE(picturePixmap.isNull());
    EXPECT_EQ(noticesDuringDrag, QStringList{"SuspendedTimer"});
    EXPECT_EQ(m_timerNotices, (QStringList{"SuspendedTimer", "RestoreTimer"}));
    ASSERT_TRUE(carried);
    const auto record = StickerDragRecord::recordFromMimeData(*carried);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path(), path);
    EXPECT_EQ(carried->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    // The same data serves two readers: one finds the sticker record, the other an ordinary list
    // of files. Both must arrive at the sticker's path.
    EXPECT_EQ(annotations::LayerDropReader::filesOf(*carried), QStringList{path});
    // Still the one notice from the double click: dragging by itself adds no source.
    EXPECT_EQ(m_variations.size(), 1);

    // A motion sticker reports its own label.
    QTest::mouseClick(page->backBtn(), Qt::LeftButton);
    StampDetailView *motion = openPage(panel, "emotion");
    ASSERT_TRUE(motion && motion->items().size() == 1u);
    QTest::mouseDClick(motion->items().front(), Qt::LeftButton);
    EXPECT_EQ(m_events, (QStringList{"Effect_Success_Sticker_gav3", "Effect_Success_MotionSticker_gav3"}));
    EXPECT_EQ(m_variations.size(), 2);
}

TEST_F(StickerPanel, TheTitleFollowsLanguageScriptAndTerritory)
{
    // By parts: Qt has no locale data for Chinese in China in Traditional
    // script, so such a QLocale cannot be made.
    const struct {
        QLocale::Language language;
        QLocale::Script script;
        QLocale::Territory territory;
        const char *key;
    } rows[] = {
        {QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China, "zh-cn"},
        {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::China, "zh-tw"},
        {QLocale::Chinese, QLocale::AnyScript, QLocale::China, "zh-cn"},
        {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan, "en"},
        {QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::Singapore, "en"},
        {QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong, "en"},
        {QLocale::English, QLocale::LatinScript, QLocale::China, "en"},
        {QLocale::English, QLocale::LatinScript, QLocale::UnitedStates, "en"},
    };
    // Two conditions lead to a Chinese title: the language is Chinese and the territory is China.
    // Then the script decides, Traditional giving "zh-tw" and Simplified or an unnamed script
    // "zh-cn". Taiwan, Singapore and Hong Kong get "en" whatever their script.
    for (const auto &row : rows)
        EXPECT_EQ(StampTitle::titleKey(row.language, row.script, row.territory), QLatin1String(row.key))
            << row.language << ' ' << row.script << ' ' << row.territory;

    StampModel pack;
    pack.titleDic = {{"en", "Animals"}, {"zh-cn", "动物"}, {"zh-tw", "動物"}};
    // The dictionary has a "zh-tw" entry, yet the zh_TW locale gets the English title, since its
    // territory is Taiwan. German takes "en" as its regular key, which is not a fall-back: once
    // "zh-cn" is removed, zh_CN yields an empty title.
    EXPECT_EQ(StampTitle::title(pack, QLocale(QStringLiteral("zh_CN"))), QStringLiteral("动物"));
    EXPECT_EQ(StampTitle::title(pack, QLocale(QStringLiteral("zh_TW"))), QStringLiteral("Animals"));
    EXPECT_EQ(StampTitle::title(pack, QLocale(QStringLiteral("de_DE"))), QStringLiteral("Animals"));
    // No fall-back to "en" for a missing entry.
    pack.titleDic.remove("zh-cn");
    EXPECT_TRUE(StampTitle::title(pack, QLocale(QStringLiteral("zh_CN"))).isEmpty());
}

TEST_F(StickerPanel, TheSampleIsKeptInCachesByContent)
{
    const QByteArray gif = gifBytes();
    serveStillPacks({"sound", "brand", "emotion"});
    serve("/samples/sound.gif", gif, "image/gif");
    // A PNG under a ".gif" address, and a page of text.
    serve("/samples/brand.gif", pngBytes(Qt::red, 16), "image/png");
    serve("/samples/emotion.gif", "<html>not a picture</html>", "text/html");
    fetchAndWait();
    StampView &panel = openPanel();
    StampDetailView *page = openPage(panel, "sound");
    ASSERT_TRUE(page);
    // The indicator turns until the sample is there.
    page->stampDetail();
    // No events are handled between the call above and these two checks, so the fetch cannot have
    // ended yet.
    EXPECT_TRUE(page->indicator());
    EXPECT_TRUE(page->isFetchingSample());
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return !page->isFetchingSample() && !page->adsImageView()->isDecoding(); }));
    const QString soundUrl = m_service.baseUrl() + "/samples/sound.gif";
    // The stored name is a base path made from the address plus an ending chosen by the content.
    // This is why the PNG served as brand.gif is looked for under ".png" below.
    const QString stored = StickerSampleFetch::basePath(soundUrl) + ".gif";
    EXPECT_TRUE(stored.startsWith(platform::StandardFolders::cachesDirectory() + "/stickerSamples/"));
    EXPECT_EQ(readFile(stored), gif);
    EXPECT_EQ(page->adsImageView()->path(), stored);
    EXPECT_GT(page->adsImageView()->count(), 1u);
    EXPECT_FALSE(page->indicator());
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath("sound.gif")));

    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return !page->isFetchingSample(); }));
    EXPECT_TRUE(QFileInfo(StickerSampleFetch::basePath(m_service.baseUrl() + "/samples/brand.gif") + ".png").isFile());
    QTest::mouseClick(page->nextBtn(), Qt::LeftButton);
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return !page->isFetchingSample(); }));
    EXPECT_TRUE(page->adsImageView()->path().isEmpty());
    // The two files are the GIF of sound and the PNG of brand; the text served for emotion left
    // nothing. Hidden files are counted so that a forgotten temporary file would show up as well.
    EXPECT_EQ(QDir(StickerSampleFetch::folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // More than 16 MiB is not kept, though it starts like a GIF.
    QByteArray huge = gif;
    // Pads the GIF with 'x' to 1024 bytes over the limit. The beginning stays a proper GIF, so the
    // size is the one reason to turn it down.
    huge.resize(StickerSampleFetch::kMaxBytes + 1024, 'x');
    serve("/samples/huge.gif", huge, "image/gif");
    bool answered = false;
    // Starts with a text that no fetch returns, so the empty path checked below has to come from
    // the callback.
    QString hugePath = QStringLiteral("unanswered");
    QObject context;
    StickerSampleFetch::fetch(&context, m_service.baseUrl() + "/samples/huge.gif", [&](const QString &path) {
        answered = true;
        hugePath = path;
    });
    ASSERT_TRUE(quiblet::test::waitUntil([&answered] { return answered; }, 30000));
    EXPECT_TRUE(hugePath.isEmpty());
    EXPECT_EQ(QDir(StickerSampleFetch::folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A copy already there is used as it is.
    m_service.clear();
    // The page stands on emotion, so it takes two steps over brand to reach sound. The service was
    // cleared just before: the 0 requests below mean that this visit asked for nothing, although
    // the first one did.
    QTest::mouseClick(page->previousBtn(), Qt::LeftButton);
    QTest::mouseClick(page->previousBtn(), Qt::LeftButton);
    ASSERT_TRUE(quiblet::test::waitUntil([page] { return !page->isFetchingSample(); }));
    EXPECT_EQ(page->adsImageView()->path(), stored);
    EXPECT_EQ(requestsTo("/samples/sound.gif"), 0);

    // A page closed before its sample arrives shows nothing and does not fail.
    m_service.respond(QJsonObject{{"path", "/samples/late.gif"}, {"delay", 0.5}, {"status", 200},
                                  {"body_b64", QString::fromLatin1(gif.toBase64())}});
    // Made by hand and not part of the catalogue. The page needs no more than an identifier and a
    // sample address to start fetching.
    auto late = std::make_shared<StampModel>();
    late->iden = "late";
    late->sampleLink = {{"ipad", m_service.baseUrl() + "/samples/late.gif"}};
    QTest::mouseClick(page->backBtn(), Qt::LeftButton);
    auto *closing = new StampDetailView(*m_manager, nullptr, &m_store);
    closing->setCurrentData(late);
    ASSERT_TRUE(closing->isFetchingSample());
    // Deletes the page at once while the reply is held back for half a second. The waiting after
    // it lets the late reply come in with its page gone, and the final check makes sure that a
    // request was really sent.
    delete closing;
    settle();
    EXPECT_TRUE(quiblet::test::waitUntil([this] { return requestsTo("/samples/late.gif") == 1; }));
}

TEST_F(StickerPanel, TheBuiltInPacksAreSoundArchivesThatInstall)
{
    const QStringList packs{"expression", "basic", "label"};
    for (const QString &iden : packs) {
        const QString shipped = quiblet::test::sourcePath("resources/stickers/" + iden + ".zip");
        // Has unzip test the archive without unpacking it, so a damaged file is reported as such
        // before the manager tries to install it.
        const quiblet::test::ToolResult test = quiblet::test::runTool("unzip", {"-tq", shipped});
        EXPECT_TRUE(test.ok()) << test.out.toStdString() << test.err.toStdString();
        QDir().mkpath(platform::StandardFolders::resourcePath("stickers"));
        // QFile::copy neither creates folders nor overwrites. The folder is therefore made first,
        // and a file of the same name already in place would fail the assertion.
        ASSERT_TRUE(QFile::copy(shipped, platform::StandardFolders::resourcePath("stickers/" + iden + ".zip")));
        EXPECT_TRUE(QFileInfo::exists(quiblet::test::sourcePath("resources/images/ic_sticker_" + iden + ".svg")));
    }
    // Nothing was put into a served catalogue here: the packs come from the archives just copied,
    // and the waiting gives their installation time to end before the files are counted.
    fetchAndWait();
    settle();
    EXPECT_TRUE(m_manager->isGifCategories("expression"));
    const struct {
        const char *iden;
        int count;
    } sizes[] = {{"expression", 8}, {"basic", 12}, {"label", 8}};
    for (const auto &size : sizes) {
        const QStringList paths = m_manager->stampPathesWithCategoriesName(size.iden);
        EXPECT_EQ(paths.size(), size.count) << size.iden;
        // An unreadable file gives an empty image, so the size check also proves that each still
        // can be decoded.
        for (const QString &path : paths) EXPECT_EQ(QImage(path).size(), QSize(240, 240)) << path.toStdString();
    }
    // Motion files are numbered from 1, so the eight stills of "expression" must have GIFs 1 to 8.
    for (qint64 k = 1; k <= 8; ++k) EXPECT_TRUE(QFileInfo(m_manager->gifPathOfCategories("expression", k)).isFile()) << k;
}
