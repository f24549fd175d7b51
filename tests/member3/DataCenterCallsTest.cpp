// The data-center calls against the scripted service: what each call sends
// (method text, path, parameters present, empty or left out, headers), how
// its reply is judged and what it hands on; the object-list paging and its
// endless services; the deletion notifications; the credentials kept for an
// hour and fetched synchronously from a worker; the cloud list cache.

#include "tests/member2/MemberFixture.h"

#include "app/member/CloudObjectListing.h"
#include "app/member/MissionCalls.h"
#include "app/member/StoredAccounts.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <atomic>
#include <thread>

namespace {

// Path prefix under which the scripted service plays the data center; dc() puts it before a call's
// own path.
const char *kDC = "/dc";

QString dc(const char *path) { return QLatin1String(kDC) + QLatin1String(path); }

// parse_qs values of a record's query or form: absent -> null string.
QString valueIn(const QJsonObject &record, const char *where, const char *key)
{
    // The service lists the values of a key, and the first is taken. A key sent empty gives an
    // empty text and a missing key a null one, but QString compares the two as equal, so tests
    // that care about the difference also ask hasKey.
    const QJsonValue values = record.value(QLatin1String(where)).toObject().value(QLatin1String(key));
    if (values.isUndefined()) return {};
    return values.toArray().first().toString(QStringLiteral(""));
}

bool hasKey(const QJsonObject &record, const char *where, const char *key)
{
    return record.value(QLatin1String(where)).toObject().contains(QLatin1String(key));
}

// The stored accounts file as bytes and its modification time: a rewrite
// with the same bytes shows too.
std::pair<QByteArray, QDateTime> storedAccounts()
{
    // A file that cannot be opened gives empty bytes and an invalid time. Two such results would
    // compare equal, so the caller first asserts that the bytes are not empty.
    QFile file(StoredAccounts::path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return {file.readAll(), QFileInfo(file).fileTime(QFileDevice::FileModificationTime)};
}

} // namespace

class DataCenterCalls3 : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the sign-in would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        m_member = signIn(*m_server);
        ASSERT_TRUE(m_member);
    }

    // Adds a rule that answers a limited number of requests, after which the next rule for the
    // same path takes over. Several of these in a row script a sequence of different replies to
    // one path, as the paging tests need.
    void replyTimes(const char *method, const QString &path, const QJsonObject &body, int times, int status = 200)
    {
        m_service.respond({{"method", method},
                           {"path", path},
                           {"status", status},
                           {"times", times},
                           {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                           {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}});
    }

    MemberOutcome run(const std::function<void(OVMember::Handler)> &call)
    {
        // The handler fills this local outcome while waitFor turns the main loop. A timeout is
        // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value,
        // and the caller then gets an outcome whose done is still false.
        MemberOutcome outcome;
        call(outcome.handler());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome;
    }

    // Signed in anew for each test by SetUp; its access token is the ACCESS-1 that the calls are
    // expected to send.
    std::shared_ptr<OVMember> m_member;
};

TEST_F(DataCenterCalls3, EveryCallSendsItsMethodPathParametersAndHeaders)
{
    // The close mission row expects this version as current_app_version 142, the digits without
    // their dots.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    // One row per call: what to invoke, the reply to script, where in the recorded request to look
    // for the parameters, and one value that must come out of the completion's result.
    struct Case {
        const char *name;
        const char *method;
        const char *path;
        std::function<void(OVMember &, OVMember::Handler)> call;
        QJsonObject reply;
        const char *where; // "query_params", "form" or "json"
        QVariantMap sent;  // expected values; an empty text: sent empty
        QStringList absent;
        bool jsonHeaders;
        QVariant result; // what the completion's result holds (a key -> value)
        const char *resultKey;
    };
    const QJsonObject items{{"status", 200}, {"data", QJsonArray{QJsonObject{{"project_id", "p1"}}}}};
    // The credentials sit two levels down in the reply, under data and credentials, yet the row
    // looks for access_key_id at the top of the result: the call unwraps them.
    const QJsonObject credentials{{"status", 200},
                                  {"data", QJsonObject{{"credentials", QJsonObject{{"access_key_id", "AK"}}}}}};
    // Opening a mission is answered with 201 and the closing and deleting calls with 204, so those
    // calls must accept more than a plain 200.
    const QJsonObject mission{{"status", 201}, {"data", QJsonObject{{"mission_id", 42}}}};
    const QJsonObject plain{{"status", 204}, {"message", "ok"}};
    // The file name "a b.xml" is expected as "a%20b.xml" after the service has decoded the form or
    // the JSON. The name is therefore percent-escaped as a value of its own, before the body is
    // encoded; the other values are not expected to be changed.
    const std::vector<Case> cases{
        {"cloud items", "GET", "/app_files/list",
         [](OVMember &m, OVMember::Handler h) { m.fetchCloudItemsWithComplention(h); }, items, "query_params",
         {{"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, false,
         QVariantList{QVariantMap{{"project_id", "p1"}}}, "data"},
        {"credentials", "GET", "/file_access_credentials",
         [](OVMember &m, OVMember::Handler h) { m.fetchAWSTokenInfoWithComplention(h); }, credentials,
         "query_params", {{"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, false, QStringLiteral("AK"),
         "access_key_id"},
        {"open mission", "POST", "/missions",
         [](OVMember &m, OVMember::Handler h) {
             m.commitUploadRequestWithInfo({{"project_id", "p1"}, {"project_size", "1234567"}, {"file_name", "a b.xml"}},
                                           {}, h);
         },
         mission, "form",
         {{"project_id", "p1"}, {"project_size", "1234567"}, {"file_name", "a%20b.xml"}, {"access_token", "ACCESS-1"},
          {"app_id", "678"}},
         {}, false, 42, "mission_id"},
        {"close mission", "PUT", "/missions/42",
         [](OVMember &m, OVMember::Handler h) {
             m.finishUploadRequestWithInfo({{"id", "42"}, {"file_name", "a b.xml"}, {"version", "17"}}, h);
         },
         plain, "json",
         {{"id", "42"}, {"file_name", "a%20b.xml"}, {"version", "17"}, {"access_token", "ACCESS-1"}, {"app_id", "678"},
          {"platform", "Mac"}, {"current_app_version", "142"}},
         {}, true, QStringLiteral("ok"), "message"},
        {"delete without bucket", "Delete", "/app_files",
         [](OVMember &m, OVMember::Handler h) { m.deleteCloudItem(QStringLiteral("p1"), h); }, plain, "json",
         {{"project_id", "p1"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {"bucket_name"}, true,
         QStringLiteral("ok"), "message"},
        {"delete with bucket", "Delete", "/app_files",
         [](OVMember &m, OVMember::Handler h) { m.deleteCloudItem(QStringLiteral("p1"), QStringLiteral("b2"), h); },
         plain, "json", {{"project_id", "p1"}, {"bucket_name", "b2"}}, {}, true, QStringLiteral("ok"), "message"},
        {"delete folder", "Delete", "/app_files/delete_ad_version",
         [](OVMember &m, OVMember::Handler h) { m.deleteCloudFolderWithInfo({{"folder", "f"}}, h); }, plain, "json",
         {{"folder", "f"}, {"access_token", "ACCESS-1"}}, {}, true, QStringLiteral("ok"), "message"},
        {"download check", "GET", "/app_files/download",
         [](OVMember &m, OVMember::Handler h) { m.checkDownloadEnableForProjectID(QStringLiteral(""), h); },
         QJsonObject{{"status", 200}, {"data", QJsonObject{{"enable", true}}}}, "query_params",
         {{"project_id", ""}, {"access_token", "ACCESS-1"}}, {}, false, true, "enable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share paths, /app_files for one, so old rules and records must go: otherwise an
        // earlier row's rule could answer and the count of one request below would not hold.
        m_service.clear();
        // The HTTP status is never read: only "status" counts.
        reply(QLatin1String(c.method), dc(c.path), c.reply, 500);
        const MemberOutcome outcome = run([&](OVMember::Handler h) { c.call(*m_member, h); });
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.domain.toStdString();
        const QJsonArray records = requestsTo(dc(c.path));
        ASSERT_EQ(records.size(), 1);
        const QJsonObject record = records[0].toObject();
        // The method is compared with its case, so "Delete" has to arrive spelled just so and not
        // as "DELETE".
        EXPECT_EQ(record.value("method").toString(), QLatin1String(c.method));
        for (auto it = c.sent.begin(); it != c.sent.end(); ++it) {
            const QString key = it.key();
            if (QLatin1String(c.where) == QLatin1String("json")) {
                // Both sides are compared as text, so a JSON number 42 and a JSON text "42" would
                // pass alike.
                EXPECT_EQ(record.value("json").toObject().value(key).toVariant().toString(), it.value().toString())
                    << key.toStdString();
            } else {
                // Presence is checked apart from the value because a missing key would also equal
                // an empty expected text. The download check depends on it: its empty project_id
                // must be sent, not left out.
                EXPECT_TRUE(hasKey(record, c.where, key.toLatin1().constData())) << key.toStdString();
                EXPECT_EQ(valueIn(record, c.where, key.toLatin1().constData()), it.value().toString())
                    << key.toStdString();
            }
        }
        // Looks in the JSON body, which is where the one row with an absent key, the delete
        // without a bucket, sends its parameters.
        for (const QString &key : c.absent)
            EXPECT_FALSE(record.value("json").toObject().contains(key)) << key.toStdString();
        if (c.jsonHeaders) {
            EXPECT_EQ(quiblet::test::recordHeader(record, "Content-Type"), "application/json; encoding=utf-8");
            EXPECT_EQ(quiblet::test::recordHeader(record, "Accept"), "application/json");
            // A line break followed by four spaces is how QJsonDocument indents the first level;
            // the compact form has no line breaks.
            EXPECT_TRUE(quiblet::test::recordBody(record).contains("\n    ")) << "pretty-printed";
        }
        // QVariant compares numbers by value, so the 42 of the mission row matches whichever
        // numeric type the JSON reader produced.
        EXPECT_EQ(outcome.result.value(QLatin1String(c.resultKey)), c.result);
    }
}

TEST_F(DataCenterCalls3, RepliesAreJudgedByStatusAlone)
{
    struct Case {
        const char *name;
        const char *method;
        const char *path;
        std::function<void(OVMember &, OVMember::Handler)> call;
        QString body;
        int expectedCode; // -1: success
    };
    // The calls do not share one range of good statuses: the download check refuses 201 while
    // opening a mission accepts 299. A body that is not JSON, or one without a status, counts as
    // status 0 and fails with that code.
    const std::vector<Case> cases{
        {"download 201 fails", "GET", "/app_files/download",
         [](OVMember &m, OVMember::Handler h) { m.checkDownloadEnableForProjectID("p", h); }, R"({"status":201})", 201},
        {"open mission 299 succeeds", "POST", "/missions",
         [](OVMember &m, OVMember::Handler h) { m.commitUploadRequestWithProjectID("p", 5, h); },
         R"({"status":299,"data":{}})", -1},
        {"no JSON fails with 0", "POST", "/missions",
         [](OVMember &m, OVMember::Handler h) { m.commitUploadRequestWithProjectID("p", 5, h); }, "busy", 0},
        {"no status fails with 0", "GET", "/app_files/list",
         [](OVMember &m, OVMember::Handler h) { m.fetchCloudItemsWithInfo({{"page", 2}}, {}, h); }, R"({"code":200})",
         0},
        {"delete 404", "Delete", "/app_files",
         [](OVMember &m, OVMember::Handler h) { m.deleteCloudItem("p", h); }, R"({"status":404})", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        // The HTTP status is 200 in all rows, so an error can come from the body alone.
        m_service.respond({{"method", c.method}, {"path", dc(c.path)}, {"status", 200}, {"body", c.body}});
        const MemberOutcome outcome = run([&](OVMember::Handler h) { c.call(*m_member, h); });
        if (c.expectedCode < 0) {
            EXPECT_TRUE(outcome.error.isNull());
        } else {
            EXPECT_FALSE(outcome.error.isNull());
            EXPECT_EQ(outcome.error.code, c.expectedCode);
        }
    }
}

TEST_F(DataCenterCalls3, MissionBodiesAsTheServiceReadsThem)
{
    reply("POST", dc("/missions"), {{"status", 200}, {"data", QJsonObject{{"mission_id", "m"}}}});
    const MemberOutcome outcome = run([&](OVMember::Handler h) {
        m_member->commitUploadRequestWithProjectID(QStringLiteral("p 1"), Q_INT64_C(1234567), h);
    });
    ASSERT_TRUE(outcome.error.isNull());
    const QJsonObject record = requestsTo(dc("/missions"))[0].toObject();
    // The space survives one round of form encoding and decoding. Unlike the file name in the
    // table of calls, the project id gets no escaping of its own, or "p%201" would show up here.
    EXPECT_EQ(valueIn(record, "form", "project_id"), "p 1");
    // The size is handed over as a 64-bit integer and must arrive as plain decimal digits.
    EXPECT_EQ(valueIn(record, "form", "project_size"), "1234567");
    EXPECT_FALSE(quiblet::test::recordHeader(record, "Content-Type").contains("multipart"));
    for (const auto &[version, number] :
         std::vector<std::pair<QString, QString>>{{"1.4.2", "142"}, {"7", "700"}, {"2.1", "210"}, {"3.0.9.8", "309"},
                                                  {"2b.x.5", "205"}, {"", "0"}})
        EXPECT_EQ(MissionCalls::versionNumber(version), number) << version.toStdString();
}

TEST_F(DataCenterCalls3, ObjectListJoinsPagesAndEndsOnEmptyToken)
{
    const QString path = dc("/app_files/object_list");
    // Three single-use rules are served in the order they were added. The middle page has an empty
    // list but still names a next token, so an empty list must not end the paging; the empty token
    // on the third page does.
    replyTimes("GET", path, {{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{"a", "b"}}, {"next_token_value", "t 1"}}}}, 1);
    replyTimes("GET", path, {{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{}}, {"next_token_value", "t2"}}}}, 1);
    replyTimes("GET", path, {{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{"c"}}, {"next_token_value", ""}}}}, 1);
    const MemberOutcome outcome = run([&](OVMember::Handler h) { m_member->listObjectsOfCloudItem("p1", h); });
    ASSERT_TRUE(outcome.error.isNull()) << outcome.error.domain.toStdString();
    EXPECT_EQ(outcome.result.value("data").toStringList(), QStringList({"a", "b", "c"}));
    const QJsonArray pages = requestsTo(path);
    ASSERT_EQ(pages.size(), 3);
    // The token expected in each request is the one the page before handed out: none at first,
    // then "t 1", then "t2". The space in "t 1" shows that the token is escaped in the query.
    const char *tokens[] = {nullptr, "t 1", "t2"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject page = pages[i].toObject();
        // The overload without a bucket argument still names a bucket, and it has to do so on each
        // page, not just the first.
        EXPECT_EQ(valueIn(page, "query_params", "bucket_name"), "quibletvideo");
        EXPECT_EQ(valueIn(page, "query_params", "project_id"), "p1");
        // On the first page the parameter must be missing altogether; an empty one would be a
        // different request.
        EXPECT_EQ(hasKey(page, "query_params", "next_token_value"), tokens[i] != nullptr);
        if (tokens[i]) {
            EXPECT_EQ(valueIn(page, "query_params", "next_token_value"), tokens[i]);
        }
    }
}

TEST_F(DataCenterCalls3, ObjectListFailsOnRepeatedTokenOrFailedPage)
{
    const QString path = dc("/app_files/object_list");
    struct Case {
        const char *name;
        std::vector<QJsonObject> replies; // the last one repeats
        int code;
    };
    // Answers with the token "same" whatever was asked. The first page is fine, but the second,
    // requested with "same", names "same" again, and following it would go round forever.
    const QJsonObject repeating{{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{"k"}}, {"next_token_value", "same"}}}};
    const std::vector<Case> cases{
        {"repeating token", {repeating}, CloudObjectListing::kRepeatedToken},
        {"second page 201", {repeating, QJsonObject{{"status", 201}}}, 201},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        // All replies but the last are used once, and the last then repeats. With a single reply
        // the loop body does not run; writing i + 1 on the left keeps the unsigned size from being
        // reduced below zero.
        for (size_t i = 0; i + 1 < c.replies.size(); ++i) replyTimes("GET", path, c.replies[i], 1);
        reply("GET", path, c.replies.back());
        const QDeadlineTimer deadline(5000);
        MemberOutcome outcome;
        m_member->listObjectsOfCloudItem("p1", QStringLiteral("b"), outcome.handler());
        ASSERT_TRUE(waitFor([&] { return outcome.done; }, 5000));
        EXPECT_FALSE(deadline.hasExpired());
        EXPECT_EQ(outcome.error.code, c.code);
        // The key "k" from the good first page is not handed on: a listing that fails midway gives
        // an error and no partial list.
        EXPECT_TRUE(outcome.result.isEmpty());
        EXPECT_EQ(valueIn(requestsTo(path)[0].toObject(), "query_params", "bucket_name"), "b");
    }
}

TEST_F(DataCenterCalls3, ObjectListGivesUpAtItsThousandthPageAndLeavesOutAnEmptyProject)
{
    const QString path = dc("/app_files/object_list");
    // Loads a script into the service in place of fixed rules, because the token has to change
    // from page to page; a constant one would end the listing as a repeated token long before the
    // page limit.
    const QJsonObject loaded = m_service.command(
        {{"cmd", "mode"}, {"path", quiblet::test::sourcePath(QStringLiteral("tests/member3/endless_object_list.py"))}});
    ASSERT_TRUE(loaded.value("ok").toBool());
    MemberOutcome outcome;
    m_member->listObjectsOfCloudItem(QString(), outcome.handler());
    // The pages are fetched one after another, since each request needs the token from the reply
    // before it, so a thousand of them get a far longer limit than other waits.
    ASSERT_TRUE(waitFor([&] { return outcome.done; }, 120000));
    // The error is built with 0 just to read its domain; the code is compared on its own in the
    // next check.
    EXPECT_EQ(outcome.error.domain, CloudObjectListing::endlessPagingError(0).domain);
    EXPECT_EQ(outcome.error.code, CloudObjectListing::kTooManyPages);
    EXPECT_TRUE(outcome.result.isEmpty());
    const QJsonArray pages = requestsTo(path);
    ASSERT_EQ(pages.size(), 1000);
    // The first request carries no token, so the thousandth carries the 999th one handed out.
    EXPECT_EQ(valueIn(pages.last().toObject(), "query_params", "next_token_value"), "t999");
    for (const QJsonValue &page : pages) {
        // A null project id is left out of the query here, whereas the download check sends an
        // empty one as an empty parameter.
        EXPECT_FALSE(hasKey(page.toObject(), "query_params", "project_id"));
        EXPECT_EQ(valueIn(page.toObject(), "query_params", "bucket_name"), "quibletvideo");
    }
}

TEST_F(DataCenterCalls3, DeleteRunsTheCompletionBeforeItsNotification)
{
    // Completion and both observers append to this one list, so its order is the order in which
    // they ran.
    QStringList order;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, OVMember::kCloudItemDidDeleteNotification,
                       [&](const platform::Notification &n) { order << "did:" + n.object.toString(); });
    center.addObserver(this, OVMember::kCloudItemFailDeleteNotification,
                       [&](const platform::Notification &n) { order << "fail:" + n.object.toString(); });
    auto handler = [&](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &e) {
        order << (e.isNull() ? "completion" : "completion:" + QString::number(e.code));
    };
    reply("Delete", dc("/app_files"), {{"status", 200}});
    m_member->deleteCloudItem("p1", handler);
    // Two entries mean the completion and one notification have both arrived. Waiting for them
    // before the next delete keeps the entries of the two deletes from mixing.
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    m_service.clear();
    reply("Delete", dc("/app_files"), {{"status", 404}});
    m_member->deleteCloudItem("p1", handler);
    ASSERT_TRUE(waitFor([&] { return order.size() == 4; }));
    // The success notification carries the account as its object, while the failure one carries
    // nothing, which leaves "fail:" with no text after it.
    EXPECT_EQ(order, QStringList({"completion", "did:" + account(), "completion:404", "fail:"}));

    // Signed out while the reply is on its way: the completion alone.
    order.clear();
    m_service.clear();
    // The delay of 0.3 seconds keeps the reply back until after the logout below.
    reply("Delete", dc("/app_files"), {{"status", 200}}, 200, 0.3);
    m_member->deleteCloudItem("p1", handler);
    m_member->logout();
    ASSERT_TRUE(waitFor([&] { return !order.isEmpty(); }));
    // Waits longer than the reply's delay, so a notification that came late would be in the list
    // by the time it is compared.
    spin(400);
    EXPECT_EQ(order, QStringList({"completion:8193"}));
    // The observers hold references to locals of this test and must be gone before those are.
    center.removeObserver(this);
}

TEST_F(DataCenterCalls3, CredentialsAreKeptAndFetchedSynchronouslyFromAWorker)
{
    const QString path = dc("/file_access_credentials");
    reply("GET", path, {{"status", 200}, {"data", QJsonObject{{"credentials", QJsonObject{{"session_token", "S1"}}}}}});
    // Gives writes left over from the sign-in time to finish, so that they are not taken for
    // writes caused by the fetch.
    spin(100);
    const auto accountsBefore = storedAccounts();
    ASSERT_FALSE(accountsBefore.first.isEmpty());
    // The second round is answered from the credentials kept by the first. The request count
    // further down proves it: it is still 1 after both rounds and the worker's call.
    for (int i = 0; i < 2; ++i) {
        const MemberOutcome outcome = run([&](OVMember::Handler h) { m_member->fetchAWSTokenInfoWithComplention(h); });
        EXPECT_EQ(outcome.result.value("session_token"), "S1");
    }
    // Exactly the two values travel, and the credentials stay out of the file.
    EXPECT_EQ(requestsTo(path)[0].toObject().value("query_params").toObject().keys(),
              QStringList({"access_token", "app_id"}));
    spin(100);
    EXPECT_EQ(storedAccounts(), accountsBefore);
    // A worker asks while the main loop runs: the held credentials, no request.
    std::atomic<bool> done{false};
    // Not atomic itself: the worker writes it before setting done, and the main thread reads it
    // after join.
    QVariantMap fromWorker;
    std::thread worker([&] {
        fromWorker = m_member->fetchAWSTokenInfo();
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(fromWorker.value("session_token"), "S1");
    EXPECT_EQ(requestsTo(path).size(), 1);

    // Expired: one synchronous request with escaped values; only 200 counts.
    m_member->setTokenInfo([&] {
        // Works on a copy, so the other token values stay. The characters &, = and space would
        // split or alter the query if the token went out unescaped.
        QVariantMap t = m_member->tokenInfo();
        t.insert("access_token", "A&B=C D");
        return t;
    }());
    m_service.clear();
    reply("GET", path, {{"status", 200}, {"data", QJsonObject{{"credentials", QJsonObject{{"session_token", "S2"}}}}}});
    // Makes the kept credentials count as expired. Without it the worker would get S1 again and no
    // request would be sent.
    m_member->invalidAWSTokenInfo();
    // Must be reset before the thread starts, or the wait below would end at once on the first
    // worker's value.
    done = false;
    std::thread second([&] {
        fromWorker = m_member->fetchAWSTokenInfo();
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    second.join();
    EXPECT_EQ(fromWorker.value("session_token"), "S2");
    const QJsonArray sent = requestsTo(path);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(valueIn(sent[0].toObject(), "query_params", "access_token"), "A&B=C D");
    // The synchronous fetch also stores what it got, so later readers see S2 and not the earlier
    // S1.
    EXPECT_EQ(m_member->awsTokenInfo().value("session_token"), "S2");

    m_service.clear();
    reply("GET", path, {{"status", 201}, {"data", QJsonObject{{"credentials", QJsonObject{{"session_token", "S3"}}}}}});
    m_member->invalidAWSTokenInfo();
    // Expiring does not erase the credentials. The reply with status 201 is refused, S3 is
    // dropped, and the caller gets the S2 still held. This call is made from the main thread
    // itself.
    EXPECT_EQ(m_member->fetchAWSTokenInfo().value("session_token"), "S2");
}

TEST_F(DataCenterCalls3, CloudListIsCachedUntilADeleteOrClosedMission)
{
    const QString list = dc("/app_files/list");
    reply("GET", list, {{"status", 200}, {"data", QJsonArray{QJsonObject{{"project_id", "p1"}}}}});
    reply("GET", dc("/app_files/folders"), {{"status", 200}, {"data", QJsonArray{"folder"}}});
    reply("Delete", dc("/app_files"), {{"status", 200}});
    reply("PUT", dc("/missions/9"), {{"status", 200}});
    auto fetch = [&] { return run([&](OVMember::Handler h) { m_member->fetchCloudItemsWithComplention(h); }); };

    fetch();
    // Another path neither reads nor writes the cloud list.
    const MemberOutcome other =
        run([&](OVMember::Handler h) { m_member->fetchCloudItemsWithInfo({}, QStringLiteral("/app_files/folders"), h); });
    EXPECT_EQ(other.result.value("data").toList(), QVariantList{"folder"});
    // Served from the cache: the list still has its one project and was not replaced by the folder
    // answer, and the request count stays at 1.
    EXPECT_EQ(fetch().result.value("data").toList().size(), 1);
    EXPECT_EQ(m_member->cloudItems().size(), 1);
    EXPECT_EQ(requestsTo(list).size(), 1);

    // A successful delete drops the cached list, so the fetch after it sends the second request.
    run([&](OVMember::Handler h) { m_member->deleteCloudItem("p1", h); });
    fetch();
    EXPECT_EQ(requestsTo(list).size(), 2);
    // The id goes into the path, which is why the rule above is for /missions/9. Closing the
    // mission drops the cache too, giving the third request.
    run([&](OVMember::Handler h) { m_member->finishUploadRequestWithInfo({{"id", "9"}}, h); });
    fetch();
    EXPECT_EQ(requestsTo(list).size(), 3);
}

TEST_F(DataCenterCalls3, ACallNobodyWaitsForStillRunsAndKeepsWhatItFetched)
{
    // Without a completion a failed or a kept answer reaches nobody.
    m_member->fetchCloudInfoWithComplention({});
    // With no completion to wait for, the service's own record shows that the call was sent.
    ASSERT_TRUE(waitFor([&] { return requestsTo(dc("/user_info")).size() == 1; }));
    // Leaves time for the answer to come in; calling an empty std::function at that point would
    // throw.
    spin(200);
    reply("GET", dc("/app_files/list"), {{"status", 200}, {"data", QJsonArray{QJsonObject{{"project_id", "p1"}}}}});
    m_member->fetchCloudItemsWithComplention({});
    // The member's own list is the one place where the fetched answer can show.
    ASSERT_TRUE(waitFor([&] { return m_member->cloudItems().size() == 1; }));
}
