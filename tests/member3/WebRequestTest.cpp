// The sign-up form post against the scripted service: the JSON body as the
// service parsed it, success only for a "code" of 200, and the answer on
// the main thread.

#include "tests/member2/MemberFixture.h"

#include "app/member/WebRequest.h"

#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

class WebRequest3 : public MemberFixture {};

TEST_F(WebRequest3, SignUpSucceedsOnlyForCode200)
{
    // The "/su" belongs to the host setting, and the call adds its own path behind it, which gives
    // the /su/api/v1/sign_up of the rules below.
    platform::UserDefaults::standard().setObject(QStringLiteral("SignUpServiceHost"), m_service.baseUrl() + "/su");
    struct Case {
        const char *name;
        int status;
        QString body;
        bool success;
        QString message;
    };
    // Two things must hold for success, an HTTP status that is no error and a code of 200 in the
    // body. With status 500 even the message "welcome" is not passed on, while a refused code 201
    // still delivers its "pending".
    const std::vector<Case> cases{
        {"code 200", 200, R"({"code":200,"message":"welcome"})", true, "welcome"},
        {"code 201", 200, R"({"code":201,"message":"pending"})", false, "pending"},
        {"no JSON", 200, "OK", false, {}},
        {"status 500 with a JSON body", 500, R"({"code":200,"message":"welcome"})", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        m_service.respond(
            {{"method", "POST"}, {"path", "/su/api/v1/sign_up"}, {"status", c.status}, {"body", c.body}});
        bool done = false;
        bool onMainThread = false;
        // Starts as true so that a row expecting failure passes just when the callback really
        // wrote false.
        bool success = true;
        QString message;
        WebRequest::postSignUp({{"email", "a@b.c"}, {"age", 7}}, [&](bool ok, const QString &text, const QVariantMap &) {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            success = ok;
            message = text;
            done = true;
        });
        // The main loop has not turned since the call, so an answer by now would have come from
        // inside it.
        EXPECT_FALSE(done) << "answers later, never inside the call";
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_TRUE(onMainThread);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(message, c.message);
        const QJsonObject sent = requestsTo("/su/api/v1/sign_up")[0].toObject();
        EXPECT_EQ(sent.value("method").toString(), "POST");
        EXPECT_EQ(sent.value("json").toObject().value("email").toString(), "a@b.c");
        // The age must stay a JSON number: toInt gives 0 for a text such as "7".
        EXPECT_EQ(sent.value("json").toObject().value("age").toInt(), 7);
    }
}
