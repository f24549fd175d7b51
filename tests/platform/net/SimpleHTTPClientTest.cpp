// The one-off request helper against the scripted service: what a reply
// becomes (success with the raw body, status and content-type failures,
// transport failures), what goes out (sorted query, compact JSON, multipart
// forms read back by Python's json and email packages), and when and where
// the callbacks run.

#include "platform/net/SimpleHTTPClient.h"

#include "platform/net/HttpClient.h"

#include "tests/support/EventWait.h"
#include "tests/support/FakeService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::net::SimpleHTTPClient;
using quiblet::test::FakeService;
using quiblet::test::recordBody;
using quiblet::test::recordHeader;
using quiblet::test::waitUntil;

namespace {

// Compares with the thread the application object lives in, so a callback can note where it ran
// and the test can assert on it afterwards.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Catches whichever callback fires. Both handlers capture `this`, so the Outcome must stay where
// it is until the request has answered; they set `done` alike, so a wait on it also ends when the
// unexpected one fires.
struct Outcome {
    bool done = false;
    bool mainThread = false;
    // Stays empty unless success ran, which tells a reply with an empty body apart from no success
    // at all.
    std::optional<QByteArray> body;
    platform::Error error;

    SimpleHTTPClient::Success success()
    {
        return [this](const QByteArray &received) {
            done = true;
            mainThread = onMainThread();
            body = received;
        };
    }
    SimpleHTTPClient::Failure failure()
    {
        return [this](const platform::Error &received) {
            done = true;
            mainThread = onMainThread();
            error = received;
        };
    }
};

enum class Call { Get, GetAccepting, PostAccepting };

// The table below fills this by position, so reordering the fields means reordering its rows.
struct ReplyRow {
    const char *name;
    Call call;
    QString accept;      // the acceptable content type (the accepting calls)
    int status;
    QString contentType; // null: the reply has none
    QByteArray body;
    int errorCode;       // 0: success with `body` as it came
};

TEST(SimpleHTTPClient, RepliesBecomeSuccessOrFailure)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    const QByteArray json = "{ \"a\" : [1, 2],\n \"b\": null }";
    // Each row isolates one cause. The 500 row, for example, sends the very type it asks for, so
    // its status alone can make it fail, and the 201 row has no type because the plain GET does
    // not look at it.
    const ReplyRow rows[] = {
        {"404 with a body", Call::Get, {}, 404, QStringLiteral("text/plain"), "missing", SimpleHTTPClient::kStatusCodeError},
        {"500 on the accepting POST", Call::PostAccepting, QStringLiteral("application/json"), 500,
         QStringLiteral("application/json"), "{}", SimpleHTTPClient::kStatusCodeError},
        {"raw JSON body", Call::Get, {}, 200, QStringLiteral("application/json"), json, 0},
        {"201 counts as success", Call::Get, {}, 201, QString(), "made", 0},
        {"any type when none is asked for", Call::GetAccepting, {}, 200, QStringLiteral("text/html"), "<p>", 0},
        {"type in another case, with parameters", Call::GetAccepting, QStringLiteral("application/json"), 200,
         QStringLiteral("Application/JSON; charset=utf-8"), json, 0},
        {"another type", Call::GetAccepting, QStringLiteral("application/json"), 200, QStringLiteral("text/html"),
         "<p>", SimpleHTTPClient::kContentTypeError},
        {"no type at all", Call::GetAccepting, QStringLiteral("application/json"), 200, QString(), json,
         SimpleHTTPClient::kContentTypeError},
        {"another type on the accepting POST", Call::PostAccepting, QStringLiteral("application/json"), 200,
         QStringLiteral("text/plain"), "ok", SimpleHTTPClient::kContentTypeError},
    };
    for (const ReplyRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows script the same path, so the previous row's rule has to go before the next is
        // added.
        service.clear();
        // The body travels as a JSON string, so a row's body must be valid UTF-8 for the byte
        // comparison below to hold.
        QJsonObject rule{{"path", "/reply"}, {"status", row.status}, {"body", QString::fromUtf8(row.body)}};
        // Tests for null rather than empty: the "no type at all" row must send no Content-Type
        // header, which is not the same as sending a blank one.
        if (!row.contentType.isNull()) rule.insert("headers", QJsonArray{QJsonArray{"Content-Type", row.contentType}});
        service.respond(rule);
        const QString url = service.baseUrl() + QStringLiteral("/reply");
        QObject context;
        Outcome outcome;
        switch (row.call) {
        case Call::Get:
            SimpleHTTPClient::GET(&context, url, {}, {}, outcome.success(), outcome.failure());
            break;
        case Call::GetAccepting:
            SimpleHTTPClient::GETAcceptableContentType(&context, url, {}, row.accept, {}, outcome.success(),
                                                       outcome.failure());
            break;
        case Call::PostAccepting:
            SimpleHTTPClient::POSTAcceptableContentType(&context, url, {}, row.accept, {}, outcome.success(),
                                                        outcome.failure());
            break;
        }
        // No event loop has run since the call, so a callback seen here would have been made
        // directly from within it.
        EXPECT_FALSE(outcome.done) << "never answers inside the call";
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        EXPECT_TRUE(outcome.mainThread);
        if (row.errorCode == 0) {
            // Must be an ASSERT, since the next line dereferences the optional. The streamed
            // domain and code name the error if failure ran instead.
            ASSERT_TRUE(outcome.body.has_value()) << outcome.error.domain.toStdString() << outcome.error.code;
            EXPECT_EQ(*outcome.body, row.body);
            continue;
        }
        ASSERT_FALSE(outcome.body.has_value());
        EXPECT_EQ(outcome.error.domain, SimpleHTTPClient::kErrorDomain);
        EXPECT_EQ(outcome.error.code, row.errorCode);
        // Both kinds of failure carry the reply along. The "another type" row ends with
        // kContentTypeError, yet its userInfo still holds status 200 and the body "<p>".
        EXPECT_EQ(outcome.error.userInfo.value(QStringLiteral("statusCode")).toInt(), row.status);
        EXPECT_EQ(outcome.error.userInfo.value(QStringLiteral("body")).toByteArray(), row.body);
    }
}

TEST(SimpleHTTPClient, TransportFailureKeepsTheClientsError)
{
    // Declared outside the block so the address outlives the service. Once the block ends nothing
    // listens on that port, and the request below fails to connect.
    QString url;
    {
        FakeService gone;
        ASSERT_TRUE(gone.isRunning());
        url = gone.baseUrl() + QStringLiteral("/nobody");
    }
    QObject context;
    Outcome outcome;
    SimpleHTTPClient::GET(&context, url, {}, {}, outcome.success(), outcome.failure());
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.mainThread);
    // The domain is HttpClient's, not SimpleHTTPClient's: a transport error is passed through
    // rather than wrapped, and callers tell the two kinds apart by domain.
    EXPECT_EQ(outcome.error.domain, platform::net::HttpClient::kErrorDomain);
    EXPECT_EQ(outcome.error.code, platform::net::HttpClient::kConnectionFailure);
}

TEST(SimpleHTTPClient, GetSendsSortedQuery)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QObject context;
    Outcome outcome;
    // A QVariantMap iterates in key order whatever order it is written in, here alpha, list,
    // nested, zeta; the nested map likewise gives a before b.
    const QVariantMap parameters{{"zeta", "last"},
                                 {"alpha", "x y&z"},
                                 {"nested", QVariantMap{{"b", 2}, {"a", "é"}}},
                                 {"list", QVariantList{1, 2}}};
    SimpleHTTPClient::GET(&context, service.baseUrl() + QStringLiteral("/q?fixed=1"), parameters, {},
                          outcome.success(), outcome.failure());
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    const QJsonObject record = service.requests().at(0).toObject();
    // The query already in the URL stays in front and the parameters are joined on with "&". List
    // items repeat the name with "[]" and map entries put their key in brackets, with the brackets
    // themselves escaped: nested a = "é" becomes nested%5Ba%5D=%C3%A9, the two UTF-8 bytes of é.
    EXPECT_EQ(record.value("query").toString(),
              "fixed=1&alpha=x%20y%26z&list%5B%5D=1&list%5B%5D=2&nested%5Ba%5D=%C3%A9&nested%5Bb%5D=2&zeta=last");
    const QJsonObject parsed = record.value("query_params").toObject();
    // Each name maps to an array because a name may repeat, as "list[]" does with its two values.
    EXPECT_EQ(parsed.value("alpha").toArray().at(0).toString(), "x y&z");
    EXPECT_EQ(parsed.value("nested[a]").toArray().at(0).toString(), QStringLiteral("é"));
    EXPECT_EQ(parsed.value("list[]").toArray().size(), 2);
}

TEST(SimpleHTTPClient, JsonPostIsCompactAndKeepsTypes)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QObject context;
    Outcome outcome;
    // One value of each JSON kind, so a conversion that turned numbers or booleans into strings
    // would show.
    const QVariantMap parameters{{"count", 3},
                                 {"ratio", 1.5},
                                 {"flag", true},
                                 {"text", "a b"},
                                 {"list", QVariantList{1, "two"}},
                                 {"map", QVariantMap{{"k", false}}}};
    SimpleHTTPClient::POST(&context, service.baseUrl() + QStringLiteral("/json"), parameters, {}, outcome.success(),
                           outcome.failure());
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.body.has_value());
    const QJsonObject record = service.requests().at(0).toObject();
    EXPECT_EQ(record.value("method").toString(), "POST");
    EXPECT_EQ(recordHeader(record, "Content-Type"), "application/json");
    const QByteArray body = recordBody(record);
    // This works only while no parameter holds one of these sequences itself; "a b" has a bare
    // space and so passes. A new value such as "a, b" would fail the check though the JSON were
    // compact.
    EXPECT_FALSE(body.contains(": ") || body.contains(", ") || body.contains('\n')) << body.toStdString();
    // As Python's json module read it.
    const QJsonObject sent = record.value("json").toObject();
    // QJsonValue has a single number type, Double, for whole numbers too, so this rules out a
    // quoted "3".
    EXPECT_TRUE(sent.value("count").isDouble());
    EXPECT_EQ(sent.value("count").toInt(), 3);
    EXPECT_EQ(sent.value("ratio").toDouble(), 1.5);
    EXPECT_TRUE(sent.value("flag").isBool());
    EXPECT_TRUE(sent.value("flag").toBool());
    EXPECT_EQ(sent.value("text").toString(), "a b");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(sent.value("list").toArray(), (QJsonArray{1, "two"}));
    EXPECT_EQ(sent.value("map").toObject().value("k"), QJsonValue(false));
}

TEST(SimpleHTTPClient, FormPostIsAlwaysMultipart)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    struct Row {
        const char *name;
        bool withPart;
    };
    // The first row is the one that matters for the encoding: with no file to send, the form must
    // still go out as multipart.
    for (const Row row : {Row{"fields only", false}, Row{"fields and a file part", true}}) {
        SCOPED_TRACE(row.name);
        // Makes requests().at(0) below this row's own request and not the first row's.
        service.clear();
        QObject context;
        Outcome outcome;
        SimpleHTTPClient::POSTConstructingBody(
            &context, service.baseUrl() + QStringLiteral("/form"), {{"b", "two"}, {"a", 1}},
            [&](platform::net::FormDataBody &form) {
                // The hex escape stops at P, which is no hex digit, so the data begins with the
                // single byte 0x89. That byte alone is not valid UTF-8, which is why the parts are
                // compared as decoded base64 rather than as text.
                if (row.withPart) form.addData("\x89PNG bytes", "pic.png", "image/png", "file");
            },
            {}, outcome.success(), outcome.failure());
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.body.has_value());
        const QJsonObject record = service.requests().at(0).toObject();
        // Compares just the start, because the boundary parameter follows and is not known here.
        EXPECT_TRUE(recordHeader(record, "Content-Type").startsWith("multipart/form-data"));
        // As Python's email package split it.
        const QJsonArray parts = record.value("parts").toArray();
        // Fields come first in key order, a then b although b is written first, and the added file
        // part comes last. The ASSERT guards the fixed indexes used below.
        ASSERT_EQ(parts.size(), row.withPart ? 3 : 2);
        EXPECT_EQ(parts.at(0).toObject().value("name").toString(), "a");
        // The integer 1 is sent as the text "1", since a form part has no number type.
        EXPECT_EQ(QByteArray::fromBase64(parts.at(0).toObject().value("data_b64").toString().toLatin1()), "1");
        EXPECT_EQ(parts.at(1).toObject().value("name").toString(), "b");
        EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject().value("data_b64").toString().toLatin1()), "two");
        if (row.withPart) {
            const QJsonObject file = parts.at(2).toObject();
            EXPECT_EQ(file.value("name").toString(), "file");
            EXPECT_EQ(file.value("filename").toString(), "pic.png");
            EXPECT_EQ(file.value("content_type").toString(), "image/png");
            EXPECT_EQ(QByteArray::fromBase64(file.value("data_b64").toString().toLatin1()), "\x89PNG bytes");
        }
    }
}

TEST(SimpleHTTPClient, ProgressArrivesOnTheMainThreadBeforeSuccess)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QObject context;
    QStringList events;
    // Once false it stays false, so a single callback on another thread is enough to fail the
    // test.
    bool allOnMainThread = true;
    // 2 x 1024 x 1024 characters, a body of over 2 MiB, so there is an upload worth reporting
    // progress on.
    const QVariantMap parameters{{"blob", QString(2 * 1024 * 1024, QLatin1Char('x'))}};
    SimpleHTTPClient::POST(
        &context, service.baseUrl() + QStringLiteral("/upload"), parameters,
        [&](qint64, qint64) {
            allOnMainThread = allOnMainThread && onMainThread();
            events.append(QStringLiteral("progress"));
        },
        [&](const QByteArray &) {
            allOnMainThread = allOnMainThread && onMainThread();
            events.append(QStringLiteral("success"));
        },
        [&](const platform::Error &) { events.append(QStringLiteral("failure")); });
    // Also stops at failure, so a broken transfer fails the checks below at once instead of
    // running into the timeout.
    ASSERT_TRUE(waitUntil([&] { return events.contains("success") || events.contains("failure"); }));
    // Nothing queued may follow the end.
    QThreadPool::globalInstance()->waitForDone();
    // Has to come after the pool is done: the workers must have queued their last calls before
    // this delivers them. The other way round, a late progress call could slip past the checks.
    QCoreApplication::processEvents();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.first(), "progress");
    // With the count below, this shows that success came once and that no progress followed it.
    EXPECT_EQ(events.last(), "success");
    EXPECT_EQ(events.count("success"), 1);
    EXPECT_TRUE(allOnMainThread);
}

TEST(SimpleHTTPClient, DestroyedContextGetsNoCall)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The delay keeps the reply outstanding while the context is destroyed a few lines further on.
    service.respond({{"path", "/slow"}, {"delay", 0.3}});
    // Shared by the three callbacks, so a call to any of them spoils the final zero.
    int calls = 0;
    auto context = std::make_unique<QObject>();
    SimpleHTTPClient::POST(
        context.get(), service.baseUrl() + QStringLiteral("/slow"), {{"k", "v"}}, [&](qint64, qint64) { ++calls; },
        [&](const QByteArray &) { ++calls; }, [&](const platform::Error &) { ++calls; });
    // Destroyed with the request still under way; the callbacks were tied to this object's
    // lifetime by passing it as the context.
    context.reset();
    // The transfer ends and queues its answers; they must find no one.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // A second pass picks up events that were posted while the first was handling its own.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    // Without this the test would also pass if nothing had been sent; the request did arrive and
    // just its answer was dropped.
    EXPECT_EQ(service.requests().size(), 1);
}

} // namespace
