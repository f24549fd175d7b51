// The file rows of the HTTP client against the scripted service: bodies read
// from a file range, replies streamed into a device only when they succeed,
// files that fail under the transfer, abort and the stall limit.

#include "platform/net/HttpClient.h"

#include "tests/support/FakeService.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using quiblet::test::FakeService;
using quiblet::test::recordBody;
using quiblet::test::recordHeader;

namespace {

// Runs HttpClient::perform against a local FakeService to check how request bodies come out of
// files and how replies go into devices. The tests build a request with requestTo, add a body
// file, a reply device, a limit or a callback, and compare the error code in the response with
// what the service recorded. The 10000 ms set in requestTo is the overall limit and lies well
// above the stall limits and the abort delay used below, so those have to end a slow transfer
// first.
HttpRequest requestTo(const QString &url, const QByteArray &method)
{
    HttpRequest request;
    request.url = url.toUtf8();
    request.method = method;
    request.timeoutMs = 10000;
    return request;
}

// Gives a null string when the file cannot be opened or takes fewer bytes than data holds, so a
// caller can check isEmpty. The QFile closes on return, which flushes the bytes before a client
// opens the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return {};
    return path;
}

struct BodyFileRow {
    const char *name;
    qint64 offset;
    qint64 length;
    QByteArray arrives;     // null: the transfer fails with kFileError and nothing arrives
};

TEST(HttpClientFiles, BodyFileRangesGoOutWithTheirLength)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("body.bin"), QByteArray("0123456789"));
    ASSERT_FALSE(path.isEmpty());
    // The file holds 10 bytes and a length of -1 means up to its end. Offset 2 with length 5 gives
    // bytes 2 to 6, "23456". Offset 10 leaves zero bytes, which is still a valid upload, while 8 +
    // 5 = 13 and offset 11 both reach past the end and fail. QByteArray("") is empty but not null,
    // and isNull below relies on that to tell the empty upload from a failure.
    const BodyFileRow rows[] = {
        {"whole file", 0, -1, QByteArray("0123456789")},
        {"middle range", 2, 5, QByteArray("23456")},
        {"empty tail", 10, -1, QByteArray("")},
        {"range past the end", 8, 5, QByteArray()},
        {"offset past the end", 11, -1, QByteArray()},
    };
    for (const BodyFileRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The service outlives the rows, so the records of the previous row must go before this
        // one counts its requests.
        service.clear();
        HttpRequest request = requestTo(service.baseUrl() + QStringLiteral("/up"), "PUT");
        request.bodyFile = path;
        request.bodyFileOffset = row.offset;
        request.bodyFileLength = row.length;
        const HttpResponse response = HttpClient::perform(request);
        const QJsonArray received = service.requests();
        if (row.arrives.isNull()) {
            EXPECT_EQ(response.error.code, HttpClient::kFileError);
            EXPECT_TRUE(received.isEmpty());
            // Nothing arrived, so there is no first record for the checks below to read.
            continue;
        }
        ASSERT_TRUE(response.error.isNull()) << response.error.message().toStdString();
        ASSERT_EQ(received.size(), 1);
        const QJsonObject record = received.first().toObject();
        EXPECT_EQ(record.value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
        EXPECT_EQ(recordBody(record), row.arrives);
        // The length is that of the range, not of the file: the middle range announces 5 and the
        // empty tail 0.
        EXPECT_EQ(recordHeader(record, QStringLiteral("Content-Length")), QString::number(row.arrives.size()));
        EXPECT_TRUE(recordHeader(record, QStringLiteral("Expect")).isNull());
    }
}

TEST(HttpClientFiles, AMissingBodyFileFailsWithoutSending)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    HttpRequest request = requestTo(service.baseUrl(), "PUT");
    request.bodyFile = dir.filePath(QStringLiteral("gone.bin"));
    EXPECT_EQ(HttpClient::perform(request).error.code, HttpClient::kFileError);
    EXPECT_TRUE(service.requests().isEmpty());
}

struct ReplyRow {
    const char *name;
    int status;
    bool inDevice;
};

TEST(HttpClientFiles, OnlySuccessfulRepliesStreamIntoTheDevice)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    const ReplyRow rows[] = {{"ok", 200, true}, {"partial", 206, true}, {"forbidden", 403, false}, {"server error", 500, false}};
    for (const ReplyRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own service, so the reply scripted for one status cannot answer the
        // request of the next row.
        FakeService one;
        ASSERT_TRUE(one.isRunning());
        one.respond({{QStringLiteral("status"), row.status}, {QStringLiteral("body"), QStringLiteral("payload")}});
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        HttpRequest request = requestTo(one.baseUrl(), "GET");
        request.replyDevice = &device;
        const HttpResponse response = HttpClient::perform(request);
        // A 403 or 500 is a completed exchange, so it shows in statusCode and leaves error null.
        ASSERT_TRUE(response.error.isNull());
        EXPECT_EQ(response.statusCode, row.status);
        // The payload lands in exactly one place. With 206 the device holds it and body stays
        // empty; with 403 the device stays untouched and the error text is kept in body.
        EXPECT_EQ(device.data(), row.inDevice ? QByteArray("payload") : QByteArray());
        EXPECT_EQ(response.body, row.inDevice ? QByteArray() : QByteArray("payload"));
    }
}

TEST(HttpClientFiles, TheReplyCapBoundsDeviceAndMemory)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("status"), 200}, {QStringLiteral("body"), QString(4000, QLatin1Char('x'))}});
    struct Row {
        const char *name;
        bool toDevice;
        qint64 cap;
        bool fits;
    };
    // The cap is inclusive: the 4000-byte reply passes with a cap of 4000 and fails with 1000,
    // whichever way it is delivered.
    const Row rows[] = {{"device over the cap", true, 1000, false}, {"device at the cap", true, 4000, true},
                        {"memory over the cap", false, 1000, false}, {"memory at the cap", false, 4000, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        HttpRequest request = requestTo(service.baseUrl(), "GET");
        if (row.toDevice) request.replyDevice = &device;
        request.maxReplyBytes = row.cap;
        const HttpResponse response = HttpClient::perform(request);
        EXPECT_EQ(response.error.isNull(), row.fits);
        if (!row.fits) {
            EXPECT_EQ(response.error.code, HttpClient::kReplyTooLarge);
        }
        // This holds for failed rows too: a reply that is cut off may leave a part behind, but not
        // more than the cap.
        EXPECT_LE(device.data().size() + response.body.size(), row.cap);
    }
}

TEST(HttpClientFiles, AFailedWriteEndsTheTransfer)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("body"), QStringLiteral("payload")}});
    QBuffer readOnly;
    // A QBuffer opened read-only refuses writes, which stands for a device that fails under the
    // transfer. The code is the same as for an unreadable body file.
    readOnly.open(QIODevice::ReadOnly);
    HttpRequest request = requestTo(service.baseUrl(), "GET");
    request.replyDevice = &readOnly;
    EXPECT_EQ(HttpClient::perform(request).error.code, HttpClient::kFileError);
}

TEST(HttpClientFiles, AbortAndStallEndSlowTransfers)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("delay"), 8}, {QStringLiteral("body"), QStringLiteral("late")}});

    HttpRequest aborted = requestTo(service.baseUrl(), "GET");
    aborted.abortFlag = std::make_shared<std::atomic<bool>>(false);
    // The lambda copies the shared pointer, so the flag stays alive for the thread. It is set 300
    // ms into the request, while the service still holds back its reply.
    std::thread setter([flag = aborted.abortFlag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flag->store(true);
    });
    const HttpResponse abortedResponse = HttpClient::perform(aborted);
    // The join comes before the check because destroying a std::thread that is still joinable
    // terminates the program.
    setter.join();
    EXPECT_EQ(abortedResponse.error.code, HttpClient::kAborted);

    HttpRequest stalled = requestTo(service.baseUrl(), "GET");
    // No abort flag here: the same delayed reply now has to be ended by 1000 ms of silence.
    stalled.stallTimeoutMs = 1000;
    EXPECT_EQ(HttpClient::perform(stalled).error.code, HttpClient::kTimedOut);
}

TEST(HttpClientFiles, AReplyThatStopsMidBodyEndsSoonAfterTheStallLimit)
{
    // 2 KiB of the body, then silence. The limit counts from the last byte,
    // so the request ends about 2 s after it, not after curl's seconds-long
    // average of the transfer speed.
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    service.respond({{QStringLiteral("body"), QString(64 * 1024, QLatin1Char('b'))},
                     {QStringLiteral("hold_after"), 2048},
                     {QStringLiteral("hold"), 20}});
    HttpRequest request = requestTo(service.baseUrl(), "GET");
    request.stallTimeoutMs = 2000;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = HttpClient::perform(request);
    EXPECT_EQ(response.error.code, HttpClient::kTimedOut);
    // The lower bound shows that the request was not given up early. The upper bound of 3500 ms
    // also rules out the overall limit of 10000 ms, which could report a timeout as well.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 3000 + 500) << "a stalled reply must end within a second of the limit";
}

TEST(HttpClientFiles, ProgressReportsTheUpload)
{
    FakeService service;
    ASSERT_TRUE(service.isRunning());
    QTemporaryDir dir;
    const QByteArray data(256 * 1024, 'x');
    const QString path = writeFile(dir, QStringLiteral("big.bin"), data);
    HttpRequest request = requestTo(service.baseUrl(), "PUT");
    request.bodyFile = path;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    // The captures by reference are valid because perform blocks until the transfer is over. Only
    // the last report survives, so the checks below concern the final state: 262144 bytes done of
    // 262144.
    request.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };
    ASSERT_TRUE(HttpClient::perform(request).error.isNull());
    EXPECT_EQ(lastDone, data.size());
    EXPECT_EQ(lastTotal, data.size());
}

} // namespace
