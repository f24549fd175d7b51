// The Vimeo adaptor against the share mode of the scripted service, with
// curl as the browser: a stored token the API accepts signs in without a
// browser; otherwise the code grant (state checked, Basic credentials,
// JSON exchange); the tus upload at the offsets the site confirms; a new
// upload ending a running one.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/VimeoShare.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace {

// Each test scripts replies on the shared service, lets a fresh adaptor run, then reads the
// recorded requests back in the order they came. Sign-in and upload use separate adaptors, so the
// token passes from one to the other only through the secret store, m_secrets.
class Vimeo : public SiteShareFixture {
protected:
    void SetUp() override
    {
        SiteShareFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this check keeps
        // the settings from being built on a service that did not start.
        if (HasFatalFailure()) return;
        setSettings({{"VimeoClientKey", "0123456789abcdef0123456789abcdef01234567"},
                     {"VimeoClientSecret", "c2VjcmV0"},
                     {"VimeoAPIURL", m_service.baseUrl() + "/vimeo"},
                     {"VimeoPageURL", "https://vimeo.example.test"},
                     {"VimeoChunkSize", QString::number(256 * 1024)}});
    }
    // The upload link points back at the scripted service, so the tus PATCH requests land in the
    // same request list. The last part of the uri, 4242, is what the finished link ends with.
    void replyVideo()
    {
        m_service.respond({{"method", "POST"}, {"path", "/vimeo/me/videos"},
                           {"body", QString::fromUtf8(QJsonDocument(QJsonObject{
                                        {"uri", "/videos/4242"},
                                        {"upload", QJsonObject{{"upload_link", m_service.baseUrl() + "/vimeo/tus"}}}})
                                                          .toJson())}});
    }
    std::shared_ptr<VimeoShare> share(platform::net::LoopbackRedirect::Opener opener = {}, int waitMs = 20000)
    {
        auto made = std::make_shared<VimeoShare>();
        made->setOpener(opener ? opener : browser());
        made->setSignInWaitMs(waitMs);
        return made;
    }
    // Returns 1 for success, 0 for refusal and -1 when the handler was not called before waitFor
    // gave up.
    int signIn(const std::shared_ptr<VimeoShare> &adaptor)
    {
        // The handler owns both counters through shared pointers, so a call that comes after this
        // function has returned still writes to live memory.
        auto result = std::make_shared<int>(-1);
        auto calls = std::make_shared<int>(0);
        adaptor->signInWithCompleteHanlder([result, calls](bool ok) {
            *result = ok ? 1 : 0;
            ++*calls;
        });
        waitFor([&] { return *calls > 0; });
        // The condition never holds, so this waits the full 100 ms and gives a wrong second call
        // time to be counted.
        waitFor([] { return false; }, 100);
        EXPECT_LE(*calls, 1);
        return *result;
    }
    void storeToken(const char *token)
    {
        m_secrets->values.insert(VimeoShare::kKeychainItemName,
                                 QJsonDocument(QJsonObject{{"access_token", token}}).toJson(QJsonDocument::Compact));
    }
};

TEST_F(Vimeo, AnAcceptedTokenSignsInAtOnceAndTheUploadFollowsTheOffsets)
{
    storeToken("VT-OLD");
    m_service.respond({{"method", "GET"}, {"path", "/vimeo/me"}, {"body", R"({"uri": "/users/1"})"}});
    replyVideo();
    EXPECT_EQ(signIn(share()), 1);
    EXPECT_TRUE(m_opened.isEmpty());
    // 600 KiB is 614400 bytes; with 262144-byte chunks that makes two full chunks and a last one
    // of 90112.
    const QString path = movie(600 * 1024);
    const ShareOutcome outcome = runShare(share(), path, "My clip", "Quiblet Video");
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.info.value("link").toString(), "https://vimeo.example.test/4242");
    // Progress is the confirmed bytes over the file size, 262144/614400 = 256/600 after the first
    // chunk. The floats are compared exactly, so a rounded value would fail.
    EXPECT_EQ(outcome.progress, (std::vector<float>{256.0f / 600, 512.0f / 600, 1.0f}));

    EXPECT_EQ(requestLines(), (QStringList{"GET /vimeo/me", "POST /vimeo/me/videos", "PATCH /vimeo/tus",
                                           "PATCH /vimeo/tus", "PATCH /vimeo/tus"}));
    const QJsonArray all = m_service.requests();
    // Only the first two requests go to the API and carry the token; the PATCH requests to the
    // upload link must go without it, as checked below.
    for (int i : {0, 1}) {
        EXPECT_EQ(headerOf(all[i].toObject(), "Authorization"), "bearer VT-OLD");
        EXPECT_EQ(headerOf(all[i].toObject(), "Accept"), "application/vnd.vimeo.*+json;version=3.4");
    }
    // The whole body is compared, so an extra field fails too. The size travels as a string, not
    // as a number.
    EXPECT_EQ(all[1].toObject().value("json").toObject(),
              (QJsonObject{{"upload", QJsonObject{{"approach", "tus"}, {"size", "614400"}}},
                           {"name", "My clip"},
                           {"description", "Quiblet Video"},
                           {"privacy", QJsonObject{{"view", "anybody"}}}}));
    const QStringList offsets{"0", "262144", "524288"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject patch = all[2 + i].toObject();
        EXPECT_EQ(headerOf(patch, "Upload-Offset"), offsets[i]);
        EXPECT_EQ(headerOf(patch, "Tus-Resumable"), "1.0.0");
        EXPECT_EQ(headerOf(patch, "Content-Type"), "application/offset+octet-stream");
        EXPECT_EQ(headerOf(patch, "Authorization"), QString());
    }
    // The service hashes the bytes it received, so a lost, repeated or misplaced chunk shows up as
    // a different MD5.
    EXPECT_EQ(shareCommand({{"cmd", "share_received"}, {"name", "vimeo"}}).value("md5").toString(), md5Of(path));
    EXPECT_FALSE(logged("VT-OLD"));
}

TEST_F(Vimeo, ARefusedOrMissingTokenSignsInInTheBrowser)
{
    struct Row {
        const char *name;
        const char *stored; // null: none
        const char *answer;
        bool forgedFirst;
        int waitMs;
        // Serves both as the result of signIn and as the number of code exchanges, since a sign-in
        // that fails here must never reach the token address.
        int expected;
    };
    const Row rows[] = {
        {"refused token, good", "VT-DEAD", "code", false, 20000, 1},
        {"none stored, bad state then good", nullptr, "code", true, 20000, 1},
        {"access denied", nullptr, "deny", false, 20000, 0},
        {"no answer", nullptr, "none", false, 300, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Requests, replies and secrets are cleared before the row sets up its own, so that no
        // token or request of the previous row is counted in this one.
        m_service.clear();
        m_secrets->values.clear();
        if (row.stored) storeToken(row.stored);
        // This turns down the stored VT-DEAD, which must then lead to the browser and not to a
        // failed sign-in.
        m_service.respond({{"method", "GET"}, {"path", "/vimeo/me"}, {"status", 401}, {"body", "{}"}});
        m_service.respond({{"method", "POST"}, {"path", "/vimeo/oauth/access_token"}, {"body", R"({"access_token": "VT-NEW"})"}});
        shareCommand({{"cmd", "share_authorize"}, {"answer", row.answer}});
        QByteArray forgedAnswer;
        EXPECT_EQ(signIn(share(browser([&](const QUrl &page) {
                                   if (row.forgedFirst) {
                                       // The forged answer goes to the redirect address taken from
                                       // the page itself, so it reaches the listener that is
                                       // waiting for this very sign-in.
                                       QUrl redirect(QUrlQuery(page).queryItemValue("redirect_uri", QUrl::FullyDecoded));
                                       redirect.setQuery("code=STOLEN&state=forged");
                                       forgedAnswer = browse(redirect);
                                   }
                                   return true;
                               }),
                               row.waitMs)),
                  row.expected);
        if (row.forgedFirst) {
            // The forged state is answered with 400 but does not end the wait: the row still
            // expects 1 from the real answer that follows.
            EXPECT_EQ(forgedAnswer, "HTTP/1.1 400 Bad Request");
        }
        const QJsonArray pages = requestsTo(m_service.requests(), "/vimeo/oauth/authorize");
        // An assertion, because pages[0] is read next. The page is visited once in every row, even
        // where it gives no answer.
        ASSERT_EQ(pages.size(), 1);
        const QUrlQuery page(QUrl(pages[0].toObject().value("target").toString()));
        EXPECT_EQ(page.queryItemValue("scope", QUrl::FullyDecoded), "public private upload");
        EXPECT_EQ(page.queryItemValue("client_id"), "0123456789abcdef0123456789abcdef01234567");
        const QJsonArray exchanges = requestsTo(m_service.requests(), "/vimeo/oauth/access_token");
        ASSERT_EQ(exchanges.size(), row.expected);
        if (row.expected) {
            const QJsonObject exchange = exchanges[0].toObject();
            // The client key and secret travel in this header, joined by a colon and encoded as
            // Base64; the exact body comparison below shows that they are not repeated there.
            EXPECT_EQ(headerOf(exchange, "Authorization"),
                      "basic " + QByteArray("0123456789abcdef0123456789abcdef01234567:c2VjcmV0").toBase64());
            QJsonObject sent = exchange.value("json").toObject();
            // take() removes the code, so the remaining fields can be compared as a whole. Only
            // the prefix of the code is checked.
            EXPECT_TRUE(sent.take("code").toString().startsWith("CODE-"));
            EXPECT_EQ(sent, (QJsonObject{{"grant_type", "authorization_code"},
                                         {"redirect_uri", page.queryItemValue("redirect_uri", QUrl::FullyDecoded)}}));
            EXPECT_TRUE(secretRecord(VimeoShare::kKeychainItemName).contains("VT-NEW"));
        }
    }
}

TEST_F(Vimeo, ANewUploadEndsTheRunningOneWhichFinishesFalseOnce)
{
    storeToken("VT-OLD");
    replyVideo();
    // The first chunk of the first upload hangs at the site.
    m_service.respond({{"method", "PATCH"}, {"path", "/vimeo/tus"}, {"times", 1}, {"delay", 3}});
    const QString path = movie(1000);
    int firstCalls = 0;
    // Starts as true, so the check for false below cannot pass without the callback having run.
    bool firstSuccess = true;
    // The temporary pointer is gone after this statement, yet the upload goes on, and an upload on
    // another adaptor can still end it.
    share()->upload(path, "one", "d", {}, [&](bool success, const QVariantMap &) {
        ++firstCalls;
        firstSuccess = success;
    });
    // The second upload may start only once the first PATCH has arrived; otherwise it could take
    // the delayed reply itself. A file of 1000 bytes fits one chunk, so one request is enough.
    ASSERT_TRUE(waitFor([&] { return requestsTo(m_service.requests(), "/vimeo/tus").size() == 1; }));
    const ShareOutcome second = runShare(share(), path, "two");
    // There is no further wait here: the first callback must have run by the time the second
    // upload has finished.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_FALSE(firstSuccess);
    ASSERT_EQ(second.finishedCalls, 1);
    EXPECT_TRUE(second.success);
    // Both uploads send the same 1000 bytes, so data of the first added to the second would change
    // the MD5.
    EXPECT_EQ(shareCommand({{"cmd", "share_received"}, {"name", "vimeo"}}).value("md5").toString(), md5Of(path));
}

} // namespace
