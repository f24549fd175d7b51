// The YouTube adaptor against the share mode of the scripted service, with
// curl as the browser: the sign-in (page, PKCE checked by the service with
// hashlib, token exchange, e-mail, stored record), the stored account's
// question, the resumable session and its chunks, resuming after a failed
// chunk from the Range the site reports, and where tokens may appear.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/YouTubeShare.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace {

// A fixed time in seconds in place of the real clock, so that stored expiry times are exact and a
// token can be made to expire without waiting.
constexpr double kNow = 1'800'000'000.0;

// The tests put a record into the secret store, either through a real sign-in or with storeRecord,
// and a fresh adaptor then uploads with it. Beside the service and the store, the fixture holds
// the question put to the user and its prepared answer, so a test sets m_answer before it calls
// signIn.
class YouTube : public SiteShareFixture {
protected:
    void SetUp() override
    {
        SiteShareFixture::SetUp();
        if (HasFatalFailure()) return;
        // All service addresses lead to the scripted service, while the scope and the watch
        // address are only compared as text. The chunk of 256 KiB is also the unit in which
        // Google's resumable uploads want chunk sizes.
        const QString base = m_service.baseUrl();
        setSettings({{"YouTubeClientID", "client-1.apps"},
                     {"YouTubeClientSecret", "secret-24-characters-xyz"},
                     {"YouTubeAuthorizeURL", base + "/youtube/authorize"},
                     {"YouTubeTokenURL", base + "/youtube/token"},
                     {"YouTubeUserInfoURL", base + "/youtube/userinfo"},
                     {"YouTubeUploadURL", base + "/youtube/upload"},
                     {"YouTubeScope", "https://example.test/auth/youtube"},
                     {"YouTubeWatchURL", "https://watch.example.test/"},
                     {"YouTubeChunkSize", QString::number(256 * 1024)}});
    }
    // Sign-in needs both replies: the first gives the tokens, and the access token is then used to
    // ask for the e-mail kept in the record.
    void replyTokens()
    {
        m_service.respond({{"method", "POST"}, {"path", "/youtube/token"},
                           {"body", R"({"access_token": "AT-1", "expires_in": 3600, "refresh_token": "RT-1"})"}});
        m_service.respond({{"method", "GET"}, {"path", "/youtube/userinfo"}, {"body", R"({"email": "me@example.com"})"}});
    }
    std::shared_ptr<YouTubeShare> share(platform::net::LoopbackRedirect::Opener opener = {}, int waitMs = 20000)
    {
        auto made = std::make_shared<YouTubeShare>();
        made->setOpener(opener ? opener : browser());
        made->setSignInWaitMs(waitMs);
        made->setClock([] { return kNow; });
        // Stands in for the dialog: it notes the message and answers at once, without waiting for
        // a user. It writes to the fixture, so the question must come while the test is running.
        made->setAsk([this](const QString &message, const QString &, const QString &, std::function<void(int)> answer) {
            m_asked << message;
            answer(m_answer);
        });
        return made;
    }
    // Signs in and waits for the answer; -1 when none came.
    int signIn(const std::shared_ptr<YouTubeShare> &adaptor)
    {
        // Shared ownership lets a late callback write to valid memory even after the wait has
        // timed out.
        auto result = std::make_shared<int>(-1);
        auto calls = std::make_shared<int>(0);
        adaptor->signIn([result, calls](bool ok) {
            *result = ok ? 1 : 0;
            ++*calls;
        });
        waitFor([&] { return *calls > 0; });
        // Always waits out the 100 ms, so that a second callback is noticed by the check below.
        waitFor([] { return false; }, 100);
        EXPECT_LE(*calls, 1);
        return *result;
    }
    // The record holds an absolute expiry, so 3600 means an hour from kNow. Its tokens and e-mail
    // differ from those in replyTokens, which lets a test tell an old record from a new one.
    void storeRecord(double secondsLeft)
    {
        m_secrets->values.insert(YouTubeShare::kKeychainItemName,
                                 QJsonDocument(QJsonObject{{"access_token", "AT-OLD"},
                                                           {"refresh_token", "RT-OLD"},
                                                           {"expires_at", kNow + secondsLeft},
                                                           {"email", "old@example.com"}})
                                     .toJson(QJsonDocument::Compact));
    }

    QStringList m_asked;
    // 1000 continues with the stored account and 1001 chooses another one.
    int m_answer = 1000;
};

TEST_F(YouTube, SignInThenUploadSendsTheExpectedRequests)
{
    replyTokens();
    // Without a signed-in account the request list below would not match at all, so the test stops
    // here on failure.
    ASSERT_EQ(signIn(share()), 1);
    const QString path = movie(600 * 1024, "My clip.mov");
    const ShareOutcome outcome = runShare(share(), path, "My clip", "Quiblet Video");
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.info.value("link").toString(), "https://watch.example.test/watch?v=VIDEO-1");
    EXPECT_EQ(outcome.progress, (std::vector<float>{256.0f / 600, 512.0f / 600, 1.0f}));

    // The upload uses a second adaptor and still asks for no new page or token: it finds the
    // record that the sign-in stored.
    EXPECT_EQ(requestLines(), (QStringList{"GET /youtube/authorize", "POST /youtube/token", "GET /youtube/userinfo",
                                           "POST /youtube/upload", "PUT /youtube/session", "PUT /youtube/session",
                                           "PUT /youtube/session"}));
    const QJsonArray all = m_service.requests();
    const QUrlQuery page(QUrl(all[0].toObject().value("target").toString()));
    const QString redirect = page.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    EXPECT_TRUE(redirect.startsWith("http://127.0.0.1:")) << redirect.toStdString();
    EXPECT_EQ(page.queryItemValue("response_type"), "code");
    EXPECT_EQ(page.queryItemValue("client_id"), "client-1.apps");
    // The word email is added to the configured scope, because the address for the later question
    // is read from the user info.
    EXPECT_EQ(page.queryItemValue("scope", QUrl::FullyDecoded), "https://example.test/auth/youtube email");
    EXPECT_EQ(page.queryItemValue("code_challenge_method"), "S256");
    // Google hands out a refresh token only for offline access; without it the account could not
    // be used after the access token expires.
    EXPECT_EQ(page.queryItemValue("access_type"), "offline");
    EXPECT_GE(page.queryItemValue("state").size(), 20);

    const QJsonObject token = all[1].toObject();
    // The service hashes the verifier from this request and compares it with the challenge sent on
    // the page, which ties the exchange to this sign-in.
    EXPECT_TRUE(token.value("pkce_ok").toBool());
    const QJsonObject form = token.value("form").toObject();
    EXPECT_EQ(form.value("grant_type")[0].toString(), "authorization_code");
    EXPECT_EQ(form.value("code")[0].toString(), "CODE-1");
    EXPECT_EQ(form.value("redirect_uri")[0].toString(), redirect);
    EXPECT_EQ(form.value("client_id")[0].toString(), "client-1.apps");
    EXPECT_EQ(form.value("client_secret")[0].toString(), "secret-24-characters-xyz");
    EXPECT_EQ(headerOf(all[2].toObject(), "Authorization"), "Bearer AT-1");

    const QJsonObject open = all[3].toObject();
    // The comma in the part list has to arrive encoded as %2C.
    EXPECT_EQ(open.value("query").toString(), "uploadType=resumable&part=snippet%2Cstatus");
    EXPECT_EQ(headerOf(open, "Authorization"), "Bearer AT-1");
    EXPECT_EQ(headerOf(open, "X-Upload-Content-Type"), "video/quicktime");
    EXPECT_EQ(headerOf(open, "X-Upload-Content-Length"), "614400");
    EXPECT_EQ(open.value("json").toObject(),
              (QJsonObject{{"snippet", QJsonObject{{"title", "My clip"}, {"description", "Quiblet Video"}}},
                           {"status", QJsonObject{{"privacyStatus", "public"}}}}));
    // The end of a range is inclusive, so the first 262144 bytes are 0-262143 and the last range
    // ends at 614399, one less than the size.
    const QStringList ranges{"bytes 0-262143/614400", "bytes 262144-524287/614400", "bytes 524288-614399/614400"};
    // Three sign-in requests and the one that opens the session come first, so the chunks start at
    // index 4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(headerOf(all[4 + i].toObject(), "Content-Range"), ranges[i]);
    EXPECT_EQ(shareCommand({{"cmd", "share_received"}, {"name", "youtube"}}).value("md5").toString(), md5Of(path));

    // The record is in the secret store only; no token or code in the log.
    const QJsonObject record = QJsonDocument::fromJson(secretRecord(YouTubeShare::kKeychainItemName).toUtf8()).object();
    EXPECT_EQ(record.value("email").toString(), "me@example.com");
    EXPECT_EQ(record.value("refresh_token").toString(), "RT-1");
    // The lifetime of 3600 seconds from the reply is stored as a point in time.
    EXPECT_DOUBLE_EQ(record.value("expires_at").toDouble(), kNow + 3600);
    for (const char *secret : {"AT-1", "RT-1", "CODE-1", "secret-24-characters-xyz"})
        EXPECT_FALSE(logged(QString::fromLatin1(secret))) << secret;
}

TEST_F(YouTube, SignInEndsTrueOnlyWithThisRequestsCode)
{
    struct Row {
        const char *name;
        const char *answer;
        bool forgedFirst;
        int waitMs;
        // Used three ways: as the result of signIn, as whether a record is stored, and as the
        // number of token requests.
        int expected;
    };
    const Row rows[] = {
        {"good", "code", false, 20000, 1},
        {"bad state, then good", "code", true, 20000, 1},
        {"access denied", "deny", false, 20000, 0},
        {"no answer", "none", false, 300, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with an empty store; a record left by an earlier row would bring up the
        // account question in place of the browser.
        m_service.clear();
        m_secrets->values.clear();
        replyTokens();
        shareCommand({{"cmd", "share_authorize"}, {"answer", row.answer}});
        QByteArray forgedAnswer;
        auto opener = browser([&](const QUrl &page) {
            if (row.forgedFirst) {
                QUrl redirect(QUrlQuery(page).queryItemValue("redirect_uri", QUrl::FullyDecoded));
                redirect.setQuery("code=STOLEN&state=forged");
                // Sent from inside the opener, so the listener sees the wrong state first and has
                // to go on waiting for the real answer.
                forgedAnswer = browse(redirect);
            }
            return true;
        });
        EXPECT_EQ(signIn(share(opener, row.waitMs)), row.expected);
        if (row.forgedFirst) {
            EXPECT_EQ(forgedAnswer, "HTTP/1.1 400 Bad Request");
        }
        // A refused or unanswered sign-in must leave nothing in the store.
        EXPECT_EQ(m_secrets->values.contains(YouTubeShare::kKeychainItemName), row.expected == 1);
        const int exchanges = int(requestsTo(m_service.requests(), "/youtube/token").size());
        EXPECT_EQ(exchanges, row.expected);
    }
}

TEST_F(YouTube, AStoredAccountIsOfferedAndAnotherAccountRemovesItBeforeTheBrowser)
{
    storeRecord(3600);
    m_answer = 1000;
    EXPECT_EQ(signIn(share()), 1);
    EXPECT_EQ(m_asked, QStringList{"Continue as old@example.com"});
    // Continuing with the stored account needs no page. The token replies are scripted only after
    // this point, so this sign-in cannot lean on them.
    EXPECT_TRUE(m_opened.isEmpty());

    replyTokens();
    m_answer = 1001;
    // Starts as true, so the check for false proves that the opener ran and found the record gone.
    bool presentWhenOpened = true;
    EXPECT_EQ(signIn(share(browser([&](const QUrl &) {
                  presentWhenOpened = m_secrets->values.contains(YouTubeShare::kKeychainItemName);
                  return true;
              }))),
              1);
    // The old record has to go before the browser opens; otherwise a sign-in broken off at the
    // page would leave the rejected account in place.
    EXPECT_FALSE(presentWhenOpened);
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(secretRecord(YouTubeShare::kKeychainItemName).contains("me@example.com"));
}

TEST_F(YouTube, AChunkDroppedMidwayResumesFromTheReportedRange)
{
    storeRecord(3600);
    // With chunks of 2 MiB the 5 MiB file would normally go out as 2 + 2 + 1 MiB.
    setSettings({{"YouTubeChunkSize", QString::number(2 * 1024 * 1024)}});
    // The second chunk breaks off partway, so the site keeps some of its bytes but not all.
    shareCommand({{"cmd", "share_fail_chunk"}, {"index", 2}});
    const QString path = movie(5 * 1024 * 1024);
    const ShareOutcome outcome = runShare(share(), path);
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    QStringList ranges;
    for (const QJsonValue &put : requestsTo(m_service.requests(), "/youtube/session"))
        ranges << headerOf(put.toObject(), "Content-Range");
    EXPECT_EQ(ranges, (QStringList{"bytes 0-2097151/5242880", "bytes 2097152-4194303/5242880", "bytes */5242880",
                                   "bytes 3145728-5242879/5242880"}));
    // Overlapping or skipped bytes at the point of resuming would change this MD5.
    EXPECT_EQ(shareCommand({{"cmd", "share_received"}, {"name", "youtube"}}).value("md5").toString(), md5Of(path));
}

TEST_F(YouTube, SnippetTypeAndTokenFollowTheInput)
{
    struct Row {
        const char *name;
        const char *file;
        QString description;
        double secondsLeft;
        QString mime;
        bool refreshed;
    };
    const Row rows[] = {
        {"empty description", "a.mp4", QString(), 3600, "video/mp4", false},
        {"unknown extension", "a.xyz", "d", 3600, "video/mp4", false},
        {"a minute short", "a.mov", "d", 59, "video/quicktime", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        m_secrets->values.clear();
        storeRecord(row.secondsLeft);
        // Scripted for every row but wanted only by the last. The reply has no refresh token, as
        // is usual for a refresh.
        m_service.respond({{"method", "POST"}, {"path", "/youtube/token"},
                           {"body", R"({"access_token": "AT-NEW", "expires_in": 3600})"}});
        const ShareOutcome outcome = runShare(share(), movie(1000, QString::fromLatin1(row.file)), "t", row.description);
        EXPECT_TRUE(outcome.success);
        const QJsonObject open = requestsTo(m_service.requests(), "/youtube/upload")[0].toObject();
        EXPECT_EQ(headerOf(open, "X-Upload-Content-Type"), row.mime);
        const QJsonObject snippet = open.value("json").toObject().value("snippet").toObject();
        // An empty description is left out of the snippet, not sent as an empty string.
        EXPECT_EQ(snippet.contains("description"), !row.description.isEmpty());
        EXPECT_EQ(headerOf(open, "Authorization"), row.refreshed ? "Bearer AT-NEW" : "Bearer AT-OLD");
        const QJsonArray refreshes = requestsTo(m_service.requests(), "/youtube/token");
        // The rows with an hour left must not refresh. The assertion also protects the read of
        // refreshes[0] below.
        ASSERT_EQ(refreshes.size(), row.refreshed ? 1 : 0);
        if (row.refreshed) {
            const QJsonObject form = refreshes[0].toObject().value("form").toObject();
            EXPECT_EQ(form.value("grant_type")[0].toString(), "refresh_token");
            EXPECT_EQ(form.value("refresh_token")[0].toString(), "RT-OLD");
            EXPECT_TRUE(secretRecord(YouTubeShare::kKeychainItemName).contains("AT-NEW"));
        }
    }
}

TEST_F(YouTube, AnUnreadableFileOrMissingSettingFinishesFalseAtOnce)
{
    // A valid record rules out the sign-in as the cause of the failures that follow.
    storeRecord(3600);
    EXPECT_FALSE(runShare(share(), m_folder.filePath("missing.mp4")).success);
    // Removed only after the first run, so the missing file is tested with complete settings and
    // the missing address with a readable file.
    platform::UserDefaults::standard().removeObjectForKey("YouTubeUploadURL");
    const ShareOutcome outcome = runShare(share(), movie(1000));
    EXPECT_EQ(outcome.finishedCalls, 1);
    EXPECT_FALSE(outcome.success);
    // Covers both runs: each has to fail before it sends anything.
    EXPECT_EQ(m_service.requests().size(), 0);
}

} // namespace
