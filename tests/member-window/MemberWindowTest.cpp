// The member window: its layouts and toolbars for each sign-in state, the
// remembered address, the account panel's place, sort and search, the
// account panel's sign-out, the pages it opens, its texts of values, and
// screenshots of both layouts and the how-to page.

#include "tests/member2/MemberFixture.h"

#include "app/cloud/CloudObjectKeys.h"
#include "app/member/window/MemberAvatar.h"
#include "app/member/window/MemberWindowFormat.h"
#include "app/member/window/MemberWindowSettings.h"
#include "app/member/window/OrvoMemberWindowController.h"
#include "app/member/window/SortButtonView.h"
#include "app/model/editor/GeneralModel.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

using namespace memberwindow;

// Runs the member window against a fake service, starting with plain checks of its text and
// picture helpers. The other tests share a fixture that resets the state outliving a window (user
// defaults, the stored avatar, static flags, GeneralModel), then opens the window on the fixture's
// server. A test acts as a member would, by button handlers, signals or account panel events, and
// reads the result from the views, the shared model or the list of opened addresses. Signing in or
// out does not redraw an open window by itself, so refreshUI() or the panel's report has to
// follow. Service replies arrive through the event loop and need a wait.
TEST(MemberWindowFormat, SizesDatesDaysAndRoundPictures)
{
    // The K texts drop the fraction and the M texts round: 1536 / 1024 = 1.5 reads "1.0K", while
    // 1073741823 / 1048576 = 1023.999999 reads "1024.0M". A unit begins exactly at its power of
    // 1024, so 1048575 is still in K and 1048576 is "1.0M".
    const std::pair<qint64, const char *> sizes[] = {{1536, "1.0K"},        {1048575, "1023.0K"}, {1048576, "1.0M"},
                                                     {1073741823, "1024.0M"}, {1073741824, "1.0G"}, {0, "0.0K"},
                                                     {5368709120, "5.0G"}};
    for (const auto &[bytes, text] : sizes) EXPECT_EQ(fileSizeStr(bytes), QString::fromLatin1(text)) << bytes;

    // The longer format has a twelve-hour clock without a day-half marker, so 15:04:05 gives
    // 03:04:05 and half past midnight gives 12:30:00.
    const QDateTime afternoon(QDate(2024, 3, 9), QTime(15, 4, 5));
    const QDateTime morning(QDate(2024, 3, 9), QTime(0, 30, 0));
    EXPECT_EQ(fileDateStr(afternoon), "2024/03/09");
    EXPECT_EQ(fileDateStr1(afternoon), "2024/03/09 03:04:05");
    EXPECT_EQ(fileDateStr1(morning), "2024/03/09 12:30:00");
    EXPECT_EQ(daysFromDate(afternoon, afternoon.addDays(3)), 3);
    // Days count when complete: one second short of three days gives 2.
    EXPECT_EQ(daysFromDate(afternoon, afternoon.addDays(3).addSecs(-1)), 2);
    EXPECT_EQ(daysFromDate(afternoon, afternoon.addDays(-2)), -2);

    // The source has no alpha channel, so transparent corners in the result can come only from the
    // cut. A radius of 18 is half of 36, which turns the rounded square into a circle.
    QImage square(80, 80, QImage::Format_RGB32);
    square.fill(QColor(200, 30, 30));
    const QImage circle = imageWithCornerRadius(18, QSize(36, 36), square);
    EXPECT_EQ(circle.size(), QSize(36, 36));
    EXPECT_EQ(circle.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint corner : {QPoint(0, 0), QPoint(35, 0), QPoint(0, 35), QPoint(35, 35)})
        EXPECT_EQ(qAlpha(circle.pixel(corner)), 0);
    EXPECT_EQ(circle.pixelColor(18, 18), QColor(200, 30, 30));
}

namespace {

// One record, used both as a service reply and directly as a project in GeneralModel. Items differ
// by id and name alone; the remaining fields are the same for all.
QVariantMap item(const QString &id, const QString &name)
{
    return {{"project_id", id}, {"project_name", name}, {"version", 1700000000.0},
            {"bucket_name", CloudObjectKeys::bucketName()}, {"platform", "Mac"}};
}

// Samples the middle, which the circular cut leaves untouched. The position comes from the
// picture's real size, because an icon may return a pixmap of another size than the one asked for.
QColor centreOf(const QIcon &icon)
{
    const QImage picture = icon.pixmap(QSize(36, 36)).toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

class MemberWindow : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A fatal assertion in the base SetUp() only leaves that function, so it has to be checked
        // here before going on with a half-built fixture.
        if (HasFatalFailure()) return;
        auto &defaults = platform::UserDefaults::standard();
        // The expected page addresses in the tests begin with this site.
        defaults.setObject(kCloudWebSiteKey, QStringLiteral("https://cloud.example"));
        defaults.removeObjectForKey(OrvoMemberWindowController::kStayLogInKey);
        defaults.removeObjectForKey(OrvoMemberWindowController::kUserNameKey);
        removeStoredAvatar();
        // Addresses land in m_opened and no browser starts. The lambda holds this fixture, so
        // TearDown() has to replace it.
        setBrowserOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        // The flag is static and, once true, stops the email check in refreshUI(). A value left by
        // another test would spoil the emailChecks() counts.
        OrvoMemberWindowController::setMemberInfoChecked(false);
        // Index 0 and the type "name" belong together. Setting the index is not relied on to set
        // the model, so both are given.
        SortButtonView::setSelectedSortIndex(0);
        GeneralModel::shared().setCloudListSortType(QStringLiteral("name"));
    }

    void TearDown() override
    {
        // The window was built on a raw pointer to the fixture's server, so it goes before the
        // base class takes its own things down.
        m_window.reset();
        setBrowserOpener({});
        removeStoredAvatar();
        GeneralModel::shared().setCloudListSearchString(QString());
        GeneralModel::shared().setCloudProjects({});
        GeneralModel::shared().setIsGetSyncCloudStatus(false);
        MemberFixture::TearDown();
    }

    // Answers the list request with these records. There are two statuses: the HTTP one, and
    // another inside the JSON body next to "data".
    void replyItems(const QVariantList &records)
    {
        m_service.respond({{"method", "GET"},
                           {"path", "/dc/app_files/list"},
                           {"status", 200},
                           {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                           {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"status", 200},
                                                                                {"data", QJsonArray::fromVariantList(records)}})
                                                          .toJson(QJsonDocument::Compact))}});
    }

    // Waits until the window is on screen, so that visibility and geometry can be read at once.
    // The reference holds until TearDown() or the next open(), which replaces the window.
    OrvoMemberWindowController &open()
    {
        m_window = std::make_unique<OrvoMemberWindowController>(m_server.get());
        m_window->showMemberWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window->window()));
        return *m_window;
    }

    void shot(const QString &name)
    {
        // Pending layout and paint work is done first, so the picture shows the state just
        // reached.
        QApplication::processEvents();
        const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        QDir().mkpath(folder);
        m_window->window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Signs the member out as the account panel does, then reports it.
    void signOutFromThePanel()
    {
        m_server->setMember(nullptr);
        // Event 0 is the sign-out report. It needs a window from open(), but not an open account
        // panel.
        m_window->accountEvent(0, {});
    }

    std::unique_ptr<OrvoMemberWindowController> m_window;
    QStringList m_opened;
};

// One window goes from signed out to signed in and back, so a view left over from the state before
// would show up.
TEST_F(MemberWindow, LayoutsFollowTheSignInStateBothWays)
{
    OrvoMemberWindowController &window = open();
    EXPECT_EQ(window.toolbarItems(), (QStringList{"", "Orvo Cloud", ""}));
    EXPECT_EQ(window.toolbarMode(), OrvoMemberWindowController::SignedOut);
    EXPECT_TRUE(window.leftBoxView()->isVisible());
    EXPECT_TRUE(window.rightBoxView()->isVisible());
    EXPECT_EQ(window.contentOf(window.leftBoxView()), window.page("loginBgView"));
    ASSERT_TRUE(window.cloudGuideView());
    EXPECT_EQ(window.contentOf(window.rightBoxView()), window.cloudGuideView());
    EXPECT_FALSE(window.cloudFileListView());
    shot(QStringLiteral("member-signed-out"));

    int logs = 0;
    // No kind is -1 in this test, so the value tells a missing call from a real one.
    int lastKind = -1;
    window.setLogBlock([&](int kind) {
        ++logs;
        lastKind = kind;
    });
    signIn(*m_server);
    // The rule is set after signIn(), which drops earlier ones, and before the list view appears
    // and asks for its records.
    replyItems({});
    window.refreshUI();
    EXPECT_EQ(window.toolbarItems(),
              (QStringList{"Account", "spaceItem", "", "Orvo Cloud", "", "Sort", "Refresh", "Search"}));
    EXPECT_EQ(window.toolbar()->findChild<QWidget *>("Account")->toolTip(), "Account");
    EXPECT_TRUE(window.toolbar()->findChild<QWidget *>("spaceItem")->toolTip().isEmpty());
    EXPECT_EQ(window.toolbar()->findChild<QWidget *>("Account")->size(), QSize(36, 36));
    EXPECT_EQ(window.toolbar()->findChild<QWidget *>("spaceItem")->size(), QSize(200, 20));
    EXPECT_EQ(window.toolbar()->findChild<QWidget *>("Refresh")->size(), QSize(40, 23));
    EXPECT_EQ(window.sortButton()->size(), QSize(40, 25));
    EXPECT_EQ(window.searchField()->size(), QSize(200, 30));
    EXPECT_EQ(window.searchField()->placeholderText(), "Search Project");
    EXPECT_FALSE(window.searchField()->hasFocus());
    EXPECT_FALSE(window.leftBoxView()->isVisible());
    EXPECT_FALSE(window.rightBoxView()->isVisible());
    EXPECT_FALSE(window.cloudGuideView());
    ASSERT_TRUE(window.cloudFileListView());
    // With both side boxes hidden, the list takes the whole content area.
    EXPECT_EQ(window.cloudFileListView()->geometry(), window.contentView()->rect());
    EXPECT_EQ(window.emailChecks(), 1);
    window.refreshUI();
    EXPECT_EQ(window.emailChecks(), 2) << "repeated until a check succeeds";
    // Stands in for a check that succeeded: the third refresh leaves the count at 2.
    OrvoMemberWindowController::setMemberInfoChecked(true);
    window.refreshUI();
    EXPECT_EQ(window.emailChecks(), 2);
    // The request goes out asynchronously. More than one is accepted, since the window has been
    // refreshed several times.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/dc/app_files/list").size() >= 1; }));
    shot(QStringLiteral("member-signed-in"));

    // The panel's sign-out: back to the forms, the editor's cloud state
    // emptied, the log block told once.
    GeneralModel::shared().setCloudListSearchString(QStringLiteral("trip"));
    // Search text, projects and sync flag all get values first, otherwise finding them empty after
    // the sign-out would prove nothing.
    GeneralModel::shared().setCloudProjects({item("p1", "Trip")});
    GeneralModel::shared().setIsGetSyncCloudStatus(true);
    window.onAccountBtnClicked();
    ASSERT_TRUE(window.accountView());
    signOutFromThePanel();
    EXPECT_EQ(logs, 1);
    EXPECT_EQ(lastKind, 2);
    EXPECT_EQ(window.toolbarItems(), (QStringList{"", "Orvo Cloud", ""}));
    EXPECT_FALSE(window.cloudFileListView());
    EXPECT_TRUE(window.cloudGuideView());
    EXPECT_TRUE(GeneralModel::shared().cloudListSearchString().isEmpty());
    EXPECT_TRUE(GeneralModel::shared().cloudProjects().isEmpty());
    EXPECT_FALSE(GeneralModel::shared().isGetSyncCloudStatus());
    // It was set to true above, so the sign-out itself has cleared it and the next member's
    // address is checked anew.
    EXPECT_FALSE(OrvoMemberWindowController::memberInfoChecked());
    // The panel goes once its own report is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.accountView());
}

// A saved address appears when the stay-signed-in value is 1; with 0 or no value the field is
// empty, though the address is still stored. The password is emptied in all rows.
TEST_F(MemberWindow, TheSignInPageRemembersTheAddressOnlyWhenAsked)
{
    struct Row {
        // An invalid QVariant means that the key is absent, which is a different case from a
        // stored 0.
        QVariant stay;
        const char *name;
        const char *shown;
    };
    const Row rows[] = {{1, "saved@example.com", "saved@example.com"},
                        {0, "saved@example.com", ""},
                        {1, "", ""},
                        {QVariant(), "saved@example.com", ""}};
    OrvoMemberWindowController &window = open();
    auto *email = qobject_cast<QLineEdit *>(window.outlet("userNameForLoginTF"));
    auto *password = qobject_cast<QLineEdit *>(window.outlet("pwdForLoginTF"));
    ASSERT_TRUE(email && password);
    for (const Row &row : rows) {
        auto &defaults = platform::UserDefaults::standard();
        if (row.stay.isValid()) defaults.setObject(OrvoMemberWindowController::kStayLogInKey, row.stay);
        else defaults.removeObjectForKey(OrvoMemberWindowController::kStayLogInKey);
        defaults.setObject(OrvoMemberWindowController::kUserNameKey, QString::fromLatin1(row.name));
        // Typed text goes in before each row, so what the fields show afterwards cannot be left
        // from the row before.
        email->setText("typed@example.com");
        password->setText("secret");
        // Going to the register page and back makes the sign-in page appear again, and with it the
        // stored values are read anew. The same window serves all rows.
        window.onClickShowRegisterScenceButton();
        window.refreshUI();
        EXPECT_EQ(window.contentOf(window.leftBoxView()), window.page("loginBgView"));
        EXPECT_EQ(email->text(), QString::fromLatin1(row.shown)) << row.stay.toString().toStdString() << row.name;
        EXPECT_TRUE(password->text().isEmpty());
    }
}

TEST_F(MemberWindow, TheAccountPanelPushesTheListAsideAndBack)
{
    signIn(*m_server);
    OrvoMemberWindowController &window = open();
    // The content width is taken with the panel closed, as the measure for both layouts.
    const int width = window.contentView()->width();
    window.onAccountBtnClicked();
    EXPECT_TRUE(window.leftBoxView()->isVisible());
    ASSERT_TRUE(window.accountView());
    EXPECT_EQ(window.accountView()->parentWidget()->objectName(), "accountBgView");
    // The list moves right by the box width and loses the same width, so its right edge stays
    // where it was.
    EXPECT_EQ(window.cloudFileListView()->x(), OrvoMemberWindowController::kBoxWidth);
    EXPECT_EQ(window.cloudFileListView()->width(), width - OrvoMemberWindowController::kBoxWidth);
    AccountView *first = window.accountView();
    window.onAccountBtnClicked();
    EXPECT_FALSE(window.leftBoxView()->isVisible());
    EXPECT_EQ(window.cloudFileListView()->geometry(), QRect(0, 0, width, window.contentView()->height()));
    window.onAccountBtnClicked();
    EXPECT_NE(window.accountView(), first) << "a new panel each time";

    // The how-to page slides in, and out again.
    window.onAccountBtnClicked();
    // The panel was closed just before, because the how-to page uses the same left box.
    window.onHowtoBtnClicked();
    EXPECT_EQ(window.contentOf(window.leftBoxView()), window.howtoScrollView());
    // The box slides, so its position is right only after some turns of the event loop.
    EXPECT_TRUE(waitFor([&] { return window.leftBoxView()->x() == 0; }));
    shot(QStringLiteral("member-how-to"));
    window.onHowtoBtnClicked();
    EXPECT_TRUE(waitFor([&] { return window.leftBoxView()->isHidden(); }));
    // A closed box rests one full box width left of the content, hidden.
    EXPECT_EQ(window.leftBoxView()->x(), -OrvoMemberWindowController::kBoxWidth);
}

TEST_F(MemberWindow, SortChecksItsPickAndSearchNarrowsTheGrid)
{
    // Signing in forgets the service's rules: the list comes after.
    signIn(*m_server);
    replyItems({item("p1", "Trip to Rome"), item("p2", "Garden"), item("p3", "Roman walls")});
    OrvoMemberWindowController &window = open();
    // The tiles appear once the reply has come in and been read.
    ASSERT_TRUE(waitFor([&] { return window.cloudFileListView()->tiles().size() == 3; }));

    SortButtonView *sort = window.sortButton();
    // The caller owns the menu. Building it without showing it lets the test trigger actions with
    // no menu loop running.
    std::unique_ptr<QMenu> menu(sort->makeMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    EXPECT_EQ(menu->actions()[1]->data(), 1);
    const QPoint at = sort->menuPosition(100);
    // The menu is centred below the button: half the button's width, 20, less half the menu's, 50,
    // gives x = -30, and the height of 25 plus a gap of 4 gives y = 29.
    EXPECT_EQ(at, sort->mapToGlobal(QPoint(20 - 50, 25 + 4)));
    menu->actions()[1]->trigger();
    EXPECT_EQ(SortButtonView::selectedSortIndex(), 1);
    EXPECT_EQ(GeneralModel::shared().cloudListSortType(), "modifiedDate");
    // The check marks are looked up in a menu built after the pick, as the button makes a new one
    // for each opening.
    menu.reset(sort->makeMenu());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_EQ(GeneralModel::shared().cloudListSortType(), "name");

    window.searchField()->setText(QStringLiteral("rom"));
    // Setting text from code does not send this signal, so the test sends it.
    emit window.searchField()->editingFinished();
    EXPECT_EQ(GeneralModel::shared().cloudListSearchString(), "rom");
    // "rom" matches "Trip to Rome" and "Roman walls" but not "Garden": case is ignored. The count
    // is read with no wait, so the tiles already held are narrowed at once.
    EXPECT_EQ(window.cloudFileListView()->tiles().size(), 2);
}

TEST_F(MemberWindow, PagesOpenInTheBrowserOnlyFromTheirSettings)
{
    OrvoMemberWindowController &window = open();
    // Four tags give three addresses: 30004 opens nothing.
    for (int tag : {30001, 30002, 30003, 30004}) window.onClickShowWebWindow(tag);
    EXPECT_EQ(m_opened, (QStringList{"https://cloud.example/members/password/new",
                                     "https://cloud.example/articles/terms_of_service",
                                     "https://cloud.example/articles/privacy_policy"}));
    m_opened.clear();

    // Five settings cover the cases: https and http addresses open, while the ftp one and the
    // missing one open nothing. The last call below opens the site's own address.
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(kOtherAppPageKey, "https://maker.example/ios");
    defaults.setObject(kProductPageKey, "http://maker.example/cloud");
    defaults.setObject(kFacebookPageKey, "ftp://maker.example/fb");
    defaults.removeObjectForKey(kTwitterPageKey);
    defaults.setObject(kNewsletterPageKey, "https://maker.example/news");
    window.onViewFeature();
    window.onShowOrvoCloudLink();
    window.onShowFacebookLink();
    window.onShowTwitterLink();
    window.onShowEmailLink();
    window.onClickShowOrvoCloudURL();
    EXPECT_EQ(m_opened, (QStringList{"https://maker.example/ios", "http://maker.example/cloud",
                                     "https://maker.example/news", "https://cloud.example"}));
    m_opened.clear();

    // The terms text links its two phrases.
    window.onClickShowRegisterScenceButton();
    auto *terms = qobject_cast<QLabel *>(window.outlet("termsOfTextView"));
    ASSERT_TRUE(terms);
    EXPECT_TRUE(terms->text().contains("<a href=\"https://cloud.example/articles/terms_of_service\">terms of service</a>"));
    EXPECT_TRUE(terms->text().contains("<a href=\"https://cloud.example/articles/privacy_policy\">privacy policy</a>"));
    // Sending the signal stands for a click on the link.
    emit terms->linkActivated("https://cloud.example/articles/privacy_policy");
    EXPECT_EQ(m_opened, QStringList{"https://cloud.example/articles/privacy_policy"});

    // The account panel's addresses go the same way.
    m_opened.clear();
    // Event 1 carries an address. The file address is refused just as the ftp one was above.
    window.accountEvent(1, QStringLiteral("https://cloud.example/files"));
    window.accountEvent(1, QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(m_opened, QStringList{"https://cloud.example/files"});
}

TEST_F(MemberWindow, EachSignInShowsThatMembersOwnPicture)
{
    // The picture is written to disk because the window takes the avatar from that file. It has to
    // be there before the window opens or refreshes.
    auto storeAvatar = [](const QColor &colour) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(colour);
        QDir().mkpath(QFileInfo(avatarPath()).path());
        ASSERT_TRUE(picture.save(avatarPath(), "PNG"));
    };
    storeAvatar(QColor(220, 20, 20));
    signIn(*m_server);
    OrvoMemberWindowController &window = open();
    EXPECT_EQ(centreOf(window.accountItem()->icon()), QColor(220, 20, 20));

    // The second member gets another colour in the same window, so a picture kept from the first
    // would still be red in the middle.
    signOutFromThePanel();
    removeStoredAvatar();
    storeAvatar(QColor(20, 20, 220));
    signIn(*m_server);
    window.refreshUI();
    EXPECT_EQ(centreOf(window.accountItem()->icon()), QColor(20, 20, 220));

    // A new avatar from the panel, cut to a circle.
    QImage green(50, 50, QImage::Format_RGB32);
    green.fill(QColor(20, 200, 20));
    // Event 6 carries the picture itself. The 50 by 50 square ends up as a 36 by 36 circle: green
    // at the centre, transparent at the corner.
    window.accountEvent(6, green);
    const QImage shown = window.accountItem()->icon().pixmap(QSize(36, 36)).toImage();
    EXPECT_EQ(shown.pixelColor(18, 18), QColor(20, 200, 20));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
}
