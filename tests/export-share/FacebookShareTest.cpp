// The Facebook adaptor against the share mode of the scripted service, with
// curl as the browser: a new token at every share through the member's
// browser sign-in, the Graph multipart (read back by Python's email
// package), and false for a cancelled or unanswered sign-in, an error
// reply and an unreadable file.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/FacebookShare.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace {

// Every test here signs in with signIn() and then, where the sign-in is meant to succeed, uploads
// through the same adaptor with runShare(). Both turn the event loop on the calling thread, since
// the answers arrive as callbacks. The settings made here point the adaptor at the scripted
// service, and the base TearDown() removes them again.
class Facebook : public SiteShareFixture {
protected:
    void SetUp() override
    {
        SiteShareFixture::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so without this
        // check the setup would go on with a service that may not be running.
        if (HasFatalFailure()) return;
        setSettings({{"FacebookAppID", "12345"},
                     {"FacebookAuthorizeURL", m_service.baseUrl() + "/facebook/authorize"},
                     {"FacebookGraphURL", m_service.baseUrl() + "/graph"}});
        // The token exchange gets the same reply in each test. What varies is the answer of the
        // authorize page, which share_authorize steers.
        m_service.respond({{"method", "GET"}, {"path", "/graph/oauth/access_token"},
                           {"body", R"({"access_token": "FB-T", "expires_in": 5000})"}});
    }
    // The opener hands the page to curl. A test of an unanswered page passes a short wait, so it
    // need not sit through the default 20 s.
    std::shared_ptr<FacebookShare> share(int waitMs = 20000)
    {
        auto made = std::make_shared<FacebookShare>();
        made->setOpener(browser());
        made->setSignInWaitMs(waitMs);
        return made;
    }
    // Gives 1 for a sign-in answered true, 0 for one answered false and -1 when no answer came in
    // time, so silence can't pass for a refusal.
    int signIn(const std::shared_ptr<FacebookShare> &adaptor)
    {
        // Shared with the handler by value, so a call that comes after this function has returned
        // still writes to live memory.
        auto result = std::make_shared<int>(-1);
        auto calls = std::make_shared<int>(0);
        adaptor->siginInWithCompleteHandler([result, calls](bool ok) {
            *result = ok ? 1 : 0;
            ++*calls;
        });
        waitFor([&] { return *calls > 0; });
        // A condition that stays false turns this into 100 ms of plain event processing, in which
        // a second call of the handler would show up in the count.
        waitFor([] { return false; }, 100);
        EXPECT_LE(*calls, 1);
        return *result;
    }
};

TEST_F(Facebook, EachShareSignsInAgainAndPostsTheMovieWithItsFields)
{
    m_service.respond({{"method", "POST"}, {"path", "/graph/me/videos"}, {"body", R"({"id": "77"})"}});
    const QString path = movie(300 * 1024, "Trip.mp4");
    // The second round uses a new adaptor and an empty description. Six requests in all show that
    // it fetched its own token, and the description part must still be present though it has no
    // text.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto adaptor = share();
        ASSERT_EQ(signIn(adaptor), 1);
        const ShareOutcome outcome = runShare(adaptor, path, "Trip", round == 1 ? "Quiblet Video" : "");
        ASSERT_EQ(outcome.finishedCalls, 1);
        EXPECT_TRUE(outcome.success);
    }
    EXPECT_EQ(requestLines(),
              (QStringList{"GET /facebook/authorize", "GET /graph/oauth/access_token", "POST /graph/me/videos",
                           "GET /facebook/authorize", "GET /graph/oauth/access_token", "POST /graph/me/videos"}));
    const QUrlQuery page(QUrl(m_service.requests()[0].toObject().value("target").toString()));
    EXPECT_EQ(page.queryItemValue("client_id"), "12345");
    // Fully decoded, so the commas compare equal even if they were sent percent-encoded.
    EXPECT_EQ(page.queryItemValue("scope", QUrl::FullyDecoded),
              "status_update,export_stream,publish_stream,publish_actions,offline_access,video_upload");
    EXPECT_EQ(page.queryItemValue("code_challenge_method"), "S256");
    EXPECT_TRUE(requestsTo(m_service.requests(), "/graph/oauth/access_token")[0].toObject().value("pkce_ok").toBool());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonArray posts = requestsTo(m_service.requests(), "/graph/me/videos");
    for (int i = 0; i < 2; ++i) {
        QMap<QString, QString> texts;
        QJsonObject movie;
        // Parts are told apart by name, so their order is left open. The text fields are compared
        // as one whole map, which makes an extra field fail as well as a missing one.
        for (const QJsonValue &part : posts[i].toObject().value("parts").toArray()) {
            const QJsonObject object = part.toObject();
            if (object.value("name").toString() == "video.mov") movie = object;
            else texts.insert(object.value("name").toString(),
                              QString::fromUtf8(QByteArray::fromBase64(object.value("data_b64").toString().toLatin1())));
        }
        EXPECT_EQ(movie.value("filename").toString(), "video.mov");
        EXPECT_EQ(movie.value("content_type").toString(), "video/quicktime");
        EXPECT_EQ(QByteArray::fromBase64(movie.value("data_b64").toString().toLatin1()), bytes);
        EXPECT_EQ(texts, (QMap<QString, QString>{{"contentType", "video/quicktime"},
                                                 {"title", "Trip"},
                                                 {"description", i == 0 ? "Quiblet Video" : ""},
                                                 {"format", "json"},
                                                 {"sdk", "ios"},
                                                 {"sdk_version", "2"},
                                                 {"access_token", "FB-T"}}));
    }
    EXPECT_FALSE(logged("FB-T"));
}

TEST_F(Facebook, ACancelledOrUnansweredSignInAnswersFalse)
{
    struct Row {
        const char *answer;
        int waitMs;
    };
    // The denied row keeps the full 20 s, so its false has to come from the page's answer, while
    // the unanswered row gives up after 300 ms. A result of -1 would mean that the handler wasn't
    // called.
    for (const Row &row : {Row{"deny", 20000}, Row{"none", 300}}) {
        SCOPED_TRACE(row.answer);
        shareCommand({{"cmd", "share_authorize"}, {"answer", row.answer}});
        EXPECT_EQ(signIn(share(row.waitMs)), 0);
    }
    EXPECT_TRUE(requestsTo(m_service.requests(), "/graph/oauth/access_token").isEmpty());
}

TEST_F(Facebook, AnErrorReplyOrAnUnreadableFileFinishesFalse)
{
    // The rule sets no status; the refusal is in the error object of the body, which the adaptor
    // has to read.
    m_service.respond({{"method", "POST"}, {"path", "/graph/me/videos"},
                       {"body", R"({"error": {"message": "no", "code": 200}})"}});
    auto adaptor = share();
    ASSERT_EQ(signIn(adaptor), 1);
    const ShareOutcome refused = runShare(adaptor, movie(1000));
    EXPECT_EQ(refused.finishedCalls, 1);
    EXPECT_FALSE(refused.success);

    auto again = share();
    ASSERT_EQ(signIn(again), 1);
    const ShareOutcome unreadable = runShare(again, m_folder.filePath("missing.mov"));
    EXPECT_EQ(unreadable.finishedCalls, 1);
    EXPECT_FALSE(unreadable.success);
    // The single POST belongs to the refused share. The missing file ended the second one before
    // any upload, although its sign-in had worked.
    EXPECT_EQ(requestsTo(m_service.requests(), "/graph/me/videos").size(), 1);
}

} // namespace
