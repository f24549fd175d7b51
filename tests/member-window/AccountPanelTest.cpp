// The account panel: the storage text and ring, the links, the avatar's
// refresh (once a minute, only while its member is signed in, hostile
// replies writing nothing), logout, and the report mail's URL.

#include "tests/member2/MemberFixture.h"

#include "app/member/MemberClock.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/window/AccountView.h"
#include "app/member/window/MemberAvatar.h"
#include "app/member/window/OVMailHelper.h"
#include "app/member/window/StorageText.h"
#include "app/shell/widgets/ProgressBarView.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// The picture is encoded in memory, so a test can serve these bytes and later compare the stored
// file with them.
QByteArray pngBytes(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A missing file reads as empty, so a comparison with real picture bytes fails instead of stopping
// the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AccountStorage, SizesTextsAndTheRing)
{
    struct Row {
        double bytes;
        const char *value;
        const char *unit;
    };
    // Units step by 1024 and start at MB, so 0 is still "0.0 MB" and 1572864 / 1048576 gives
    // "1.5". The last row shows that a value beyond 1024 TB stays in TB.
    const Row rows[] = {{0, "0.0", "MB"},
                        {1572864, "1.5", "MB"},
                        {1073741824.0, "1.0", "GB"},
                        {3000.0 * 1099511627776.0, "3000.0", "TB"}};
    for (const Row &row : rows)
        EXPECT_EQ(memberwindow::storageSize(float(row.bytes)), (QStringList{row.value, row.unit})) << row.bytes;
    EXPECT_EQ(memberwindow::storageText(1572864, 2147483648.0), QStringLiteral("1.5 MB used of 2.0 GB"));
    // A total of 0 must give an empty ring, not a division by zero, and use beyond the total stops
    // at a full ring.
    EXPECT_FLOAT_EQ(memberwindow::storageRatio(5, 0), 0.0f);
    EXPECT_FLOAT_EQ(memberwindow::storageRatio(50, 100), 0.5f);
    EXPECT_FLOAT_EQ(memberwindow::storageRatio(300, 100), 1.0f);
}

// Each test gets a shown panel with a signed-in member, no stored avatar and no refresh stamp.
// Account events are collected in m_events in the order they arrive.
class AccountPanel : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check stops
        // the set-up from going on with a half-built fixture.
        if (HasFatalFailure()) return;
        signIn(*m_server);
        // The stamp and the avatar file outlive a panel. A stamp left by an earlier test could
        // hold back the first refresh, and an old file would spoil the checks for its absence.
        platform::UserDefaults::standard().removeObjectForKey(AccountView::kRefreshProfileTimeKey);
        platform::UserDefaults::standard().setObject(QStringLiteral("CloudWebSiteURL"), QStringLiteral("https://cloud.example"));
        memberwindow::removeStoredAvatar();
        m_panel = std::make_unique<AccountView>(nullptr, m_server.get());
        m_panel->setAccountEventBlcok([this](unsigned kind, const QVariant &value) { m_events.push_back({kind, value}); });
        m_panel->show();
        // The link test clicks at positions taken from the layout, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void TearDown() override
    {
        // The panel was given the bare pointer from m_server.get() and its callback captures the
        // fixture, so it is destroyed before the base fixture is torn down.
        m_panel.reset();
        memberwindow::removeStoredAvatar();
        MemberFixture::TearDown();
    }
    // The profile names `url` as the 280-pixel avatar.
    void replyProfile(const QString &url)
    {
        reply("GET", "/api/v1/member_info",
              QJsonObject{{"code", 200},
                          {"info", QJsonObject{{"account", account()},
                                               {"profile_data",
                                                QJsonObject{{"icon_info", QJsonObject{{"icon_url", QJsonObject{{"280", url}}}}}}}}}});
    }
    int profileRequests() { return requestsTo(QStringLiteral("/api/v1/member_info")).size(); }

    std::unique_ptr<AccountView> m_panel;
    // Kind and value of each event. The tests expect kind 1 with the address of a clicked link, 6
    // once an avatar is stored, and 0 on logout.
    std::vector<std::pair<unsigned, QVariant>> m_events;
};

TEST_F(AccountPanel, TheRingAndTheLinks)
{
    // The bar's value runs from 0 to 1: 1.0e9 of 2.0e9 gives 50 percent, and 4.0e9 of 2.0e9 is
    // held at 100.
    for (const auto &[used, percent] : {std::pair{0.0, 0.0f}, {1.0e9, 50.0f}, {4.0e9, 100.0f}}) {
        m_panel->showStorageStatusWithUsed(used, 2.0e9);
        EXPECT_NEAR(m_panel->progressBar()->progressValue() * 100.0f, percent, 0.01f) << used;
    }
    QLabel *terms = m_panel->termsLabel();
    // The clicks are sent to the panel, not to the label, so the label's centre is mapped into
    // panel coordinates.
    const QPoint middle = terms->mapTo(m_panel.get(), terms->rect().center());
    // One label holds both links: 20 pixels left of the middle lies the terms link, 20 pixels
    // right the privacy link. The click in the corner must raise nothing, which is why exactly two
    // events are expected.
    QTest::mouseClick(m_panel.get(), Qt::LeftButton, {}, QPoint(m_panel->width() / 2 - 20, middle.y()));
    QTest::mouseClick(m_panel.get(), Qt::LeftButton, {}, QPoint(m_panel->width() / 2 + 20, middle.y()));
    QTest::mouseClick(m_panel.get(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[0].first, 1u);
    EXPECT_EQ(m_events[0].second.toString(), QStringLiteral("https://cloud.example/articles/terms_of_service"));
    EXPECT_EQ(m_events[1].second.toString(), QStringLiteral("https://cloud.example/articles/privacy_policy"));
    // The screenshot is only for looking at; no expectation depends on it.
    const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(shots);
    m_panel->grab().save(shots + QStringLiteral("/account-panel.png"));
}

TEST_F(AccountPanel, TheAvatarIsFetchedOnceAMinuteAndStoredAsServed)
{
    const QByteArray png = pngBytes(QSize(280, 280), QColor(200, 80, 40));
    m_service.respond(QJsonObject{{"method", "GET"}, {"path", "/avatar.png"}, {"body_b64", QString::fromLatin1(png.toBase64())},
                                  {"headers", QJsonArray{QJsonArray{"Content-Type", "image/png"}}}});
    replyProfile(m_service.baseUrl() + QStringLiteral("/avatar.png"));
    m_panel->refreshUI();
    // The refresh works asynchronously, profile first and then picture, so the test waits for the
    // event that ends it.
    ASSERT_TRUE(waitFor([this] { return !m_events.empty(); }));
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].first, 6u);
    // Comparing whole files shows that the picture is stored byte for byte and not encoded again.
    EXPECT_EQ(fileBytes(memberwindow::avatarPath()), png);
    EXPECT_TRUE(quiblet::test::runTool(QStringLiteral("cmp"), {memberwindow::avatarPath(), memberwindow::avatarPath()}).ok());
    EXPECT_EQ(profileRequests(), 1);

    // At 30 seconds the refresh must be held back; 31 more make 61 since the first fetch, so the
    // next one must go out. This also shows that the held-back call does not move the stamp, as
    // otherwise only 31 seconds would have passed.
    m_now += 30;
    m_panel->refreshUI();
    // A request sent by mistake gets time to arrive before the count is checked.
    spin(200);
    EXPECT_EQ(profileRequests(), 1);
    m_now += 31;
    m_panel->refreshUI();
    ASSERT_TRUE(waitFor([this] { return profileRequests() == 2; }));

    // Logout: the file and its stamp go, event 0.
    m_events.clear();
    m_panel->logout();
    EXPECT_FALSE(QFile::exists(memberwindow::avatarPath()));
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(AccountView::kRefreshProfileTimeKey).isValid());
    ASSERT_FALSE(m_events.empty());
    // Only the last event is checked, so others may come before the logout event.
    EXPECT_EQ(m_events.back().first, 0u);
}

// Each row offers an avatar that must not be kept, and then checks that there is no file, no event
// 6 and no refresh stamp.
TEST_F(AccountPanel, HostileAvatarsWriteNothing)
{
    struct Row {
        const char *name;
        QString url;
        QJsonObject rule; // how the service answers "/hostile"
        bool logoutMeanwhile;
    };
    // The data starts with a valid PNG and is then padded past 20 MiB, so the row tests the size
    // and not a broken picture header.
    const QByteArray large = pngBytes(QSize(10, 10), Qt::red) + QByteArray(20 * 1024 * 1024, 'x');
    const Row rows[] = {
        {"a file address", QStringLiteral("file:///etc/hostname"), {}, false},
        {"20 MiB", m_service.baseUrl() + QStringLiteral("/hostile"),
         QJsonObject{{"body_b64", QString::fromLatin1(large.toBase64())}}, false},
        {"text", m_service.baseUrl() + QStringLiteral("/hostile"), QJsonObject{{"body", "not a picture"}}, false},
        {"a slow reply outliving logout", m_service.baseUrl() + QStringLiteral("/hostile"),
         QJsonObject{{"body_b64", QString::fromLatin1(pngBytes(QSize(8, 8), Qt::blue).toBase64())}, {"delay", 0.8}}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        // A row with logoutMeanwhile leaves the server without a member, so any row placed after
        // it needs a new sign-in.
        if (!m_server->member()) signIn(*m_server);
        // Without this a stamp could suppress the row's refresh, and the row would pass without
        // having tested anything.
        platform::UserDefaults::standard().removeObjectForKey(AccountView::kRefreshProfileTimeKey);
        m_events.clear();
        QJsonObject rule = row.rule;
        rule.insert("method", "GET");
        rule.insert("path", "/hostile");
        if (!row.rule.isEmpty()) m_service.respond(rule);
        replyProfile(row.url);
        m_panel->refreshUI();
        ASSERT_TRUE(waitFor([this] { return profileRequests() >= 1; }));
        if (row.logoutMeanwhile) {
            // The logout has to come after the avatar request has reached the service and before
            // its reply, which is delayed by 0.8 seconds.
            ASSERT_TRUE(waitFor([this] { return !requestsTo(QStringLiteral("/hostile")).isEmpty(); }));
            m_server->member()->logout();
            m_server->setMember(nullptr);
        }
        // This wait is longer than the 0.8 second delay, so the late reply has arrived by the time
        // the absence of a file is checked.
        spin(1500);
        EXPECT_FALSE(QFile::exists(memberwindow::avatarPath()));
        for (const auto &[kind, value] : m_events) EXPECT_NE(kind, 6u);
        // With no stamp after a failure, the next refresh is not held back for a minute.
        EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(AccountView::kRefreshProfileTimeKey).isValid());
    }
}

TEST(ReportMail, TheUrlCarriesEveryCharacterExactly)
{
    QList<QUrl> opened;
    // The opener catches the URL instead of starting a mail program. It refers to the local list,
    // so it is reset below before that list goes away.
    OVMailHelper::setOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // These characters have a meaning of their own in a URL or fall outside ASCII; the body adds a
    // line break, '=' and '%'.
    const QString subject = QStringLiteral("Quiblet - 1.0;\"quoted\" \\ & # é");
    const QString body = QStringLiteral("line one\nline two = 100% ?");
    OVMailHelper::sendEmailWithMail(QStringLiteral("support@example.com"), subject, body, {});
    OVMailHelper::setOpener(nullptr);
    ASSERT_EQ(opened.size(), 1);
    const QByteArray encoded = opened[0].toEncoded();
    // In a mailto address '+' is a literal plus, so spaces must be written as %20. The check is
    // made on the raw bytes because parse_qs below turns '+' into a space and would hide the
    // mistake.
    EXPECT_FALSE(encoded.contains('+'));
    EXPECT_FALSE(encoded.contains(' '));
    // Python's URL parser does the decoding, so QUrl is not checked against itself.
    const quiblet::test::ToolResult parsed = quiblet::test::runPython(
        QStringLiteral("import sys, urllib.parse, json\n"
                       "u = urllib.parse.urlsplit(sys.argv[1])\n"
                       "q = urllib.parse.parse_qs(u.query, keep_blank_values=True)\n"
                       "print(json.dumps({'to': urllib.parse.unquote(u.path), 'subject': q['subject'][0], 'body': q['body'][0]}))\n"),
        {QString::fromLatin1(encoded)});
    ASSERT_TRUE(parsed.ok()) << parsed.err.toStdString();
    const QJsonObject fields = QJsonDocument::fromJson(parsed.out).object();
    EXPECT_EQ(fields.value("to").toString(), QStringLiteral("support@example.com"));
    EXPECT_EQ(fields.value("subject").toString(), subject);
    EXPECT_EQ(fields.value("body").toString(), body);
}

TEST(ReportMail, TheReportOpensThroughXdgOpen)
{
    // A mail handler of our own: xdg-open runs it with the URL.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // Both variables must be set, as the test writes its handler files below them; with an empty
    // one the paths would start at the root folder.
    ASSERT_FALSE(config.isEmpty());
    ASSERT_FALSE(data.isEmpty());
    const QString received = data + QStringLiteral("/received-mailto.txt");
    const QString script = data + QStringLiteral("/mail-handler.sh");
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(config);
    QFile handler(script);
    ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
    // Only %1 is replaced by arg(), so the shell's %s stays. printf adds no line break, so the
    // file holds exactly the URL it was handed.
    handler.write(QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\n").arg(received).toUtf8());
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile desktop(data + QStringLiteral("/applications/quiblet-test-mail.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    // The %u stays in the entry for the launcher to replace with the URL; %1 becomes the script's
    // path.
    desktop.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Mail\nExec=%1 %u\nMimeType=x-scheme-handler/mailto;\n")
                      .arg(script).toUtf8());
    desktop.close();
    // This makes the desktop file above, named by its file name, the default for the mailto
    // scheme.
    QFile mimeapps(config + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/mailto=quiblet-test-mail.desktop\n");
    mimeapps.close();

    platform::UserDefaults::standard().setObject(QStringLiteral("SupportEmailAddress"), QStringLiteral("help@example.com"));
    // The server is declared before the panel that points to it, so it is destroyed after it. No
    // one signs in here: the report must work without a member.
    OVServer server;
    AccountView panel(nullptr, &server);
    panel.sumbitReport();
    // The handler runs in another process, and its shell creates the file before printf fills it.
    // Existence alone is therefore not enough, and the size is checked too.
    ASSERT_TRUE(QTest::qWaitFor([&received] { return QFile::exists(received) && QFileInfo(received).size() > 0; }, 10000));
    QFile got(received);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QByteArray url = got.readAll();
    const quiblet::test::ToolResult parsed = quiblet::test::runPython(
        QStringLiteral("import sys, urllib.parse\n"
                       "u = urllib.parse.urlsplit(sys.argv[1])\n"
                       "print(urllib.parse.unquote(u.path))\n"
                       "print(urllib.parse.parse_qs(u.query)['subject'][0])\n"),
        {QString::fromUtf8(url)});
    ASSERT_TRUE(parsed.ok()) << parsed.err.toStdString();
    const QStringList lines = QString::fromUtf8(parsed.out).split(QLatin1Char('\n'));
    // value() gives an empty string for a missing line, so short output fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(lines.value(0), QStringLiteral("help@example.com"));
    // The version numbers in the subject vary, so only its fixed parts are compared.
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Quiblet - "))) << lines.value(1).toStdString();
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral(";Cloud Service Report;System version:")));
}

} // namespace
