// OVFacebook over a scripted web sign-in: which completion hears which
// outcome, how often, and on which thread.

#include "app/member/FacebookWebSignInDelegate.h"
#include "app/member/OVFacebook.h"
#include "tests/member2/MemberFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <thread>

namespace {

// Records what OVFacebook asks of the web sign-in and never answers by itself. The tests play the
// user's and Graph's part by calling the delegate, which lets them choose order, repetition and
// thread.
class ScriptedSignIn : public FacebookWebSignIn {
public:
    void setDelegate(FacebookWebSignInDelegate *delegate) override { m_delegate = delegate; }
    void dropToken() override
    {
        ++drops;
        token.clear();
    }
    // Only notes the request; the sign-in stays open until the test reports an outcome.
    void requestAccessToken(const QStringList &asked) override
    {
        permissions = asked;
        ++requests;
    }
    QString accessToken() const override { return token; }
    void graphRequest(const QString &path) override { graphPaths << path; }

    FacebookWebSignInDelegate *m_delegate = nullptr;
    // Tests set this before they report success, because the delegate call carries no token and
    // OVFacebook has to read it from the component.
    QString token;
    QStringList permissions;
    QStringList graphPaths;
    int drops = 0;
    int requests = 0;
};

// Collects what one completion hears. Its block points back at this object, which must therefore
// outlive any call that may still come.
struct Heard {
    int calls = 0;
    QString value;
    platform::Error error;
    bool onMainThread = true;

    OVFacebook::Block block()
    {
        return [this](OVFacebook &, const QString &v, const platform::Error &e) {
            ++calls;
            value = v;
            error = e;
            // Once a call came on another thread this stays false, so a later call on the main
            // thread cannot hide it.
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

} // namespace

class OVFacebookScripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto component = std::make_unique<ScriptedSignIn>();
        // The pointer is taken before ownership moves to OVFacebook and is valid only as long as
        // m_facebook lives.
        m_component = component.get();
        m_facebook = std::make_unique<OVFacebook>(std::move(component), QStringList{"email", "public_profile"});
    }
    ScriptedSignIn *m_component = nullptr;
    std::unique_ptr<OVFacebook> m_facebook;
};

// A token request ends with the sign-in itself, so it needs no Graph call. Its completion is
// delivered later from the event loop and is used up by the first outcome.
TEST_F(OVFacebookScripted, ATokenCompletionHearsOneSuccessAndNoMeIsAsked)
{
    Heard heard;
    m_facebook->fetchAccessTokenWithBlock(heard.block());
    // A token request drops the held token first, unlike an email request, so the answer comes
    // from a new sign-in.
    EXPECT_EQ(m_component->drops, 1);
    EXPECT_EQ(m_component->permissions, (QStringList{"email", "public_profile"}));
    m_component->token = "T1";
    m_component->m_delegate->facebookLoginDidSuccess(*m_component);
    EXPECT_EQ(heard.calls, 0) << "never inside the component's call";
    MemberFixture::spin(30);
    // Both of these come after the completion was served, so neither may reach it again.
    m_component->m_delegate->facebookLoginDidSuccess(*m_component);
    m_component->m_delegate->facebookCancel(*m_component);
    MemberFixture::spin(30);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.value, "T1");
    EXPECT_TRUE(heard.error.isNull());
    EXPECT_TRUE(m_component->graphPaths.isEmpty());
}

// An email takes two steps: the sign-in succeeds, then "me" is asked from Graph. Only the answer
// for that path may complete it.
TEST_F(OVFacebookScripted, AnEmailCompletionAsksMeOnceAndIgnoresOtherPaths)
{
    Heard heard;
    m_facebook->fetchEmailWithBlock(heard.block());
    EXPECT_EQ(m_component->drops, 0) << "a held token may answer";
    m_component->token = "T2";
    m_component->m_delegate->facebookLoginDidSuccess(*m_component);
    MemberFixture::spin(30);
    EXPECT_EQ(m_component->graphPaths, QStringList{"me"});
    // Graph answers may come from another thread.
    std::thread([this] {
        // This answer holds an email too, but for another path. Taking it would deliver no@x
        // instead of me@x.
        m_component->m_delegate->facebookRequestDidFinish(*m_component, "friends", R"({"email":"no@x"})", {});
        // The name is a JSON null, which must be left out of the user info instead of being kept
        // as an entry.
        m_component->m_delegate->facebookRequestDidFinish(*m_component, "me", R"({"email":"me@x","name":null})", {});
    }).join();
    // The answers came on the other thread, and the completion reaches the main thread only when
    // its event loop runs.
    MemberFixture::spin(30);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.value, "me@x");
    EXPECT_TRUE(heard.onMainThread);
    EXPECT_FALSE(m_facebook->userInfo().contains("name"));

    // A later successful sign-in asks nothing more.
    m_component->m_delegate->facebookLoginDidSuccess(*m_component);
    MemberFixture::spin(30);
    EXPECT_EQ(m_component->graphPaths.size(), 1);
    EXPECT_EQ(heard.calls, 1);
}

// One failed or cancelled sign-in ends both kinds of request. The same OVFacebook serves both
// rounds, so the first must leave no completion waiting for the second.
TEST_F(OVFacebookScripted, FailureAndCancelReachEveryWaitingCompletionOnce)
{
    struct Case {
        bool cancel;
        platform::Error error;
    };
    for (const Case &c : {Case{true, {"Facebook Login Cancel!", 4098, {}}}, Case{false, {"Facebook Login Error!", 4097, {}}}}) {
        Heard token;
        Heard email;
        m_facebook->fetchAccessTokenWithBlock(token.block());
        m_facebook->fetchEmailWithBlock(email.block());
        if (c.cancel) m_component->m_delegate->facebookCancel(*m_component);
        else m_component->m_delegate->facebookLoginDidFail(*m_component);
        // A second outcome with nobody waiting. In the cancel round it must not replace 4098 with
        // 4097 or raise the call counts.
        m_component->m_delegate->facebookLoginDidFail(*m_component);
        MemberFixture::spin(30);
        EXPECT_EQ(token.calls, 1);
        EXPECT_EQ(email.calls, 1);
        EXPECT_EQ(token.error, c.error);
        EXPECT_EQ(email.error, c.error);
    }
}

// Here the sign-in works and only the Graph request fails. The error reaches the completion
// unchanged and the token stays usable until it is cleared.
TEST_F(OVFacebookScripted, AFailedMeReachesOnlyTheEmailCompletionAndClearingForgetsTheToken)
{
    Heard email;
    m_facebook->fetchEmailWithBlock(email.block());
    m_component->token = "T3";
    m_component->m_delegate->facebookLoginDidSuccess(*m_component);
    MemberFixture::spin(30);
    m_component->m_delegate->facebookRequestDidFinish(*m_component, "me", {}, {"graph", 190, {}});
    MemberFixture::spin(30);
    EXPECT_EQ(email.error, (platform::Error{"graph", 190, {}}));
    EXPECT_EQ(m_facebook->accessToken(), "T3");
    m_facebook->clearToken();
    EXPECT_TRUE(m_facebook->accessToken().isEmpty());
    // The single drop belongs to clearToken(); neither the email request nor the failed "me"
    // caused one.
    EXPECT_EQ(m_component->drops, 1);
}
