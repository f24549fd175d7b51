// Facebook sign-in in the user's browser, with the test as the browser: it
// takes the authorisation address handed to the opener and requests the
// loopback redirect itself. The Graph host (code exchange and "me") is the
// scripted service.

#include "tests/member2/MemberFixture.h"

#include "app/member/LoopbackFacebookSignIn.h"
#include "app/member/OVFacebook.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpSocket>

namespace {

// One GET to the loopback listener; the status line of its answer.
QByteArray browse(const QUrl &url)
{
    // The socket works by signals while waitFor turns the event loop. The listener it talks to is
    // in this same process, so a plain blocking read here could keep it from answering.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(url.port()));
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    // The answer may come in several pieces, so they are joined before the end of the headers is
    // looked for.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // Waiting ends at the blank line after the headers, or when the connection is closed or
    // refused. connectToHost has already left the unconnected state, so the second condition is
    // not true from the start.
    MemberFixture::waitFor([&] { return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; },
                           5000);
    // With no line end in the answer indexOf gives -1 and left returns an empty array, so a
    // refused connection compares unequal to any status line.
    return answer.left(answer.indexOf("\r\n"));
}

} // namespace

// Gives the server a Facebook component whose dialog and Graph addresses both point at the
// scripted service. A test scripts its replies, starts a call on m_server, plays the browser with
// answerSignIn and then waits for the outcome.
class FacebookSignIn : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before m_service is used here.
        if (HasFatalFailure()) return;
        auto component = std::make_unique<LoopbackFacebookSignIn>(
            QStringLiteral("12345"), m_service.baseUrl() + QStringLiteral("/dialog/oauth"),
            m_service.baseUrl() + QStringLiteral("/graph"), [this](const QUrl &url) {
                // The opener records the address and reports success, so no real browser starts.
                m_opened.append(url);
                return true;
            });
        m_facebook = std::make_unique<OVFacebook>(std::move(component));
        // Replaces the base fixture's server with one that knows Facebook. It gets a plain
        // pointer, while m_facebook keeps the ownership.
        m_server = std::make_unique<OVServer>(m_facebook.get());
    }
    void TearDown() override
    {
        // The base is torn down first because m_server refers to m_facebook without owning it.
        MemberFixture::TearDown();
        m_facebook.reset();
    }

    // Plays the browser for the last opened sign-in page.
    QByteArray answerSignIn(const QList<std::pair<QString, QString>> &items, bool rightState = true)
    {
        // The page may open some time after the call that leads to it: binding first signs the
        // member in with a password.
        EXPECT_TRUE(waitFor([&] { return !m_opened.isEmpty(); }));
        // The check above does not stop the function, and last() must not be called on an empty
        // list.
        if (m_opened.isEmpty()) return {};
        const QUrlQuery page(m_opened.last());
        // The redirect address is percent-encoded inside the page's query and has to be fully
        // decoded before it can be used as a URL of its own.
        QUrl redirect(page.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QUrlQuery query;
        // The listener accepts only the state it put in the page's address, so a fixed wrong word
        // is enough to play a foreign redirect.
        query.addQueryItem("state", rightState ? page.queryItemValue("state") : QStringLiteral("forged"));
        for (const auto &[key, value] : items) query.addQueryItem(key, value);
        redirect.setQuery(query);
        return browse(redirect);
    }

    // Scripts both the code exchange and "me", even for tests that expect no "me" request. Those
    // tests then rest on the count of requests, not on a missing reply.
    void scriptGraph(const QString &email = QStringLiteral("fb@example.com"))
    {
        reply("GET", "/graph/oauth/access_token", QJsonObject{{"access_token", "FB-TOKEN"}, {"expires_in", 5000}});
        reply("GET", "/graph/me", QJsonObject{{"id", "1"}, {"email", email}});
    }

    QList<QUrl> m_opened;
    std::unique_ptr<OVFacebook> m_facebook;
};

TEST_F(FacebookSignIn, SignInSendsTheExchangedTokenAndTheAddressCarriesStateAndChallenge)
{
    scriptGraph();
    reply("POST", "/api/v2/verification/facebook_sign_in", signInReply(account(), "A", "R"));
    MemberOutcome outcome;
    m_server->loginWithFacebook(outcome.handler());
    // The code holds a space, a plus and a slash, which are easily changed by query encoding. The
    // exchange further down must receive exactly the same text.
    EXPECT_EQ(answerSignIn({{"code", "CODE 1+/"}}), "HTTP/1.1 200 OK");
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(m_server->member(), outcome.member);

    const QUrlQuery page(m_opened.first());
    EXPECT_EQ(m_opened.first().path(), "/dialog/oauth");
    EXPECT_EQ(page.queryItemValue("client_id"), "12345");
    EXPECT_EQ(page.queryItemValue("response_type"), "code");
    EXPECT_EQ(page.queryItemValue("scope"), "email,public_profile");
    EXPECT_EQ(page.queryItemValue("code_challenge_method"), "S256");
    EXPECT_GE(page.queryItemValue("state").size(), 20);
    // The check stops at the colon because the port is the listener's own choice.
    EXPECT_TRUE(page.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
    const QJsonObject exchange = requestsTo("/graph/oauth/access_token")[0].toObject();
    // The service records each parameter as an array, since a name may occur more than once in a
    // query; hence the [0] here and in the form checks.
    EXPECT_EQ(exchange.value("query_params").toObject().value("code").toArray()[0].toString(), "CODE 1+/");
    EXPECT_FALSE(exchange.value("query_params").toObject().value("code_verifier").toArray()[0].toString().isEmpty());
    const QJsonObject signIn = requestsTo("/api/v2/verification/facebook_sign_in")[0].toObject();
    EXPECT_EQ(signIn.value("form").toObject().value("facebook_token").toArray()[0].toString(), "FB-TOKEN");
    // No e-mail completion waited: no "me".
    EXPECT_EQ(requestsTo("/graph/me").size(), 0);
}

TEST_F(FacebookSignIn, ARedirectWithoutThisRequestsStateIsRefusedAndTheListenerKeepsWaiting)
{
    scriptGraph();
    reply("POST", "/api/v2/verification/facebook_sign_in", signInReply(account(), "A", "R"));
    MemberOutcome outcome;
    m_server->loginWithFacebook(outcome.handler());
    EXPECT_EQ(answerSignIn({{"code", "STOLEN"}}, false), "HTTP/1.1 400 Bad Request");
    // Leaves time for a wrong completion to show up before the outcome is checked.
    spin(100);
    EXPECT_FALSE(outcome.done);
    // No new page was opened, so this goes to the same address and port as the forged redirect and
    // works only if the listener is still there.
    EXPECT_EQ(answerSignIn({{"code", "GOOD"}}), "HTTP/1.1 200 OK");
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error.isNull());
    // One exchange in total means that the refused code was never sent on to the Graph host.
    ASSERT_EQ(requestsTo("/graph/oauth/access_token").size(), 1);
}

TEST_F(FacebookSignIn, DeniedIsACancelAndOtherErrorsAFailure)
{
    struct Case {
        const char *error;
        const char *domain;
        int code;
    };
    for (const Case &c : {Case{"access_denied", "Facebook Login Cancel!", 4098}, Case{"server_error", "Facebook Login Error!", 4097}}) {
        // answerSignIn waits only for a non-empty list, so a page left from the previous round
        // would be answered in place of the new one.
        m_opened.clear();
        MemberOutcome outcome;
        m_server->loginWithFacebook(outcome.handler());
        answerSignIn({{"error", QLatin1String(c.error)}});
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_EQ(outcome.error, (platform::Error{QLatin1String(c.domain), c.code, {}})) << c.error;
        // An error redirect carries no code, so the sign-in ends before the exchange and the
        // service sees no request.
        EXPECT_EQ(m_service.requests().size(), 0);
    }
}

TEST_F(FacebookSignIn, NotFoundKeepsTheFacebookTokenOtherFailuresClearIt)
{
    struct Case {
        int code;
        bool kept;
    };
    // A 404 leaves the token in place so that a sign-up can go on with it, as the next test does;
    // a 401 drops it.
    for (const Case &c : {Case{404, true}, Case{401, false}}) {
        // Starts each round without the replies and requests of the one before.
        m_service.clear();
        m_opened.clear();
        scriptGraph();
        reply("POST", "/api/v2/verification/facebook_sign_in", QJsonObject{{"code", c.code}, {"message", "no"}});
        MemberOutcome outcome;
        m_server->loginWithFacebook(outcome.handler());
        answerSignIn({{"code", "C"}});
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_EQ(outcome.error.code, c.code);
        EXPECT_EQ(outcome.member, nullptr);
        // Both sides are about emptiness: for 404 kept is true, so isEmpty() must be false.
        EXPECT_EQ(m_facebook->accessToken().isEmpty(), !c.kept) << c.code;
    }
}

TEST_F(FacebookSignIn, SignUpWithTheFacebookEmailReusesAHeldTokenAndAnswersOnce)
{
    scriptGraph("fb-user@example.com");
    reply("POST", "/api/v2/verification/facebook_sign_in", QJsonObject{{"code", 404}});
    reply("POST", "/api/v2/verification/facebook_sign_up", signInReply(account(), "A", "R"));
    MemberOutcome signIn;
    m_server->loginWithFacebook(signIn.handler());
    answerSignIn({{"code", "C"}});
    ASSERT_TRUE(waitFor([&] { return signIn.done; }));
    // The rest depends on this 404, because it is what leaves a Facebook token held.
    ASSERT_EQ(signIn.error.code, 404);

    // The held token answers without a sign-in page; "me" brings the e-mail.
    int signUps = 0;
    MemberOutcome signUp;
    // An empty account name asks for the sign-up to use the e-mail from the Facebook profile.
    m_server->registerMemberWithAccount(QString(), [&](const std::shared_ptr<OVMember> &m, const QVariantMap &r,
                                                       const platform::Error &e) {
        // Counted apart from the outcome so that a second call of the same callback is noticed at
        // the end.
        ++signUps;
        signUp.handler()(m, r, e);
    });
    ASSERT_TRUE(waitFor([&] { return signUp.done; }));
    EXPECT_TRUE(signUp.error.isNull());
    // Still the one page of the first sign-in.
    EXPECT_EQ(m_opened.size(), 1);
    const QJsonObject form = requestsTo("/api/v2/verification/facebook_sign_up")[0].toObject().value("form").toObject();
    EXPECT_EQ(form.value("username").toArray()[0].toString(), "fb-user@example.com");
    EXPECT_EQ(form.value("facebook_token").toArray()[0].toString(), "FB-TOKEN");

    // A later Facebook sign-in reaches neither the old sign-up nor "me".
    MemberOutcome later;
    m_server->loginWithFacebook(later.handler());
    answerSignIn({{"code", "C2"}});
    ASSERT_TRUE(waitFor([&] { return later.done; }));
    // A leftover sign-up callback would fire after the later sign-in has answered, so the counts
    // are read only after a pause.
    spin(200);
    EXPECT_EQ(signUps, 1);
    EXPECT_EQ(requestsTo("/api/v2/verification/facebook_sign_up").size(), 1);
    EXPECT_EQ(requestsTo("/graph/me").size(), 1);
}

TEST_F(FacebookSignIn, BindingSignsInWithTheExactPasswordThenSendsBothTokens)
{
    // An ampersand, plus, equals sign, space and a non-ASCII letter each need encoding in a form
    // body; a slip would split the field or alter the password.
    const QString password = QStringLiteral("a&b+c=d é");
    scriptGraph();
    reply("POST", "/api/v2/verification/sign_in_member", signInReply(account(), "MEMBER-TOKEN", "R"));
    // Binding fails on purpose, to separate its effect from that of the member sign-in that
    // succeeded before it.
    reply("POST", "/api/v2/verification/facebook_binding", QJsonObject{{"code", 500}});
    MemberOutcome outcome;
    m_server->bindFacebookWithAccount(account(), password, outcome.handler());
    answerSignIn({{"code", "C"}});
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_EQ(outcome.error.code, 500);
    // The outcome carries both an error and a member, so a caller cannot take an error to mean
    // that nobody is signed in.
    ASSERT_TRUE(outcome.member);
    EXPECT_EQ(m_server->member(), outcome.member) << "the sign-in already succeeded";
    EXPECT_TRUE(m_facebook->accessToken().isEmpty()) << "a failed binding clears the Facebook token";
    const QJsonObject signIn = requestsTo("/api/v2/verification/sign_in_member")[0].toObject();
    EXPECT_EQ(signIn.value("form").toObject().value("password").toArray()[0].toString(), password);
    const QJsonObject binding = requestsTo("/api/v2/verification/facebook_binding")[0].toObject().value("form").toObject();
    // The two tokens come from different replies: this one from the password sign-in, the other
    // from the Graph exchange. Distinct values show that they are not swapped.
    EXPECT_EQ(binding.value("access_token").toArray()[0].toString(), "MEMBER-TOKEN");
    EXPECT_EQ(binding.value("facebook_token").toArray()[0].toString(), "FB-TOKEN");
}

TEST_F(FacebookSignIn, BindingWithAWrongPasswordOpensNoSignInPage)
{
    reply("POST", "/api/v2/verification/sign_in_member", QJsonObject{{"code", 401}});
    MemberOutcome outcome;
    m_server->bindFacebookWithAccount(account(), "wrong", outcome.handler());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_EQ(outcome.error.code, 401);
    // The password is checked before the browser is involved, so a 401 ends the call without a
    // page. No Graph reply is scripted for this reason.
    EXPECT_TRUE(m_opened.isEmpty());
}
