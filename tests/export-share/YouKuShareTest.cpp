// The Youku adaptor against the share mode of the scripted service, with
// curl as the browser: the sign-in at every upload (state checked, code read
// by name), the token record in the secret store (moved out of the user
// defaults, an expired one removed first), create with the file's MD5,
// slices checked with hashlib, commit, and false for a sign-in that does
// not end with a token.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/YouKuShare.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace {

// A fixed clock in seconds, so expiry times can be checked exactly: a token valid for 3600 seconds
// expires at 1800003600.
constexpr double kNow = 1'800'000'000.0;

// There is no separate sign-in step here: each upload opens the page, exchanges the code, then
// creates, sends slices and commits. The tests script the replies first, run one upload and
// compare the recorded requests. Both the secret store and the user defaults can hold a token
// record, so both have to be clean at the start.
class YouKu : public SiteShareFixture {
protected:
    void SetUp() override
    {
        SiteShareFixture::SetUp();
        if (HasFatalFailure()) return;
        setSettings({{"YoukuClientID", "0123456789abcdef"},
                     {"YoukuClientSecret", "0123456789abcdef0123456789abcdef"},
                     {"YoukuOAuthURL", m_service.baseUrl() + "/oauth"},
                     {"YoukuAPIURL", m_service.baseUrl() + "/api"},
                     {"YoukuVideoPageURL", "https://v.example.test"},
                     {"YoukuSliceSize", QString::number(256 * 1024)}});
        // User defaults can outlast a test, and a record left there would be picked up as an old
        // token, so the key is removed both before and after each test.
        platform::UserDefaults::standard().removeObjectForKey("YouKuToken");
    }
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey("YouKuToken");
        SiteShareFixture::TearDown();
    }
    // A status such as 400 still comes with a body that holds a token, so the adaptor has to judge
    // the exchange by its status and not by finding an access_token.
    void replySteps(int tokenStatus = 200)
    {
        m_service.respond({{"method", "POST"}, {"path", "/oauth/v2/oauth2/token"}, {"status", tokenStatus},
                           {"body", R"({"access_token": "YK-T", "expires_in": 3600, "refresh_token": "YK-R"})"}});
        m_service.respond({{"method", "POST"}, {"path", "/api/upload/create.json"},
                           {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"upload_token", "UT-1"},
                                                                                {"upload_server_uri", m_service.baseUrl()}})
                                                          .toJson())}});
        m_service.respond({{"method", "POST"}, {"path", "/api/upload/commit.json"}, {"body", R"({"video_id": "XNz1"})"}});
    }
    std::shared_ptr<YouKuShare> share(platform::net::LoopbackRedirect::Opener opener = {}, int waitMs = 20000)
    {
        auto made = std::make_shared<YouKuShare>();
        made->setOpener(opener ? opener : browser());
        made->setSignInWaitMs(waitMs);
        // The clock must be set before the upload, because the expiry in the stored record is
        // worked out from it.
        made->setClock([] { return kNow; });
        return made;
    }
    // The service lists form values as arrays, since a name may occur more than once; this takes
    // the first. A missing field gives an empty string, so a comparison with a real value fails
    // cleanly.
    static QString field(const QJsonObject &record, const char *name)
    {
        return record.value("form").toObject().value(QLatin1String(name))[0].toString();
    }
};

TEST_F(YouKu, SignInCreateSlicesAndCommitCarryTheExpectedFields)
{
    replySteps();
    const QString path = movie(600 * 1024, "Trip.mov");
    const ShareOutcome outcome = runShare(share(), path, "Trip", "Quiblet Video");
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.info.value("link").toString(), "https://v.example.test/v_show/id_XNz1");
    // Progress is cut to two decimals, not rounded: 262144/614400 is 0.4267 and gives 0.42, where
    // rounding would give 0.43. Two slices give 0.8533, so 0.85.
    EXPECT_EQ(outcome.progress, (std::vector<float>{0.42f, 0.85f, 1.0f}));
    EXPECT_EQ(requestLines(), (QStringList{"GET /oauth/v2/oauth2/authorize", "POST /oauth/v2/oauth2/token",
                                           "POST /api/upload/create.json", "POST /gupload/upload_slice",
                                           "POST /gupload/upload_slice", "POST /gupload/upload_slice",
                                           "POST /api/upload/commit.json"}));
    const QJsonArray all = m_service.requests();
    const QUrlQuery page(QUrl(all[0].toObject().value("target").toString()));
    // Kept for the token request below, as OAuth wants the same redirect address in the exchange
    // as on the page.
    const QString redirect = page.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    EXPECT_EQ(page.queryItemValue("client_id"), "0123456789abcdef");
    EXPECT_EQ(page.queryItemValue("response_type"), "code");
    EXPECT_GE(page.queryItemValue("state").size(), 20);
    EXPECT_NE(page.queryItemValue("state"), "xyz");

    const QJsonObject token = all[1].toObject();
    EXPECT_EQ(field(token, "client_id"), "0123456789abcdef");
    EXPECT_EQ(field(token, "client_secret"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(field(token, "grant_type"), "authorization_code");
    EXPECT_EQ(field(token, "code"), "CODE-1");
    EXPECT_EQ(field(token, "redirect_uri"), redirect);

    const QJsonObject create = all[2].toObject();
    // This MD5 is taken over the bytes the service received. It must match the file and also the
    // file_md5 sent at creation, before any slice went out.
    const QString md5 = shareCommand({{"cmd", "share_received"}, {"name", "youku"}}).value("md5").toString();
    EXPECT_EQ(md5, md5Of(path));
    const QStringList expected{"client_id=0123456789abcdef", "access_token=YK-T", "title=Trip", "tags=Quiblet video",
                               "description=Quiblet Video", "file_name=Trip.mov", "file_size=614400",
                               "file_md5=" + md5};
    QStringList sent;
    // Builds the same name=value pairs from the form that was sent, in the order of the expected
    // list, so a failure shows both lists side by side.
    for (const QString &pair : expected) sent << pair.section('=', 0, 0) + '=' + field(create, pair.section('=', 0, 0).toLatin1());
    EXPECT_EQ(sent, expected);
    // The loop looks up expected names only, so the count is what catches an additional field.
    EXPECT_EQ(create.value("form").toObject().size(), expected.size());

    const QStringList offsets{"0", "262144", "524288"};
    // The last slice is the rest: 614400 - 2 * 262144 = 90112.
    const QStringList lengths{"262144", "262144", "90112"};
    for (int i = 0; i < 3; ++i) {
        // The page, token and create requests come first, so the slices start at index 3 and the
        // commit follows at 6.
        const QJsonObject slice = all[3 + i].toObject();
        const QJsonObject query = slice.value("query_params").toObject();
        EXPECT_EQ(query.value("upload_token")[0].toString(), "UT-1");
        EXPECT_EQ(query.value("offset")[0].toString(), offsets[i]);
        EXPECT_EQ(query.value("length")[0].toString(), lengths[i]);
        EXPECT_TRUE(slice.value("slice_md5_ok").toBool());
    }
    const QJsonObject commit = all[6].toObject();
    EXPECT_EQ(field(commit, "access_token"), "YK-T");
    EXPECT_EQ(field(commit, "upload_token"), "UT-1");

    const QJsonObject record = QJsonDocument::fromJson(secretRecord("YouKuToken").toUtf8()).object();
    EXPECT_EQ(record.value("access_token").toString(), "YK-T");
    // The stored expires_in is a point in time, unlike the field of that name in the reply, which
    // is a number of seconds: 3600 becomes kNow + 3600.
    EXPECT_DOUBLE_EQ(record.value("expires_in").toDouble(), kNow + 3600);
    for (const char *secret : {"YK-T", "YK-R", "CODE-1", "0123456789abcdef0123456789abcdef"})
        EXPECT_FALSE(logged(QString::fromLatin1(secret))) << secret;
}

TEST_F(YouKu, TheRecordMovesOutOfTheDefaultsAndAnExpiredOneGoesBeforeThePage)
{
    struct Row {
        const char *name;
        bool inDefaults;
        double secondsLeft;
        // Whether the old record is still in the secret store at the moment the page opens.
        bool presentAtPage;
    };
    const Row rows[] = {
        {"expired, in the defaults", true, -10, false},
        {"valid, in the store", false, 600, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        m_secrets->values.clear();
        replySteps();
        // secondsLeft is added to the clock because the record holds an absolute time: -10 has
        // already expired, 600 is still valid.
        const QVariantMap record{{"access_token", "OLD"}, {"expires_in", kNow + row.secondsLeft}};
        if (row.inDefaults)
            platform::UserDefaults::standard().setObject("YouKuToken", record);
        else
            m_secrets->values.insert("YouKuToken", QJsonDocument(QJsonObject::fromVariantMap(record)).toJson());
        // Starts as the opposite of the expected value, so the row fails if the page is never
        // opened.
        bool presentAtPage = !row.presentAtPage;
        const ShareOutcome outcome = runShare(share(browser([&](const QUrl &) {
                                                  presentAtPage = m_secrets->values.contains("YouKuToken");
                                                  return true;
                                              })),
                                              movie(1000));
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(presentAtPage, row.presentAtPage);
        // The defaults must be empty in both rows, whether the record was there at first or not.
        EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("YouKuToken").isValid());
        // A valid record does not spare the user the page: both rows sign in once and end with the
        // new token in the store.
        EXPECT_EQ(requestsTo(m_service.requests(), "/oauth/v2/oauth2/authorize").size(), 1);
        EXPECT_TRUE(secretRecord("YouKuToken").contains("YK-T"));
    }
}

TEST_F(YouKu, ASignInWithoutATokenFinishesFalseOnce)
{
    struct Row {
        const char *name;
        const char *answer;
        bool forgedFirst;
        int waitMs;
        // Applies to the code exchange only; in the denied and unanswered rows no exchange is
        // reached, so 200 has no effect there.
        int tokenStatus;
        bool success;
    };
    const Row rows[] = {
        {"bad state, then good", "code", true, 20000, 200, true},
        {"access denied", "deny", false, 20000, 200, false},
        {"no answer", "none", false, 300, 200, false},
        {"failed exchange", "code", false, 20000, 400, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_service.clear();
        m_secrets->values.clear();
        replySteps(row.tokenStatus);
        shareCommand({{"cmd", "share_authorize"}, {"answer", row.answer}});
        QByteArray forgedAnswer;
        const ShareOutcome outcome =
            runShare(share(browser([&](const QUrl &page) {
                               if (row.forgedFirst) {
                                   QUrl redirect(QUrlQuery(page).queryItemValue("redirect_uri", QUrl::FullyDecoded));
                                   redirect.setQuery("code=STOLEN&state=forged");
                                   forgedAnswer = browse(redirect);
                               }
                               return true;
                           }),
                           row.waitMs),
                     movie(1000));
        // Even a failed sign-in must call back exactly once, or a caller waiting for the end of
        // the upload would hang or be told twice.
        EXPECT_EQ(outcome.finishedCalls, 1);
        EXPECT_EQ(outcome.success, row.success);
        if (row.forgedFirst) {
            EXPECT_EQ(forgedAnswer, "HTTP/1.1 400 Bad Request");
        }
        // No upload may be created without a token, so the failing rows stop before this request.
        EXPECT_EQ(requestsTo(m_service.requests(), "/api/upload/create.json").size(), row.success ? 1 : 0);
    }
}

} // namespace
