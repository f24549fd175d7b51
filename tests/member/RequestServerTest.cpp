// The request helper against the scripted service: every variant, method,
// prepare block and parameter set is checked on what really arrived there.

#include "app/member/RequestServer.h"
#include "app/member/URLEncoding.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "tests/member/RequestOutcome.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/FakeService.h"
#include "tests/support/TestCertificates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using quiblet::test::FakeService;
using quiblet::test::recordBody;
using quiblet::test::recordHeader;

namespace {

// Picks the helper's entry point in start(). Data and ParamsBody call the same function name and
// differ in the overload: raw bytes or a parameter map.
enum class Variant { Append, Data, ParamsBody, Form };

// One request and what the service must have recorded for it. The table fills these fields by
// position, so a field added or moved here shifts the values of the rows.
struct Row {
    const char *name;
    Variant variant;
    QString path;                       // below the service's base URL
    QString method;                     // null: none given
    QVariantMap params;
    QByteArray data;                    // the data variant's bytes
    // Empty picks the overload without a block, which is not the same as a block that does
    // nothing: for raw data the first gets the form content type and the second none at all.
    RequestServer::PrepareBlock prepare;
    // What arrives.
    QString method_;
    QString target;                     // null: not checked
    QString contentType;                // null: no Content-Type arrives
    QString contentLength;              // null: no Content-Length arrives
    // Null and empty differ here: "" in a row demands an empty body, while a default-constructed
    // QByteArray() skips the check.
    QByteArray body;                    // null: not checked
    QJsonObject form;                   // empty: not checked
    QJsonObject json;                   // empty: not checked
};

// Makes the call that a row describes. The URL comes separately because the service's base URL is
// known only once it runs. The `false` in each call leaves out the reachability check, which has a
// test of its own.
void start(const Row &row, const QString &url, RequestServer::Completion done)
{
    switch (row.variant) {
    case Variant::Append:
        if (row.prepare) RequestServer::startAppendRequestWithURL(url, row.method, row.params, row.prepare, false, done);
        else RequestServer::startAppendRequestWithURL(url, row.method, row.params, false, done);
        break;
    case Variant::Data:
        if (row.prepare) RequestServer::startPostDataRequestWithURL(url, row.method, row.data, row.prepare, false, done);
        else RequestServer::startPostDataRequestWithURL(url, row.method, row.data, false, done);
        break;
    case Variant::ParamsBody:
        if (row.prepare) RequestServer::startPostDataRequestWithURL(url, row.method, row.params, row.prepare, false, done);
        else RequestServer::startPostDataRequestWithURL(url, row.method, row.params, false, done);
        break;
    case Variant::Form:
        if (row.prepare) RequestServer::startFormartDataRequestWithURL(url, row.method, row.params, row.prepare, false, done);
        else RequestServer::startFormartDataRequestWithURL(url, row.method, row.params, false, done);
        break;
    }
}

// Builds the shape in which the service records a decoded form, where a name maps to a list of
// values: {{"k", {"v"}}} becomes {"k":["v"]}.
QJsonObject lists(std::initializer_list<std::pair<QString, QStringList>> entries)
{
    QJsonObject object;
    for (const auto &[key, values] : entries) object.insert(key, QJsonArray::fromStringList(values));
    return object;
}

// The table expects this value to arrive exactly as spelled, in place of the form type that the
// same call gets without a block.
const auto addJsonType = [](RSFormDataRequest &request) {
    request.addRequestHeader("Content-Type", "application/json; encoding=utf-8");
};
// Forces the overload with a prepare block while changing nothing, which shows that the default
// content type belongs to the overload without one.
const auto addNothing = [](RSFormDataRequest &) {};

// Sends the rows one after another to the same service. They pin down the method rules: none given
// means POST; GET, HEAD and DELETE become POST once there is a body; PUT stays. The match is
// case-sensitive, so "Delete" goes out as spelled even with a body.
TEST(RequestServer, WhatArrivesForEveryVariantMethodPrepareBlockAndParams)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    const QString formType = QStringLiteral("application/x-www-form-urlencoded");
    // The form variant names its charset, while the raw data and params-body variants send the
    // plain type above when no block sets one.
    const QString utf8Form = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
    const QVariantMap none;
    // A QVariantMap iterates in key order, so expected texts are sorted: {t, f} gives f=0&t=1.
    // Append copies values as they are, so "a&b" splits into two query items unless the caller
    // encodes it first; urlEncoding makes "a&b c" into a%26b%20c. Form bodies are encoded by the
    // helper: "a b~c" becomes a%20b%7Ec, and "ü" its two UTF-8 bytes, %C3%BC.
    const Row rows[] = {
        {"append, GET, no params: a bare ?", Variant::Append, "/q", "GET", none, {}, {},
         "GET", "/q?", QString(), QString(), "", {}, {}},
        {"append, no method: POST without body", Variant::Append, "/q", QString(), {{"a", 1}, {"b", "two"}}, {}, {},
         "POST", "/q?a=1&b=two", QString(), "0", "", {}, {}},
        {"append to a URL with a query: & and values unescaped", Variant::Append, "/q?x=1", "GET",
         {{"y", "a&b"}, {"z", 2.5}}, {}, {},
         "GET", "/q?x=1&y=a&b&z=2.5", QString(), QString(), "", {}, {}},
        {"append an encoded value: one value", Variant::Append, "/q", "GET", {{"y", urlEncoding("a&b c")}}, {}, {},
         "GET", "/q?y=a%26b%20c", QString(), QString(), "", {}, {}},
        {"append, Delete keeps its spelling, prepare adds a header", Variant::Append, "/q", "Delete", {{"k", "v"}}, {},
         [](RSFormDataRequest &request) { request.addRequestHeader("X-Client", "quiblet"); },
         "Delete", "/q?k=v", QString(), QString(), "", {}, {}},
        {"append, booleans as 1 and 0", Variant::Append, "/q", "GET", {{"t", true}, {"f", false}}, {}, {},
         "GET", "/q?f=0&t=1", QString(), QString(), "", {}, {}},
        {"data, POST, no prepare: form content type", Variant::Data, "/d", "POST", none, "k=v&w=1", {},
         "POST", "/d", formType, "7", "k=v&w=1", lists({{"k", {"v"}}, {"w", {"1"}}}), {}},
        {"data, GET with a body goes out as POST", Variant::Data, "/d", "GET", none, "k=v", {},
         "POST", "/d", formType, "3", "k=v", {}, {}},
        {"data, DELETE with a body goes out as POST", Variant::Data, "/d", "DELETE", none, "k=v", {},
         "POST", "/d", formType, "3", "k=v", {}, {}},
        {"data, HEAD with a body goes out as POST", Variant::Data, "/d", "HEAD", none, "k=v", {},
         "POST", "/d", formType, "3", "k=v", {}, {}},
        {"data, Delete is not DELETE", Variant::Data, "/d", "Delete", none, "k=v", {},
         "Delete", "/d", formType, "3", "k=v", {}, {}},
        {"data, PUT, prepare sets JSON", Variant::Data, "/d", "PUT", none, "{\"a\":\"1\"}", addJsonType,
         "PUT", "/d", "application/json; encoding=utf-8", "9", "{\"a\":\"1\"}", {}, {{"a", "1"}}},
        {"data, prepare sets nothing: no content type", Variant::Data, "/d", QString(), none, "raw", addNothing,
         "POST", "/d", QString(), "3", "raw", {}, {}},
        {"params body: JSON with every scalar a string", Variant::ParamsBody, "/p", "POST",
         {{"a", QVariantList{1, 2}}, {"n", 3}, {"s", "q\"u\\o\nte"}, {"u", "Grüße"}, {"m", QVariantMap{{"k", true}}}},
         {}, {},
         "POST", "/p", formType, QString(), QByteArray(), {},
         {{"a", QJsonArray{"1", "2"}}, {"n", "3"}, {"s", "q\"u\\o\nte"}, {"u", "Grüße"}, {"m", QJsonObject{{"k", "1"}}}}},
        {"params body, GET becomes POST, prepare sets JSON", Variant::ParamsBody, "/p", "GET", {{"k", "v"}}, {},
         addJsonType, "POST", "/p", "application/json; encoding=utf-8", "9", "{\"k\":\"v\"}", {}, {{"k", "v"}}},
        {"form, POST: strict encoding", Variant::Form, "/f", "POST", {{"name", "a b~c"}, {"x", "ü"}}, {}, {},
         "POST", "/f", utf8Form, QString(), "name=a%20b%7Ec&x=%C3%BC", lists({{"name", {"a b~c"}}, {"x", {"ü"}}}), {}},
        {"form, HEAD goes out as POST", Variant::Form, "/f", "HEAD", {{"k", "v"}}, {}, {},
         "POST", "/f", utf8Form, "3", "k=v", {}, {}},
        {"form, PUT stays PUT", Variant::Form, "/f", "PUT", {{"k", "1"}}, {}, {},
         "PUT", "/f", utf8Form, "3", "k=1", {}, {}},
        {"form, no method, no params", Variant::Form, "/f", QString(), none, {}, {},
         "POST", "/f", utf8Form, "0", "", {}, {}},
    };
    for (const Row &row : rows) {
        // The asserts below sit on the same lines for all rows, so a failure is told apart by this
        // name.
        SCOPED_TRACE(row.name);
        // Drops the records of earlier rows; the check for exactly one record, and reading it at
        // index 0, depend on that.
        service.clear();
        const RequestOutcome outcome = RequestOutcome::run(
            [&](RequestServer::Completion done) { start(row, service.baseUrl() + row.path, std::move(done)); });
        // A failing ASSERT leaves the whole test, not just this row, because the fields read below
        // are filled in only by the completion.
        ASSERT_TRUE(outcome.completed);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_TRUE(outcome.error.isNull()) << outcome.error.message().toStdString();
        ASSERT_TRUE(outcome.request);
        EXPECT_EQ(outcome.request->responseStatusCode(), 200);
        const QJsonArray records = service.requests();
        ASSERT_EQ(records.size(), 1);
        const QJsonObject record = records.at(0).toObject();
        EXPECT_EQ(record.value("method").toString(), row.method_);
        if (!row.target.isNull()) {
            EXPECT_EQ(record.value("target").toString(), row.target);
        }
        // Checked for every row, unlike the guarded fields below: a null expectation here is
        // itself the claim that no type arrived.
        EXPECT_EQ(recordHeader(record, "Content-Type"), row.contentType);
        // Every body goes out with its exact length.
        if (!row.contentLength.isNull()) {
            EXPECT_EQ(recordHeader(record, "Content-Length"), row.contentLength);
        } else if (row.variant != Variant::Append) {
            // Without a number in the row, the header is held against the size of the body that
            // arrived, so a row need not count bytes of JSON or percent-encoding. Appended queries
            // have no body and are left out.
            EXPECT_EQ(recordHeader(record, "Content-Length").toLongLong(), recordBody(record).size());
        }
        if (!row.body.isNull()) {
            EXPECT_EQ(recordBody(record), row.body);
        }
        if (!row.form.isEmpty()) {
            // The form as the service decoded it, so the encoding is also proved to be reversible:
            // a%20b%7Ec must come back as "a b~c".
            EXPECT_EQ(record.value("form").toObject(), row.form);
        }
        if (!row.json.isEmpty()) {
            // Compared as parsed objects, so member order and the choice of escapes do not matter.
            // Scalars are expected as strings: 3 arrives as "3" and true as "1".
            EXPECT_EQ(record.value("json").toObject(), row.json);
        }
    }
}

// Adding files in the prepare block must turn the form into multipart and the given GET into POST,
// with the ordinary parameters travelling as parts beside the files.
TEST(RequestServer, FilePartsMakeAMultipartForm)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The length is explicit because the bytes contain a NUL, where the constructor would
    // otherwise stop: eight bytes before it, the NUL and six letters make 15.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0binary", 15);
    // Removed with its contents when the test ends, so it has to outlive the request that reads
    // notes.txt.
    QTemporaryDir folder;
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Line ends and leading dashes resemble a multipart delimiter; the content must still arrive
    // whole as one part.
    notes.write("line 1\r\n--not a boundary\r\n");
    // Closing flushes the buffered text, so the file is complete before the helper opens it by
    // name.
    notes.close();
    bool missingRefused = true;
    const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
        RequestServer::startFormartDataRequestWithURL(
            service.baseUrl() + "/avatar", "GET", {{"uid", "7"}, {"name", "Zoë \"quoted\""}},
            [&](RSFormDataRequest &request) {
                // The last argument of these calls is the field name, by which the parts are
                // looked up below.
                request.addData(picture, "head.png", "image/png", "file");
                request.addFile(notes.fileName(), QString(), QString(), "notes");
                // A path that does not exist makes addFile return false and adds no part; the
                // request itself still goes out.
                missingRefused = !request.addFile(folder.filePath("missing"), QString(), QString(), "gone");
            },
            false, std::move(done));
    });
    EXPECT_TRUE(missingRefused);
    ASSERT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.error.isNull());
    const QJsonObject record = service.requests().at(0).toObject();
    EXPECT_EQ(record.value("method").toString(), "POST");
    EXPECT_TRUE(recordHeader(record, "Content-Type").startsWith("multipart/form-data"));
    const QJsonArray parts = record.value("parts").toArray();
    // Two parameters and two files: uid, name, file and notes. A part for "gone" would make it
    // five.
    ASSERT_EQ(parts.size(), 4);
    // Looks a part up by name, so the order of parts does not matter. An unknown name gives an
    // empty object, which makes the comparisons fail instead of reading out of range.
    const auto part = [&](const QString &name) {
        for (const QJsonValue &value : parts)
            if (value.toObject().value("name").toString() == name) return value.toObject();
        return QJsonObject();
    };
    // Contents are recorded in base64, since a JSON text could not carry arbitrary bytes such as
    // those of the picture.
    EXPECT_EQ(QByteArray::fromBase64(part("uid").value("data_b64").toString().toLatin1()), QByteArray("7"));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(part("name").value("data_b64").toString().toLatin1())),
              QStringLiteral("Zoë \"quoted\""));
    const QJsonObject file = part("file");
    EXPECT_EQ(file.value("filename").toString(), "head.png");
    EXPECT_EQ(file.value("content_type").toString(), "image/png");
    EXPECT_EQ(QByteArray::fromBase64(file.value("data_b64").toString().toLatin1()), picture);
    // A file from disk: its own name, a type guessed from it.
    const QJsonObject fromDisk = part("notes");
    EXPECT_EQ(fromDisk.value("filename").toString(), "notes.txt");
    EXPECT_EQ(fromDisk.value("content_type").toString(), "text/plain");
    EXPECT_EQ(QByteArray::fromBase64(fromDisk.value("data_b64").toString().toLatin1()),
              QByteArray("line 1\r\n--not a boundary\r\n"));
}

// Makes the same call twice while the probe reports no network; the calls differ only in the flag
// that asks for the reachability check.
TEST(RequestServer, UnreachableNetworkFailsAtOnceWithoutARequest)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    platform::net::Reachability::setProbe([] { return false; });
    const RequestOutcome checked = RequestOutcome::run([&](RequestServer::Completion done) {
        RequestServer::startAppendRequestWithURL(service.baseUrl() + "/q", "GET", {{"a", 1}}, true, std::move(done));
    });
    const RequestOutcome unchecked = RequestOutcome::run([&](RequestServer::Completion done) {
        RequestServer::startAppendRequestWithURL(service.baseUrl() + "/q", "GET", {{"a", 1}}, false, std::move(done));
    });
    // Cleared before the asserts, because a failing ASSERT returns at once and the shared probe
    // would go on reporting no network to later tests.
    platform::net::Reachability::setProbe({});

    ASSERT_TRUE(checked.completed);
    EXPECT_TRUE(checked.onMainThread);
    // No request object exists for a call stopped this early, so completions must cope with null.
    // A failure in transport does hand one over.
    EXPECT_FALSE(checked.request);
    EXPECT_EQ(checked.error, (platform::Error{"Error", 28673, {}}));
    // Without the check the request goes out (here it even succeeds).
    ASSERT_TRUE(unchecked.completed);
    EXPECT_TRUE(unchecked.error.isNull());
    // Two calls but one record: the checked one did not get as far as the service.
    EXPECT_EQ(service.requests().size(), 1);
}

// An HTTP error status is not an error to the completion: the error stays null and the status is
// read from the request. The cases also fix the fallback charset, which depends on the start
// function: UTF-8 for append, Latin-1 for data.
TEST(RequestServer, ErrorStatusesAreFinishedRequestsAndRepliesReadInTheirCharset)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // "é" is the two bytes C3 A9 in UTF-8. Read as Latin-1, each byte is a character of its own,
    // which gives the "Ã©" expected below.
    const QByteArray utf8 = QStringLiteral("é").toUtf8();
    service.respond({{"path", "/plain"}, {"status", 404}, {"body_b64", QString::fromLatin1(utf8.toBase64())}});
    service.respond({{"path", "/named"},
                     {"status", 500},
                     {"headers", QJsonArray{QJsonArray{"Content-Type", "text/plain; charset=utf-8"}}},
                     {"body_b64", QString::fromLatin1(utf8.toBase64())}});
    struct Case {
        const char *name;
        bool append;
        QString path;
        int status;
        QString text;
    };
    const Case cases[] = {
        {"append, no charset: UTF-8", true, "/plain", 404, QStringLiteral("é")},
        {"data, no charset: Latin-1", false, "/plain", 404, QStringLiteral("Ã©")},
        {"data, charset named", false, "/named", 500, QStringLiteral("é")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
            if (c.append) RequestServer::startAppendRequestWithURL(service.baseUrl() + c.path, "GET", {}, false, done);
            else RequestServer::startPostDataRequestWithURL(service.baseUrl() + c.path, "POST", QByteArray("x"), false, done);
        });
        ASSERT_TRUE(outcome.completed);
        EXPECT_TRUE(outcome.error.isNull());
        EXPECT_EQ(outcome.request->responseStatusCode(), c.status);
        EXPECT_EQ(outcome.request->responseString(), c.text);
    }
}

TEST(RequestServer, TransportFailuresEndWithinTheirBounds)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The service is destroyed as the lambda returns, which leaves a port number that nothing is
    // expected to listen on.
    const int closedPort = [] {
        FakeService gone;
        return gone.port();
    }();
    service.respond({{"path", "/slow"}, {"delay", 5}});
    service.respond({{"path", "/drop"}, {"drop", true}});
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    struct Case {
        const char *name;
        QString url;
        bool append;
        int timeoutSeconds;     // both time-out settings
        int code;
    };
    const Case cases[] = {
        {"closed port", QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), true, 10, 1},
        {"5 s delay against a 1 s time-out (query)", service.baseUrl() + "/slow", true, 1, 2},
        {"5 s delay against a 1 s time-out (body)", service.baseUrl() + "/slow", false, 1, 2},
        {"connection dropped without a reply", service.baseUrl() + "/drop", false, 10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings get the case's value, so a case need not know which of them its start
        // function reads.
        defaults.setObject("networkQueryRequestTimeout", c.timeoutSeconds);
        defaults.setObject("networkRequestTimeout", c.timeoutSeconds);
        const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
            if (c.append) RequestServer::startAppendRequestWithURL(c.url, "GET", {}, false, done);
            else RequestServer::startFormartDataRequestWithURL(c.url, "POST", {{"k", "v"}}, false, done);
        });
        ASSERT_TRUE(outcome.completed);
        EXPECT_TRUE(outcome.onMainThread);
        // Unlike a call stopped by the reachability check, a request that failed in transport is
        // handed over, and it carries the same error as the completion.
        ASSERT_TRUE(outcome.request);
        EXPECT_EQ(outcome.error.domain, "HttpClient");
        EXPECT_EQ(outcome.error.code, c.code) << outcome.error.message().toStdString();
        EXPECT_EQ(outcome.request->error(), outcome.error);
        // 3 s lies between the 1 s time-out and the 5 s delay, so waiting for the slow reply would
        // fail here. It is also well below the 10 s of the other cases, which must therefore end
        // through the failure itself and not by timing out.
        EXPECT_LT(outcome.elapsedMs, 3000);
    }
    // The defaults are shared by the whole process, so the last case's 10 s would otherwise carry
    // over into later tests.
    defaults.removeObjectForKey("networkQueryRequestTimeout");
    defaults.removeObjectForKey("networkRequestTimeout");
}

TEST(RequestServer, TlsTrustsOnlyTheConfiguredAuthorityAndTheRightHostName)
{
    const quiblet::test::TestCertificates certificates({QStringLiteral("localhost")});
    ASSERT_TRUE(certificates.isValid());
    FakeService service(certificates.certificateFile(), certificates.keyFile());
    ASSERT_TRUE(service.isRunning());
    struct Case {
        const char *name;
        bool withAuthority;
        QString host;
        bool succeeds;
    };
    const Case cases[] = {
        {"test authority, right name", true, "localhost", true},
        {"system authorities only", false, "localhost", false},
        {"test authority, wrong name", true, "127.0.0.1", false},
    };
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.clear();
        // Set or removed anew for each case, since the setting outlasts the case before: the
        // second must not inherit the first one's authority file.
        if (c.withAuthority) defaults.setObject("networkCAFile", certificates.authorityFile());
        else defaults.removeObjectForKey("networkCAFile");
        const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
            RequestServer::startAppendRequestWithURL(service.baseUrl(c.host) + "/tls", "GET", {}, false, done);
        });
        ASSERT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.error.isNull(), c.succeeds) << outcome.error.message().toStdString();
        // The count shows that a rejected certificate stops the request before the service sees
        // it, not merely that an error is reported afterwards. It relies on the clear() above.
        EXPECT_EQ(service.requests().size(), c.succeeds ? 1 : 0);
    }
    defaults.removeObjectForKey("networkCAFile");
}

// Credentials in a parameter, a header or the URL's query must be refused for a remote plain http
// host, while the same password may go to this machine.
TEST(RequestServer, CredentialsNeverGoToAnotherMachineOverPlainHttp)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // The header exists only once the prepare block has run, so the check has to come after that
    // block.
    const auto authorization = [](RSFormDataRequest &request) { request.addRequestHeader("Authorization", "Bearer x"); };
    // Each refused case holds a single credential, with at most a harmless uid beside it, so one
    // place cannot hide a gap in another. "Refresh_Token" shows that names are matched without
    // regard to case.
    struct Case {
        const char *name;
        QString url;
        QVariantMap params;
        RequestServer::PrepareBlock prepare;
        bool refused;
    };
    // 192.0.2.0/24 is reserved for documentation: nothing answers there, so
    // only a refusal before sending ends these quickly.
    const Case cases[] = {
        {"password to a remote http host", "http://192.0.2.1/login", {{"password", "pw"}}, {}, true},
        {"client secret", "http://192.0.2.1/token", {{"client_secret", "s"}}, {}, true},
        {"refresh token", "http://192.0.2.1/token", {{"Refresh_Token", "r"}}, {}, true},
        {"authorization header", "http://192.0.2.1/me", {{"uid", "1"}}, authorization, true},
        {"token in the URL's query", "http://192.0.2.1/me?access_token=t", {{"uid", "1"}}, {}, true},
        {"password to this machine", service.baseUrl() + "/login", {{"password", "pw"}}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
            if (c.prepare) RequestServer::startFormartDataRequestWithURL(c.url, "POST", c.params, c.prepare, false, done);
            else RequestServer::startFormartDataRequestWithURL(c.url, "POST", c.params, false, done);
        });
        ASSERT_TRUE(outcome.completed);
        if (c.refused) {
            // An error alone would prove little, as a failed connection gives one too, under
            // "HttpClient". Domain and code together identify the refusal.
            EXPECT_EQ(outcome.error.domain, RequestServer::kRefusedDomain);
            EXPECT_EQ(outcome.error.code, RequestServer::kRefusedInsecureCredential);
            EXPECT_LT(outcome.elapsedMs, 2000);
        } else {
            EXPECT_TRUE(outcome.error.isNull());
        }
    }
    // Only the login to this machine can be recorded here; the other five cases are addressed
    // elsewhere.
    EXPECT_EQ(service.requests().size(), 1);

    // Raw bodies are read as a form or a JSON object for their field names.
    for (const QByteArray &body : {QByteArray("user=a&password=b"), QByteArray(R"({"client_secret":"s"})")}) {
        SCOPED_TRACE(body.constData());
        const RequestOutcome outcome = RequestOutcome::run([&](RequestServer::Completion done) {
            // Neither body comes with a prepare block, so both would go out under the form type;
            // the JSON one must be recognised by its content.
            RequestServer::startPostDataRequestWithURL("http://192.0.2.1/login", "POST", body, false, done);
        });
        ASSERT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.error.code, RequestServer::kRefusedInsecureCredential);
        EXPECT_EQ(outcome.error.domain, RequestServer::kRefusedDomain);
    }
}

// An empty completion is allowed: the request is sent all the same and its result goes nowhere.
TEST(RequestServer, WithoutCompletionTheRequestStillRuns)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    RequestServer::startAppendRequestWithURL(service.baseUrl() + "/fire", "GET", {}, false, {});
    // With no completion to wait for, arrival at the service is polled while events are processed.
    // RequestOutcome::run would not do, as it passes a completion of its own.
    const QDeadlineTimer deadline(10000);
    while (service.requests().isEmpty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(service.requests().size(), 1);
}

TEST(RequestServer, ACompletionWhoseContextIsGoneIsDropped)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    // Holds the reply back for 0.3 s, so that it comes after the context has been destroyed.
    service.respond({{"delay", 0.3}});
    bool called = false;
    // Held by pointer so that it can be destroyed at a chosen moment, between the start of the
    // request and its reply.
    auto context = std::make_unique<QObject>();
    RequestServer::startAppendRequestWithURL(
        service.baseUrl() + "/late", "GET", {}, false,
        [&called](std::shared_ptr<RSFormDataRequest>, const platform::Error &) { called = true; }, context.get());
    context.reset();
    // Waits the full 3 s with no early exit: that a call does not happen can only be shown by
    // going well past the 0.3 s reply.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(called);
    // Losing the context drops the completion, not the request, which still reaches the service.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST(RequestServer, QueryAndJsonTexts)
{
    EXPECT_EQ(RequestServer::linkStringWithParams({}), QString());
    // Values are joined without encoding, so "x&y" stays as it is, just as in the appended queries
    // of the table above.
    EXPECT_EQ(RequestServer::linkStringWithParams({{"a", 1}, {"b", "x&y"}}), QStringLiteral("a=1&b=x&y"));
    EXPECT_EQ(RequestServer::postStringWithObject(QVariantMap{{"a", QVariantList{1, 2}}}),
              QStringLiteral(R"({"a":["1","2"]})"));
    EXPECT_EQ(RequestServer::postStringWithObject(QVariantList{1.5, "x"}), QStringLiteral(R"(["1.5","x"])"));
    // A bare string is accepted as well and becomes a JSON text of its own, with its outer quotes.
    EXPECT_EQ(RequestServer::postStringWithObject(QStringLiteral("say \"hi\"")), QStringLiteral(R"("say \"hi\"")"));
    // An empty map still gives a complete JSON object, whereas the query text for one is empty.
    EXPECT_EQ(RequestServer::postStringWithDic({}), QStringLiteral("{}"));

    // Texts that a writer escaping only quotes and backslashes breaks: Python
    // must read the body back as the same strings.
    const QVariantMap awkward{{"tab", "a\tb"}, {"nl", "a\nb\r"}, {"ctl", QString(QChar(1))}, {"uni", "€ \u2028"},
                              {"q", "\"\\"}};
    const QByteArray body = RequestServer::mutableDataWithDic(awkward);
    // The line feed inside "nl" must leave as an escape, and the writer must not add line breaks
    // between members either.
    EXPECT_FALSE(body.contains('\n'));
    // The body goes in on standard input, so Python gets its bytes unchanged. json.loads refuses
    // raw control characters inside strings, so an unescaped tab or U+0001 makes the tool fail at
    // the assert below.
    const auto readBack = quiblet::test::runTool(
        quiblet::test::systemPython(),
        {"-c", "import sys, json\nprint(json.dumps(json.loads(sys.stdin.buffer.read().decode('utf-8')), sort_keys=True))"},
        body);
    ASSERT_TRUE(readBack.ok()) << readBack.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(readBack.out).object(), QJsonObject::fromVariantMap(awkward));
}

TEST(URLEncoding, KeepsOnlyTheListedCharactersAndAgreesWithPython)
{
    EXPECT_EQ(urlEncoding("a b&c"), QStringLiteral("a%20b%26c"));
    // Slash, question mark and equals sign are kept, so a URL keeps its structure, whereas the
    // ampersand in the line above is escaped.
    EXPECT_EQ(urlEncoding("x/y?z=1"), QStringLiteral("x/y?z=1"));
    // The first text holds the punctuation that is kept, the second what must be escaped. The
    // emoji is a surrogate pair in a QString and has to become one four-byte UTF-8 sequence,
    // %F0%9F%98%80, not two encoded halves.
    const QStringList texts{"-_.!~*'()/?:@=$,[]", "&;#+\"%^\\|<>", "€£¥", "Grüße 😀", "AZaz09", "{}`"};
    // Python's quote() gets the same list of kept characters and serves as an independent
    // reference. It prints one line per text, and quoted texts contain no line break.
    const auto python = quiblet::test::runPython(
        QStringLiteral("import sys, urllib.parse\n"
                       "print('\\n'.join(urllib.parse.quote(t, safe=\"-_.!~*'()/?:@=$,[]\") for t in sys.argv[1:]))"),
        texts);
    ASSERT_TRUE(python.ok()) << python.err.constData();
    // Trimming drops the line end that print() adds, which would otherwise give an extra empty
    // entry.
    const QList<QByteArray> expected = python.out.trimmed().split('\n');
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(expected.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(urlEncoding(texts[i]), QString::fromLatin1(expected[i])) << texts[i].toStdString();
}

} // namespace
