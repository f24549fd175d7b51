// The member-call table and the token steps against the scripted service:
// success rules per host, kept results, refresh timing and its form, one
// refresh per member across threads, sign-out while a reply is on its way,
// and free text that must arrive intact.

#include "tests/member2/MemberFixture.h"

#include "app/member/ActivityControl.h"
#include "app/member/MemberCalls.h"
#include "app/member/MemberTokenStore.h"
#include "app/member/StoredAccounts.h"
#include "app/member/TokenInfo.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include "platform/net/Reachability.h"

#include <future>
#include <thread>

namespace {

// The service records a form field as an array of values, and this takes the first. A missing
// field gives an empty string, so the comparison fails with a readable message.
QString firstForm(const QJsonObject &record, const char *key)
{
    return record.value("form").toObject().value(QLatin1String(key)).toArray().first().toString();
}

QString firstQuery(const QJsonObject &record, const char *key)
{
    return record.value("query_params").toObject().value(QLatin1String(key)).toArray().first().toString();
}

} // namespace

// Adds a member with a chosen token lifetime to the fixture. Expiry is measured on the test clock,
// so the tests reach the refresh window without waiting.
class MemberCalls2 : public MemberFixture {
protected:
    // A signed-in member whose token expires `secondsLeft` from now.
    std::shared_ptr<OVMember> memberExpiringIn(double secondsLeft)
    {
        // signIn clears the service before and after its own request. Replies for a test must
        // therefore be scripted after this helper, and request counts start at zero from here.
        const auto member = signIn(*m_server);
        EXPECT_TRUE(member);
        QVariantMap tokenRecord = member->tokenInfo();
        // The expiry is an absolute time in seconds: at clock 1700000000 with 1800 left it becomes
        // 1700001800.
        tokenRecord.insert(TokenInfo::kExpireDateKey, m_now + secondsLeft);
        member->setTokenInfo(tokenRecord);
        // Ends the freshness of the kept profile, so that the next profile fetch goes to the
        // service and can be counted.
        member->invalidOfflineMemberInfo();
        return member;
    }
};

// A profile fetch refreshes the token first when it is close to expiry. With 1800 s left one
// refresh goes out, with 7200 s left none does and the old token is sent.
TEST_F(MemberCalls2, TokenIsRefreshedThirtyMinutesBeforeExpiryButNotTwoHoursBefore)
{
    struct Case {
        double secondsLeft;
        int refreshes;
    };
    for (const Case &c : {Case{1800, 1}, Case{7200, 0}}) {
        const auto member = memberExpiringIn(c.secondsLeft);
        reply("POST", "/oauth/token", token("ACCESS-NEW", "REFRESH-NEW"));
        reply("GET", "/api/v1/member_info", QJsonObject{{"code", 200}, {"info", QJsonObject{{"account", account()}}}});
        MemberOutcome outcome;
        member->fetchMemberInfoWithHander(outcome.handler());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.domain.toStdString();
        const QJsonArray refreshes = requestsTo("/oauth/token");
        ASSERT_EQ(refreshes.size(), c.refreshes) << c.secondsLeft;
        const QJsonArray profile = requestsTo("/api/v1/member_info");
        ASSERT_EQ(profile.size(), 1);
        if (c.refreshes == 0) {
            EXPECT_EQ(firstQuery(profile[0].toObject(), "access_token"), "ACCESS-1");
            // Without a refresh there is no form to inspect and no new token to look for in the
            // secret store.
            continue;
        }
        const QJsonObject form = refreshes[0].toObject();
        EXPECT_EQ(firstForm(form, "grant_type"), "refresh_token");
        EXPECT_EQ(firstForm(form, "refresh_token"), "REFRESH-1");
        EXPECT_EQ(firstForm(form, "client_id"), "client-id");
        EXPECT_EQ(firstForm(form, "client_secret"), "client-secret");
        // The profile request has to wait for the refresh: sent earlier, it would still carry
        // ACCESS-1.
        EXPECT_EQ(firstQuery(profile[0].toObject(), "access_token"), "ACCESS-NEW");
        // The completion may come before the token is saved, so the event loop runs a little
        // longer before the secret store is read.
        spin(100);
        const QByteArray stored = m_secrets->values.value(MemberTokenStore::keyFor("com.quiblet.test", account()));
        EXPECT_TRUE(stored.contains("REFRESH-NEW")) << stored.constData();
    }
}

// Runs the refresh directly, with a token record at the top of the reply or under "data". A reply
// without a token is a failure even when its code is 200, and the member then keeps the token it
// had.
TEST_F(MemberCalls2, RefreshTakesTheTokenFromDataOrFromTheReplyAndFailsWithoutOne)
{
    struct Case {
        const char *name;
        QJsonObject body;
        int status;
        bool ok;
        int code;
    };
    // The last two rows show where the error code comes from. "no token" fails with 0 because
    // neither HTTP status nor body code reports an error; "refused" arrives with HTTP 200 and
    // takes 401 from the body.
    const Case cases[] = {
        {"flat", token("ACCESS-F", "REFRESH-F"), 200, true, 0},
        {"in data", QJsonObject{{"code", 200}, {"data", token("ACCESS-F", "REFRESH-F")}}, 200, true, 0},
        {"no token", QJsonObject{{"code", 200}, {"data", QJsonObject{{"x", 1}}}}, 200, false, 0},
        {"refused", QJsonObject{{"code", 401}, {"message", "bad"}}, 200, false, 401},
    };
    for (const Case &c : cases) {
        const auto member = memberExpiringIn(60);
        reply("POST", "/oauth/token", c.body, c.status);
        MemberOutcome outcome;
        member->refrushTokenInfoWithHander(outcome.handler());
        ASSERT_TRUE(waitFor([&] { return outcome.done; })) << c.name;
        EXPECT_EQ(outcome.error.isNull(), c.ok) << c.name;
        EXPECT_EQ(outcome.error.code, c.code) << c.name;
        // A failed refresh must not wipe the held token, hence ACCESS-1 from the sign-in.
        EXPECT_EQ(TokenInfo::accessToken(member->tokenInfo()), c.ok ? "ACCESS-F" : "ACCESS-1") << c.name;
        // A failed refresh hands the parsed reply on with the error.
        if (!c.ok) {
            EXPECT_EQ(outcome.result.value("code").toInt(), c.body.value("code").toInt()) << c.name;
        }
        // The synchronous form takes the same record.
        if (c.ok) {
            // The first member already holds the new token, so the blocking form gets a newly
            // signed-in one. That sign-in also clears the service, which is why the reply is
            // scripted again.
            const auto again = memberExpiringIn(60);
            reply("POST", "/oauth/token", c.body, c.status);
            // get() blocks the main thread while the worker refreshes. The blocking form must
            // therefore finish without the main event loop, or both threads would wait for each
            // other.
            const QVariantMap taken = std::async(std::launch::async, [&] { return again->fetchTokenInfo(); }).get();
            EXPECT_EQ(TokenInfo::accessToken(taken), "ACCESS-F") << c.name;
        }
    }
}

// Two callers on different threads need a new token at the same time. The later one must join the
// refresh under way: a second request would present REFRESH-1 again after it was exchanged for
// REFRESH-R.
TEST_F(MemberCalls2, AWorkerAndTheMainThreadShareOneRefreshAndTheRotatedTokenIsSaved)
{
    const auto member = memberExpiringIn(60);
    // The reply is held back for 0.5 s and the worker starts after 0.1 s, so its call falls while
    // the first refresh is still open.
    reply("POST", "/oauth/token", token("ACCESS-R", "REFRESH-R"), 200, 0.5);
    MemberOutcome outcome;
    member->fetchTokenInfoWithHander(outcome.handler());
    auto worker = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return member->fetchTokenInfo();
    });
    // Polling the future with a zero wait keeps the event loop turning for the main thread's
    // completion. A plain get() here would stop it.
    ASSERT_TRUE(waitFor([&] { return outcome.done && worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(TokenInfo::accessToken(outcome.result), "ACCESS-R");
    EXPECT_EQ(TokenInfo::accessToken(worker.get()), "ACCESS-R");
    EXPECT_EQ(requestsTo("/oauth/token").size(), 1);
    spin(100);
    EXPECT_TRUE(m_secrets->values.value(MemberTokenStore::keyFor("com.quiblet.test", account())).contains("REFRESH-R"));
}

// A refresh made on a worker must also reach the secret store, although the worker's call returns
// the token without waiting for that.
TEST_F(MemberCalls2, AWorkerRefreshIsSavedOnTheMainThread)
{
    const auto member = memberExpiringIn(60);
    reply("POST", "/oauth/token", QJsonObject{{"code", 200}, {"data", token("ACCESS-W", "REFRESH-W")}});
    const QVariantMap taken = std::async(std::launch::async, [&] { return member->fetchTokenInfo(); }).get();
    EXPECT_EQ(TokenInfo::accessToken(taken), "ACCESS-W");
    // The main thread was blocked in get() until now, so a save queued to it can only run while
    // this wait turns the event loop.
    ASSERT_TRUE(waitFor([&] {
        return m_secrets->values.value(MemberTokenStore::keyFor("com.quiblet.test", account())).contains("REFRESH-W");
    }));
}

// Sends one scripted reply per case through the profile, quota or upload-path call and checks what
// counts as success. After a failure the profile, the quota record and the accounts file must be
// as before.
TEST_F(MemberCalls2, SuccessFollowsEachCallsRule)
{
    enum class Call { Profile, Quota, UploadPath };
    struct Case {
        const char *name;
        Call call;
        int status;
        QByteArray body;
        bool ok;
        int code;
    };
    // A failing code in the body decides even under HTTP 200, as in the 401 and 500 rows. Without
    // one the HTTP status is reported, as with 500 or 201. A 200 reply that is not JSON or lacks
    // its record fails with code 0.
    const Case cases[] = {
        {"member 200 with code 401", Call::Profile, 200, R"({"code":401,"info":{"account":"x"}})", false, 401},
        {"member 500 without code", Call::Profile, 500, R"({"message":"down"})", false, 500},
        {"member 200 not JSON", Call::Profile, 200, "<html>ok</html>", false, 0},
        {"member 200 without its record", Call::Profile, 200, R"({"code":200})", false, 0},
        {"member 200 with info", Call::Profile, 200, R"({"info":{"account":"x","name":"N"}})", true, 0},
        {"quota 200 with code 500", Call::Quota, 200, R"({"code":500,"data":{"used_storage":1}})", false, 500},
        {"quota 200 without code", Call::Quota, 200, R"({"data":{"used_storage":1}})", true, 0},
        {"avatar 201", Call::UploadPath, 201, R"({"url":"u"})", false, 201},
        {"avatar 200", Call::UploadPath, 200, R"({"url":"u"})", true, 0},
    };
    for (const Case &c : cases) {
        // With 7200 s left no refresh comes in between, so the scripted reply is the only one the
        // call needs.
        const auto member = memberExpiringIn(7200);
        const QVariantMap profileBefore = member->memberInfo();
        // The accounts file is compared byte by byte after a failure, so its content is taken
        // before the call. A file that cannot be opened counts as empty here.
        const QByteArray fileBefore = [] {
            QFile file(StoredAccounts::path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const char *path = c.call == Call::Profile ? "/api/v1/member_info"
                           : c.call == Call::Quota ? "/dc/user_info"
                                                   : "/api/v2/user_icon/upload_path";
        // The rule is built by hand because reply() only takes a JSON object, and one case needs a
        // body that is not JSON.
        m_service.respond({{"path", path}, {"status", c.status}, {"body", QString::fromUtf8(c.body)}});
        MemberOutcome outcome;
        if (c.call == Call::Profile) member->fetchMemberInfoWithHander(outcome.handler());
        else if (c.call == Call::Quota) member->fetchCloudInfoWithComplention(outcome.handler());
        else member->fetchHeadUploadLinkWithRequestHander(outcome.handler());
        ASSERT_TRUE(waitFor([&] { return outcome.done; })) << c.name;
        EXPECT_EQ(outcome.error.isNull(), c.ok) << c.name;
        EXPECT_EQ(outcome.error.code, c.code) << c.name;
        if (!c.ok) {
            // On failure the error's domain carries the reply body unchanged, including the HTML
            // one.
            EXPECT_EQ(outcome.error.domain, QString::fromUtf8(c.body)) << c.name;
            EXPECT_EQ(member->memberInfo(), profileBefore) << c.name;
            EXPECT_TRUE(member->cloudInfo().isEmpty()) << c.name;
            QFile file(StoredAccounts::path());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), fileBefore) << c.name;
        }
        m_service.clear();
        ++m_now; // a new account per case keeps the freshness keys apart
        m_account = QStringLiteral("case%1-").arg(qint64(m_now)) + m_account;
    }
}

// Signs out between a quota request and its reply. The late reply must neither fill the member nor
// write to the accounts file or the secret store, and the caller still hears one clear outcome.
TEST_F(MemberCalls2, SignOutWhileTheReplyIsOnItsWayEndsWithSignedOutAndKeepsNothing)
{
    const auto member = memberExpiringIn(7200);
    // Lets work queued by the sign-in finish first, so that it cannot mix with what the sign-out
    // writes.
    spin(50);
    reply("GET", "/dc/user_info", QJsonObject{{"code", 200}, {"data", QJsonObject{{"used_storage", 5}}}}, 200, 0.7);
    MemberOutcome outcome;
    member->fetchCloudInfoWithComplention(outcome.handler());
    // Sign-out must come after the request has reached the service and before the reply, which is
    // held for 0.7 s. Signing out earlier could stop the request from being sent at all.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/dc/user_info").size() == 1; }));
    member->logout();
    // Gives the sign-out's own writes time to land, still well inside the 0.7 s, so the copies
    // below show the settled state.
    spin(50);
    QFile file(StoredAccounts::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray afterLogout = file.readAll();
    file.close();
    const auto secretsAfterLogout = m_secrets->values;

    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    // The reply itself was a valid success, so this error can only come from the sign-out.
    EXPECT_EQ(outcome.error, MemberReply::signedOutError());
    EXPECT_TRUE(outcome.result.isEmpty());
    EXPECT_TRUE(member->cloudInfo().isEmpty());
    // The call's freshness key was not renewed: the next member fetches.
    EXPECT_NE(ActivityControl::defaultActivityControl().offlineDataStatusForKey(
                  MemberCalls::kCloudInfoKey.arg(member->storageAccount())),
              OfflineDataStatusValid);
    // A wrong late save could follow the completion, so the loop runs on before file and secrets
    // are compared with the copies.
    spin(100);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), afterLogout);
    EXPECT_EQ(m_secrets->values, secretsAfterLogout);
}

// Counts reachability probes over five quota calls at chosen distances on the test clock.
TEST_F(MemberCalls2, ReachabilityIsProbedOnlyWhenNetworkValidIsStale)
{
    // The steps add up to 269 s, little of the 7200 s lifetime, so no token refresh disturbs the
    // count.
    const auto member = memberExpiringIn(7200);
    int probes = 0;
    platform::net::Reachability::setProbe([&probes] {
        ++probes;
        return true;
    });
    reply("GET", "/dc/user_info", QJsonObject{{"code", 200}, {"data", QJsonObject{{"used_storage", 5}}}});
    const auto fetch = [&] {
        // Without this a kept quota record could answer, no request would go out and the count of
        // five at the end would not hold.
        member->invalidOfflineCloudInfo();
        MemberOutcome outcome;
        member->fetchCloudInfoWithComplention(outcome.handler());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        EXPECT_TRUE(outcome.error.isNull());
    };
    struct Step {
        double advance; // seconds before the call
        int probes;     // probes so far
    };
    // Every call renews "NetworkValid" (60 s), the sign-in first: a probe
    // only once a whole lifetime passed since the call before.
    const Step steps[] = {{61, 1}, {30, 1}, {59, 1}, {60, 2}, {59, 2}};
    for (const Step &step : steps) {
        m_now += step.advance;
        fetch();
        EXPECT_EQ(probes, step.probes) << "at +" << step.advance;
    }
    EXPECT_EQ(requestsTo("/dc/user_info").size(), 5);
}

// The second fetch is made before the event loop has run and with the clock standing still. It
// must succeed with the profile from the single reply instead of sending its own request.
TEST_F(MemberCalls2, TwoProfileFetchesWithinAMinuteSendOneRequest)
{
    const auto member = memberExpiringIn(7200);
    reply("GET", "/api/v1/member_info", QJsonObject{{"info", QJsonObject{{"account", account()}, {"name", "N"}}}});
    MemberOutcome first;
    MemberOutcome second;
    member->fetchMemberInfoWithHander(first.handler());
    member->fetchMemberInfoWithHander(second.handler());
    ASSERT_TRUE(waitFor([&] { return first.done && second.done; }));
    EXPECT_TRUE(first.error.isNull());
    EXPECT_TRUE(second.error.isNull());
    EXPECT_EQ(second.result.value("name").toString(), "N");
    EXPECT_EQ(requestsTo("/api/v1/member_info").size(), 1);

    member->invalidOfflineMemberInfo();
    MemberOutcome third;
    member->fetchMemberInfoWithHander(third.handler());
    ASSERT_TRUE(waitFor([&] { return third.done; }));
    // The records were not cleared, so two means one request for the first pair and one after the
    // invalidation.
    EXPECT_EQ(requestsTo("/api/v1/member_info").size(), 2);
}

// Checks that values survive encoding on the way to the service, both as form fields and in the
// URL.
TEST_F(MemberCalls2, FreeTextArrivesIntactInSignInSignUpUpdateAndBinding)
{
    // Each of these characters breaks careless encoding: & splits fields, = splits name from
    // value, + is read as a space in a form, and the space and é need escaping.
    const QString text = QStringLiteral("a&b+c=d é");
    // Sign-in and sign-up.
    reply("POST", "/api/v2/verification/sign_in_member", signInReply(account(), "A", "R"));
    reply("POST", "/api/v2/verification/register_member", signInReply(account(), "A", "R"));
    MemberOutcome signIn;
    m_server->loginWithAccount(text, text, false, signIn.handler());
    ASSERT_TRUE(waitFor([&] { return signIn.done; }));
    MemberOutcome signUp;
    m_server->registerMemberWithInfo({{"username", text}, {"password", text}, {"name", text}}, false, signUp.handler());
    ASSERT_TRUE(waitFor([&] { return signUp.done; }));
    const QJsonObject signInRecord = requestsTo("/api/v2/verification/sign_in_member")[0].toObject();
    for (const char *key : {"username", "password"}) EXPECT_EQ(firstForm(signInRecord, key), text) << key;
    EXPECT_EQ(firstForm(signInRecord, "grant_type"), "password");
    const QJsonObject signUpRecord = requestsTo("/api/v2/verification/register_member")[0].toObject();
    // The caller gave no password_confirm; registration fills it in from the password, so it must
    // arrive equally intact.
    for (const char *key : {"username", "password", "password_confirm", "name"})
        EXPECT_EQ(firstForm(signUpRecord, key), text) << key;

    // The profile update carries its values in the URL.
    reply("POST", "/api/v2/verification/member_info", QJsonObject{{"userinfo", QJsonObject{{"name", text}}}});
    MemberOutcome update;
    signUp.member->updateInfo({{"name", text}, {"email", "x+y@example.com"}}, update.handler());
    ASSERT_TRUE(waitFor([&] { return update.done; }));
    EXPECT_TRUE(update.error.isNull());
    const QJsonObject updateRecord = requestsTo("/api/v2/verification/member_info")[0].toObject();
    EXPECT_EQ(firstQuery(updateRecord, "name"), text);
    // An unescaped plus in the query would arrive as a space and change the address.
    EXPECT_EQ(firstQuery(updateRecord, "email"), "x+y@example.com");
    // The reply had a name and no e-mail: the profile keeps the name and loses the e-mail.
    EXPECT_EQ(signUp.member->nickName(), text);
    EXPECT_FALSE(signUp.member->memberInfo().contains("email"));
}

// Without a member host the sign-in must still complete, with an error, so that a caller waiting
// for its handler is not left hanging.
TEST_F(MemberCalls2, AnEmptyHostSendsNothing)
{
    auto settings = m_server->settings();
    settings.memberHost.clear();
    m_server->setSettings(settings);
    MemberOutcome outcome;
    m_server->loginWithAccount(account(), "pw", false, outcome.handler());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error.isNull());
    // Nobody has signed in during this test, so the service's whole record must be empty, not just
    // the sign-in path.
    EXPECT_EQ(m_service.requests().size(), 0);
}
