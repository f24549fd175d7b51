// The sign-up form post against the scripted service: the JSON body as the
// service parsed it, and success only for a "code" of 200.

#include "tests/member2/MemberFixture.h"

#include "app/member/WebRequest.h"

#include "platform/foundation/UserDefaults.h"

#include <atomic>
#include <mutex>

class WebRequest3 : public MemberFixture {};

TEST_F(WebRequest3, SignUpSucceedsOnlyForCode200)
{
    platform::UserDefaults::standard().setObject(QStringLiteral("SignUpServiceHost"), m_service.baseUrl() + "/su");
    struct Case {
        const char *name;
        QString body;
        bool success;
        QString message;
    };
    const std::vector<Case> cases{
        {"code 200", R"({"code":200,"message":"welcome"})", true, "welcome"},
        {"code 201", R"({"code":201,"message":"pending"})", false, "pending"},
        {"no JSON", "OK", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        m_service.respond({{"method", "POST"}, {"path", "/su/api/v1/sign_up"}, {"status", 200}, {"body", c.body}});
        std::mutex mutex;
        std::atomic<bool> done{false};
        bool success = true;
        QString message;
        WebRequest::postSignUp({{"email", "a@b.c"}, {"age", 7}}, [&](bool ok, const QString &text, const QVariantMap &) {
            std::lock_guard lock(mutex);
            success = ok;
            message = text;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done.load(); }));
        std::lock_guard lock(mutex);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(message, c.message);
        const QJsonObject sent = requestsTo("/su/api/v1/sign_up")[0].toObject();
        EXPECT_EQ(sent.value("method").toString(), "POST");
        EXPECT_EQ(sent.value("json").toObject().value("email").toString(), "a@b.c");
        EXPECT_EQ(sent.value("json").toObject().value("age").toInt(), 7);
    }
}
