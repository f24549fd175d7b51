// The HTTP client against the scripted service: what goes out is exactly
// what was asked for, redirects follow only the https same-host rule, and
// the log never shows a query.

#include "platform/net/HttpClient.h"

#include "tests/support/FakeService.h"
#include "tests/support/TestCertificates.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

using platform::net::HttpClient;
using platform::net::HttpHeaders;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using quiblet::test::FakeService;
using quiblet::test::recordBody;
using quiblet::test::recordHeader;

namespace {

// Drives HttpClient::perform against a FakeService and compares the recorded requests, byte for
// byte where it matters, with what was asked for. Most tests script a reply, send a request built
// by requestTo and then read both the response and the service's records; the charset test needs
// no service and fills an HttpResponse by hand. The redirect test adds TLS with certificates made
// for the run. The log test replaces the process-wide message handler for the length of two
// requests and collects the lines through capturedLog.
HttpRequest requestTo(const QString &url, const QByteArray &method, const QByteArray &body = {},
                      const HttpHeaders &headers = {})
{
    HttpRequest request;
    request.url = url.toUtf8();
    request.method = method;
    request.body = body;
    request.headers = headers;
    request.timeoutMs = 10000;
    return request;
}

struct ExactRow {
    const char *name;
    QByteArray method;
    QByteArray body;
    HttpHeaders headers;
    QString contentLength;      // null: no Content-Length arrives
    QString contentType;        // null: no Content-Type arrives
};

TEST(HttpClient, MethodsAndHeadersGoOutExactly)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The rows fix when a length is announced: a POST without a body still sends Content-Length 0,
    // while GET, HEAD and PUT without one send no such header. "a=1" counts 3 bytes and "{}"
    // counts 2. A body alone brings no Content-Type; that header goes out only if the caller gave
    // it.
    const ExactRow rows[] = {
        {"get", "GET", {}, {}, QString(), QString()},
        {"head", "HEAD", {}, {}, QString(), QString()},
        {"post without body", "POST", {}, {}, QStringLiteral("0"), QString()},
        {"mixed-case verb with body", "Delete", "a=1", {}, QStringLiteral("3"), QString()},
        {"put without body", "PUT", {}, {{"X-Custom", "v 1"}}, QString(), QString()},
        {"caller's content type", "POST", "{}", {{"Content-Type", "application/json; encoding=utf-8"}},
         QStringLiteral("2"), QStringLiteral("application/json; encoding=utf-8")},
        {"empty header value", "GET", {}, {{"X-Empty", ""}}, QString(), QString()},
    };
    for (const ExactRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the count of one request per row would fail from the second row on.
        service.clear();
        const HttpResponse response =
            HttpClient::perform(requestTo(service.baseUrl() + QStringLiteral("/path"), row.method, row.body, row.headers));
        ASSERT_TRUE(response.error.isNull()) << response.error.message().toStdString();
        EXPECT_EQ(response.statusCode, 200);
        const QJsonArray records = service.requests();
        ASSERT_EQ(records.size(), 1);
        const QJsonObject record = records.at(0).toObject();
        // The comparison is case-sensitive, so "Delete" has to arrive in that spelling and not in
        // capitals.
        EXPECT_EQ(record.value(QStringLiteral("method")).toString(), QString::fromLatin1(row.method));
        EXPECT_EQ(recordBody(record), row.body);
        EXPECT_EQ(recordHeader(record, QStringLiteral("Content-Length")), row.contentLength);
        EXPECT_EQ(recordHeader(record, QStringLiteral("Content-Type")), row.contentType);
        // curl's own defaults never go out.
        EXPECT_TRUE(recordHeader(record, QStringLiteral("Accept")).isNull());
        EXPECT_TRUE(recordHeader(record, QStringLiteral("Expect")).isNull());
        EXPECT_TRUE(recordHeader(record, QStringLiteral("User-Agent")).isNull());
        for (const auto &[name, value] : row.headers)
            EXPECT_EQ(recordHeader(record, QString::fromLatin1(name)), QString::fromLatin1(value));
    }
}

TEST(HttpClient, BytesAUrlCannotHoldAreEncodedAndTheRestGoesOutAsWritten)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The four parameters cover one case each: the space becomes %20, ü becomes its two UTF-8
    // bytes %C3%BC, the existing escape %41 is neither decoded nor turned into %2541, and the
    // slash in the last value stays.
    const HttpResponse response = HttpClient::perform(
        requestTo(service.baseUrl() + QStringLiteral("/q?a=x y&b=ü&c=%41&d=1/2"), "GET"));
    ASSERT_TRUE(response.error.isNull());
    const QJsonObject record = service.requests().at(0).toObject();
    EXPECT_EQ(record.value(QStringLiteral("target")).toString(), QStringLiteral("/q?a=x%20y&b=%C3%BC&c=%41&d=1/2"));
    // These are the values after the service has decoded them, so they show that the encoded form
    // still means the same text: %41 reads as A.
    const QJsonObject params = record.value(QStringLiteral("query_params")).toObject();
    EXPECT_EQ(params.value(QStringLiteral("a")).toArray().at(0).toString(), QStringLiteral("x y"));
    EXPECT_EQ(params.value(QStringLiteral("b")).toArray().at(0).toString(), QStringLiteral("ü"));
    EXPECT_EQ(params.value(QStringLiteral("c")).toArray().at(0).toString(), QStringLiteral("A"));
}

TEST(HttpClient, ReplyStatusHeadersAndBodyComeBackWithoutError)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("status"), 503},
                     {QStringLiteral("headers"), QJsonArray{QJsonArray{QStringLiteral("X-Reply"), QStringLiteral("yes")}}},
                     {QStringLiteral("body"), QStringLiteral("busy")}});
    const HttpResponse response = HttpClient::perform(requestTo(service.baseUrl(), "GET"));
    // The error is kept for requests that got no usable reply. A 503 is a reply, so callers must
    // look at statusCode as well.
    EXPECT_TRUE(response.error.isNull());
    EXPECT_EQ(response.statusCode, 503);
    EXPECT_EQ(response.body, QByteArray("busy"));
    // The header was sent as X-Reply and is looked up in lower case, so the lookup must ignore
    // case.
    EXPECT_EQ(platform::net::headerValue(response.headers, "x-reply").value_or(QByteArray()), QByteArray("yes"));
}

TEST(HttpClient, TextUsesTheNamedCharsetElseTheFallback)
{
    struct Row {
        const char *contentType;
        QStringConverter::Encoding fallback;
        QString expected;
    };
    // é takes two bytes in UTF-8, C3 A9. Read as Latin-1, each byte becomes a character of its
    // own, which gives Ã©.
    const QByteArray utf8 = QStringLiteral("é").toUtf8();
    // Rows that name a known charset pass the other encoding as fallback, so a result taken from
    // the fallback would differ and fail. A missing or unknown charset uses the fallback, and
    // quotes around the name or capitals in it make no difference.
    const Row rows[] = {
        {"text/plain", QStringConverter::Utf8, QStringLiteral("é")},
        {"text/plain", QStringConverter::Latin1, QStringLiteral("Ã©")},
        {"text/plain; charset=utf-8", QStringConverter::Latin1, QStringLiteral("é")},
        {"text/plain; charset=\"UTF-8\"", QStringConverter::Latin1, QStringLiteral("é")},
        {"text/plain; charset=ISO-8859-1", QStringConverter::Utf8, QStringLiteral("Ã©")},
        {"text/plain; charset=no-such-set", QStringConverter::Utf8, QStringLiteral("é")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.contentType);
        HttpResponse response;
        response.headers = {{"Content-Type", row.contentType}};
        response.body = utf8;
        EXPECT_EQ(response.text(row.fallback), row.expected);
    }
}

struct RedirectRow {
    const char *name;
    QString location;          // %1 = the service's port
    QByteArray method;
    int expectedStatus;
    int expectedRequests;
    QString lastMethod;
};

TEST(HttpClient, RedirectsAreFollowedOnlyToTheSameHttpsHost)
{
    // Declared before the service, so it is destroyed after it and the certificate files exist as
    // long as the service may read them. The certificate covers the name localhost.
    const quiblet::test::TestCertificates certificates({QStringLiteral("localhost")});
    ASSERT_TRUE(certificates.isValid());
    FakeService service(certificates.certificateFile(), certificates.keyFile());
    ASSERT_TRUE(service.isRunning());
    const RedirectRow rows[] = {
        {"relative path", QStringLiteral("/next"), "GET", 200, 2, QStringLiteral("GET")},
        {"same host, absolute", QStringLiteral("https://localhost:%1/next"), "GET", 200, 2, QStringLiteral("GET")},
        {"other host name", QStringLiteral("https://127.0.0.1:%1/next"), "GET", 302, 1, QStringLiteral("GET")},
        {"down to http", QStringLiteral("http://localhost:%1/next"), "GET", 302, 1, QStringLiteral("GET")},
        {"other port", QStringLiteral("https://localhost:1/next"), "GET", 302, 1, QStringLiteral("GET")},
        {"post becomes get", QStringLiteral("/next"), "POST", 200, 2, QStringLiteral("GET")},
    };
    for (const RedirectRow &row : rows) {
        SCOPED_TRACE(row.name);
        service.clear();
        // The redirect is tied to /start, so /next gets the service's default 200. A reply for
        // every path would send the client round in a loop.
        service.respond({{QStringLiteral("path"), QStringLiteral("/start")},
                         {QStringLiteral("status"), 302},
                         {QStringLiteral("headers"),
                          QJsonArray{QJsonArray{QStringLiteral("Location"),
                                                     QString(row.location).replace(QStringLiteral("%1"), QString::number(service.port()))}}}});
        // The URL must use localhost, both to match the certificate and to be the same host as in
        // the absolute Location rows.
        HttpRequest request = requestTo(service.baseUrl(QStringLiteral("localhost")) + QStringLiteral("/start"),
                                        row.method, row.method == "POST" ? QByteArray("x=1") : QByteArray());
        // The certificates come from an authority made for this test, which the system does not
        // know, so the client has to be given it.
        request.caFile = certificates.authorityFile();
        const HttpResponse response = HttpClient::perform(request);
        ASSERT_TRUE(response.error.isNull()) << response.error.message().toStdString();
        EXPECT_EQ(response.statusCode, row.expectedStatus);
        const QJsonArray records = service.requests();
        ASSERT_EQ(records.size(), row.expectedRequests);
        const QJsonObject last = records.last().toObject();
        EXPECT_EQ(last.value(QStringLiteral("method")).toString(), row.lastMethod);
        // After a followed hop the body is gone, for the POST row too, and response.url names the
        // last address reached rather than the one requested.
        if (row.expectedRequests == 2) {
            EXPECT_TRUE(recordBody(last).isEmpty());
            EXPECT_TRUE(response.url.endsWith("/next")) << response.url.constData();
        } else {
            EXPECT_TRUE(response.url.endsWith("/start")) << response.url.constData();
        }
    }
}

TEST(HttpClient, PlainHttpRedirectsAreNotFollowed)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("path"), QStringLiteral("/start")},
                     {QStringLiteral("status"), 301},
                     {QStringLiteral("headers"), QJsonArray{QJsonArray{QStringLiteral("Location"), QStringLiteral("/next")}}}});
    // The target is a relative path on the same host, so only the plain http scheme can be the
    // reason for not following it.
    const HttpResponse response = HttpClient::perform(requestTo(service.baseUrl() + QStringLiteral("/start"), "GET"));
    EXPECT_EQ(response.statusCode, 301);
    EXPECT_EQ(service.requests().size(), 1);
}

// A Qt message handler is a plain function pointer and cannot capture a local list, so the lines
// live in a static that both the handler and the test reach.
QStringList &capturedLog()
{
    static QStringList lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message) { capturedLog() << message; }

TEST(HttpClient, TheLogNeverShowsQueriesBodiesOrHeaderValues)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The service is destroyed when the lambda returns, which leaves a port number that nothing
    // listens on. The second request uses it to fail while connecting.
    const int closedPort = [] {
        FakeService gone;
        return gone.port();
    }();
    // Debug output has to be on, because the check is about what the client writes at its most
    // talkative.
    QLoggingCategory::setFilterRules(QStringLiteral("quiblet.net.debug=true"));
    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&captureMessage);
    const QString query = QStringLiteral("/login?password=hunter2&token=t0ken");
    const HttpHeaders secretHeader{{"Authorization", "Bearer s3cret"}};
    const HttpResponse ok = HttpClient::perform(requestTo(service.baseUrl() + query, "POST", "pin=9876", secretHeader));
    const HttpResponse failed = HttpClient::perform(
        requestTo(QStringLiteral("http://127.0.0.1:%1").arg(closedPort) + query, "POST", "pin=9876", secretHeader));
    // Handler and filter rules belong to the whole process. They are put back before the checks,
    // so a failing check cannot leave later tests logging into this list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_TRUE(ok.error.isNull());
    EXPECT_FALSE(failed.error.isNull());
    const QString log = capturedLog().join(QLatin1Char('\n'));
    // Finding the path proves that the requests were logged at all; with an empty log the checks
    // below would pass without meaning anything.
    EXPECT_TRUE(log.contains(QStringLiteral("/login"))) << log.toStdString();
    // The first two strings come from the query, the third from the body and the last from the
    // header value. The error message is checked too, since callers may log or show it.
    for (const char *secret : {"hunter2", "t0ken", "9876", "s3cret"}) {
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(failed.error.message().contains(QLatin1String(secret))) << secret;
    }
}

} // namespace
