// Credentials fetched synchronously from a std::thread while the main loop
// runs (the fax and Tessik sources and the storage credentials), with
// percent-encoded values, and the storage credentials asked at most once an
// hour on the member clock.

#include "tests/member4/GroupedCallsFixture.h"

#include "app/member/TokenInfo.h"

namespace {

QJsonObject credentialsReply(const QString &mark, int status = 200)
{
    return {{"status", status}, {"data", QJsonObject{{"credentials", QJsonObject{{"mark", mark}}}}}};
}

} // namespace

class SynchronousCredentials : public GroupedCallsFixture {
protected:
    void SetUp() override
    {
        GroupedCallsFixture::SetUp();
        if (HasFatalFailure()) return;
        // A token valid for ten days, so that moving the clock needs no refresh.
        m_member->setTokenInfo({{"access_token", "A&B=C D"}, {"refresh_token", "R"}, {"expires_in", 864000}});
    }

    // The sync fetch on a worker thread while the main loop turns.
    QVariantMap onThread(const std::function<QVariantMap()> &fetch)
    {
        QVariantMap result;
        EXPECT_TRUE(onWorker([&] { result = fetch(); }));
        return result;
    }

    int requestCount(const QString &group)
    {
        int count = 0;
        for (const QJsonValue &record : requestsTo(dc("/data_source_access_credentials")))
            if (values(record.toObject(), "query_params", "source_group").toArray().first().toString() == group) ++count;
        return count;
    }
};

TEST_F(SynchronousCredentials, FaxFromAWorkerIsHeldFor7200Seconds)
{
    const QString path = dc("/data_source_access_credentials");
    replyJson("GET", path, credentialsReply("fax-1"), 200, 1);
    replyJson("GET", path, credentialsReply("fax-2"));

    EXPECT_EQ(onThread([&] { return m_member->fetchFaxTokenInfo(); }).value("mark"), "fax-1");
    const QJsonObject sent = requestsTo(path)[0].toObject();
    EXPECT_EQ(values(sent, "query_params", "access_token").toArray().first().toString(), "A&B=C D");
    EXPECT_EQ(values(sent, "query_params", "app_id").toArray().first().toString(), "678");
    EXPECT_EQ(values(sent, "query_params", "source_group").toArray().first().toString(), "fax");
    // Held for 7200 s: the second fetch sends nothing, the async one neither.
    m_now += 7199;
    EXPECT_EQ(onThread([&] { return m_member->fetchFaxTokenInfo(); }).value("mark"), "fax-1");
    EXPECT_EQ(run([&](OVMember::Handler h) { m_member->fetchFaxTokenInfoWithHander(h); }).result.value("mark"), "fax-1");
    EXPECT_EQ(requestCount("fax"), 1);
    m_now += 1;
    EXPECT_EQ(onThread([&] { return m_member->fetchFaxTokenInfo(); }).value("mark"), "fax-2");
    EXPECT_EQ(m_member->faxTokenInfo().value("mark"), "fax-2");
    EXPECT_EQ(requestCount("fax"), 2);
}

TEST_F(SynchronousCredentials, TessikKeepsItsCredentialsUnlessTheStatusIs200)
{
    const QString path = dc("/data_source_access_credentials");
    struct Step {
        const char *name;
        QJsonObject reply;
        QString returned; // the mark returned and held afterwards
    };
    m_member->setTessikTokenInfo({{"mark", "old"}});
    const std::vector<Step> steps{
        {"201 keeps the held ones", credentialsReply("new-201", 201), "old"},
        {"no status keeps them", QJsonObject{{"data", QJsonObject{{"credentials", QJsonObject{{"mark", "x"}}}}}}, "old"},
        {"200 replaces them", credentialsReply("new-200"), "new-200"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_service.clear();
        replyJson("GET", path, step.reply);
        m_member->setTessikTokenInfo(m_member->tessikTokenInfo());
        m_now += 7200; // whatever was marked fresh is stale now
        EXPECT_EQ(onThread([&] { return m_member->fetchTessikTokenInfo(); }).value("mark"), step.returned);
        EXPECT_EQ(m_member->tessikTokenInfo().value("mark"), step.returned);
        EXPECT_EQ(requestCount("tessik"), 1);
    }
}

TEST_F(SynchronousCredentials, TheFaxCacheFollowsAnyParsedReply)
{
    const QString path = dc("/data_source_access_credentials");
    m_member->setFaxTokenInfo({{"mark", "old"}});
    // No credentials in the reply: the held ones go.
    replyJson("GET", path, {{"status", 500}});
    EXPECT_TRUE(onThread([&] { return m_member->fetchFaxTokenInfo(); }).isEmpty());
    EXPECT_TRUE(m_member->faxTokenInfo().isEmpty());
    // A transport failure returns the held ones untouched.
    m_member->setFaxTokenInfo({{"mark", "held"}});
    m_now += 7200;
    m_service.clear();
    m_service.respond({{"method", "GET"}, {"path", path}, {"drop", true}});
    EXPECT_EQ(onThread([&] { return m_member->fetchFaxTokenInfo(); }).value("mark"), "held");
    // The generic fetch: a null type sends an empty group, hands on any JSON.
    m_service.clear();
    replyJson("GET", path, {{"status", 403}, {"x", 1}});
    std::optional<QVariantMap> reply;
    ASSERT_TRUE(onWorker([&] { reply = m_member->fetchPDFTokenInfoWithType(QString()); }));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("x"), 1);
    EXPECT_EQ(values(requestsTo(path)[0].toObject(), "query_params", "source_group").toArray().first().toString(), "");
}

TEST_F(SynchronousCredentials, StorageCredentialsAreAskedOncePerHour)
{
    const QString path = dc("/file_access_credentials");
    replyJson("GET", path, credentialsReply("s"));
    auto asyncFetch = [&] { return run([&](OVMember::Handler h) { m_member->fetchAWSTokenInfoWithComplention(h); }); };
    auto workerFetch = [&] { return onThread([&] { return m_member->fetchAWSTokenInfo(); }); };
    struct Step {
        double advance;
        int requests; // after both fetches
    };
    // Over three hours on the member clock: one request each hour.
    const std::vector<Step> steps{{0, 1}, {1800, 1}, {1799, 1}, {1, 2}, {3599, 2}, {1, 3}, {3600, 4}};
    for (const Step &step : steps) {
        m_now += step.advance;
        SCOPED_TRACE(qint64(m_now));
        EXPECT_EQ(asyncFetch().result.value("mark"), "s");
        EXPECT_EQ(workerFetch().value("mark"), "s");
        EXPECT_EQ(requestsTo(path).size(), step.requests);
    }
}
