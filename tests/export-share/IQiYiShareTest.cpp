// The iQiYi adaptor against the scripted service: the token kept, refreshed
// or asked for by the time it has left, the movie in 1 MiB chunks with
// their ranges and progress, the closing and naming steps, and one
// finished(false) for a failure at any step with nothing sent after it.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/IQiYiShare.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeService.h"
#include "tests/support/MemorySecretBackend.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using quiblet::test::FakeService;

// The present moment, in seconds, for both the adaptor's clock and the stored token. A token with
// 3600 s left is stored with 1'800'003'600, so the outcome doesn't depend on when the test runs.
constexpr double kNow = 1'800'000'000.0;

// The body of a step that worked: the code A00000 with the step's data beside it. replySteps()
// swaps in another code for the step that is to fail.
QString ok(const QJsonObject &data = {})
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"code", "A00000"}, {"data", data}}).toJson());
}

// Both host settings lead to one scripted service under different path prefixes, so the path of a
// recorded request also shows which setting it was built from. A test plants a token with
// storeToken() or leaves it out, scripts the answers with replySteps(), and then runs a share made
// by share().
class IQiYi : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.isRunning());
        ASSERT_TRUE(m_folder.isValid());
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("iQiYiAPIHost"), m_service.baseUrl() + QStringLiteral("/api-host"));
        defaults.setObject(QStringLiteral("iQiYiUploadHost"), m_service.baseUrl() + QStringLiteral("/upload-host"));
        defaults.setObject(QStringLiteral("iQiYiClientID"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        defaults.setObject(QStringLiteral("iQiYiClientSecret"), QStringLiteral("fedcba9876543210fedcba9876543210"));
        // The tests plant their token in the secret store, so an entry of the same name in the
        // user defaults is cleared to keep it out of the way.
        defaults.removeObjectForKey(QStringLiteral("iQiYiAccessToken"));
        // The map is shared with the backend, which lets a test plant a token before the share and
        // read what the adaptor stored after it.
        m_secrets = std::make_shared<quiblet::test::MemorySecretBackend::Entries>();
        platform::SecretStore::setShared(std::make_unique<platform::SecretStore>(
            std::make_unique<quiblet::test::MemorySecretBackend>(m_secrets)));
    }
    void TearDown() override
    {
        auto &defaults = platform::UserDefaults::standard();
        // The defaults outlive the fixture, so settings left here would point later tests at a
        // service that has gone.
        for (const char *key : {"iQiYiAPIHost", "iQiYiUploadHost", "iQiYiClientID", "iQiYiClientSecret"})
            defaults.removeObjectForKey(QString::fromLatin1(key));
    }
    // In the stored record expires_in is a moment and not a duration: with 7200 s left it holds
    // 1'800'007'200.
    void storeToken(double secondsLeft)
    {
        m_secrets->values.insert(QStringLiteral("iQiYiAccessToken"),
                                 QJsonDocument(QJsonObject{{"access_token", "STORED"},
                                                           {"refresh_token", "REFRESH-1"},
                                                           {"expires_in", kNow + secondsLeft}})
                                     .toJson(QJsonDocument::Compact));
    }
    // Replies for every step; `failing` names the step that answers with
    // another code.
    void replySteps(const QString &failing = {})
    {
        // The failing step still gets a normal reply whose code alone differs, so the adaptor must
        // look into the body to notice it.
        const auto rule = [this, &failing](const char *method, const QString &path, const QString &step,
                                          const QJsonObject &data) {
            m_service.respond(QJsonObject{
                {"method", method}, {"path", path},
                {"body", step == failing ? QStringLiteral(R"({"code": "Q00001", "data": {}})") : ok(data)}});
        };
        // Both token routes hand out the same new token, so a test tells them apart by the path
        // that was requested.
        const QJsonObject token{{"access_token", "NEW"}, {"refresh_token", "REFRESH-2"}};
        rule("GET", QStringLiteral("/api-host/api/iqiyi/authorize"), QStringLiteral("authorize"), token);
        rule("GET", QStringLiteral("/api-host/api/oauth2/token"), QStringLiteral("refresh"), token);
        // The chunks go to the upload_url given in this reply and not to a configured host, which
        // is why their path has no host prefix.
        rule("GET", QStringLiteral("/upload-host/openupload"), QStringLiteral("open"),
             {{"file_id", "F-1"}, {"upload_url", m_service.baseUrl() + QStringLiteral("/chunks")}});
        rule("POST", QStringLiteral("/chunks"), QStringLiteral("chunk"), {});
        rule("POST", QStringLiteral("/upload-host/uploadfinish"), QStringLiteral("close"), {});
        rule("GET", QStringLiteral("/api-host/api/file/info"), QStringLiteral("info"), {});
    }
    std::shared_ptr<IQiYiShare> share()
    {
        auto made = std::make_shared<IQiYiShare>();
        made->setClock([] { return kNow; });
        return made;
    }
    // Each call overwrites the same clip.mp4, so a test that compares the bytes must read the file
    // before it makes another movie. The pattern moves on by one every 4096 bytes: byte 0 is 0 and
    // byte 4096 is 1.
    QString movie(qint64 bytes)
    {
        QByteArray data(bytes, '\0');
        for (qint64 i = 0; i < bytes; ++i) data[i] = char(i * 7 + i / 4096);
        return writeFile(m_folder.filePath(QStringLiteral("clip.mp4")), data);
    }

    FakeService m_service;
    QTemporaryDir m_folder;
    std::shared_ptr<quiblet::test::MemorySecretBackend::Entries> m_secrets;
};

TEST_F(IQiYi, ChunksCarryTheirRangesAndTheStepsFollowInOrder)
{
    // Two hours left is more than the hour that calls for a refresh, so the open step must be the
    // first request.
    storeToken(7200);
    replySteps();
    const ShareOutcome outcome = runShare(share(), movie(2'621'440), QStringLiteral("My clip"));
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    // The file is 2.5 MiB. After the first chunk 1048576 / 2621440 gives 0.4, after the second
    // 2097152 / 2621440 gives 0.8, and the last reaches 1.
    EXPECT_EQ(outcome.progress, (std::vector<float>{0.4f, 0.8f, 1.0f}));

    const QJsonArray all = m_service.requests();
    QStringList paths;
    for (const QJsonValue &record : all) paths << record.toObject().value("path").toString();
    // The fixed indexes used below (0 for open, 1 to 3 for the chunks, 4 for close, 5 for info)
    // rest on this order.
    EXPECT_EQ(paths, (QStringList{"/upload-host/openupload", "/chunks", "/chunks", "/chunks",
                                  "/upload-host/uploadfinish", "/api-host/api/file/info"}));
    const QJsonObject open = all.at(0).toObject();
    EXPECT_EQ(headerOf(open, "filetype"), QStringLiteral("mp4"));
    EXPECT_EQ(headerOf(open, "filesize"), QStringLiteral("2621440"));
    EXPECT_EQ(headerOf(open, "access_token"), QStringLiteral("STORED"));
    QFile file(m_folder.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The end of a range is exclusive here: the next one starts at the same number, and the last
    // ends at the file size. The final chunk is therefore 2621440 - 2097152 = 524288 bytes.
    const QStringList ranges{"0-1048576", "1048576-2097152", "2097152-2621440"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject chunk = all.at(1 + i).toObject();
        EXPECT_EQ(headerOf(chunk, "range"), ranges[i]);
        EXPECT_EQ(headerOf(chunk, "file_id"), QStringLiteral("F-1"));
        EXPECT_EQ(headerOf(chunk, "file_size"), QStringLiteral("2621440"));
        const QJsonArray parts = chunk.value("parts").toArray();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(parts.at(0).toObject().value("name").toString(), QStringLiteral("file"));
        EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), QStringLiteral("clip.mp4"));
        // The expected bytes are cut from the file by the numbers of the range itself, so the
        // header and the content must agree.
        const qint64 start = ranges[i].section('-', 0, 0).toLongLong();
        const qint64 end = ranges[i].section('-', 1, 1).toLongLong();
        EXPECT_EQ(QByteArray::fromBase64(parts.at(0).toObject().value("data_b64").toString().toLatin1()),
                  bytes.mid(start, end - start));
    }
    const QJsonObject close = all.at(4).toObject();
    EXPECT_EQ(headerOf(close, "range_finished"), QStringLiteral("true"));
    EXPECT_EQ(headerOf(close, "file_id"), QStringLiteral("F-1"));
    const QJsonObject info = all.at(5).toObject().value("query_params").toObject();
    EXPECT_EQ(info.value("file_name").toArray().at(0).toString(), QStringLiteral("My clip"));
    // The description is expected to be empty although runShare() passes its default text, so this
    // step doesn't carry what the caller gave. Query values are recorded as a list per name, hence
    // the at(0).
    EXPECT_EQ(info.value("description").toArray().at(0).toString(), QString());
    EXPECT_EQ(info.value("file_id").toArray().at(0).toString(), QStringLiteral("F-1"));
}

// The edge case of the chunk size. Going on after a full last chunk would add an empty range from
// 1048576 to 1048576 and a second progress value.
TEST_F(IQiYi, AFileOfOneMebibyteIsOneChunk)
{
    storeToken(7200);
    replySteps();
    const ShareOutcome outcome = runShare(share(), movie(1'048'576));
    EXPECT_TRUE(outcome.success);
    const QJsonArray chunks = requestsTo(m_service.requests(), QStringLiteral("/chunks"));
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(headerOf(chunks.at(0).toObject(), "range"), QStringLiteral("0-1048576"));
    EXPECT_EQ(outcome.progress, std::vector<float>{1.0f});
}

TEST_F(IQiYi, TheTokenIsKeptRefreshedOrAskedForByTheTimeItHasLeft)
{
    struct Row {
        const char *name;
        // No value means that nothing is stored at all, which differs from a token with no time
        // left.
        std::optional<double> left;
        QString tokenPath; // empty: no token request
        QString tokenUsed;
    };
    // These rows fix the limit at one hour, with the hour itself included: 3600 s keeps the token
    // and 3599 s refreshes it. With nothing stored there is no refresh token to use, so a new one
    // is asked for.
    const Row rows[] = {
        {"an hour left", 3600, {}, "STORED"},
        {"a second short of an hour", 3599, "/api-host/api/oauth2/token", "NEW"},
        {"none stored", std::nullopt, "/api-host/api/iqiyi/authorize", "NEW"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one service and one secret store. Without clearing them, at(0) would be a
        // request of an earlier row, and the NEW token stored by the second row would be found by
        // the third.
        m_service.clear();
        m_secrets->values.clear();
        if (row.left) storeToken(*row.left);
        replySteps();
        const ShareOutcome outcome = runShare(share(), movie(1000));
        EXPECT_TRUE(outcome.success);
        const QJsonArray all = m_service.requests();
        const QString first = all.at(0).toObject().value("path").toString();
        if (row.tokenPath.isEmpty()) {
            EXPECT_EQ(first, QStringLiteral("/upload-host/openupload"));
        } else {
            EXPECT_EQ(first, row.tokenPath);
            const QJsonObject query = all.at(0).toObject().value("query_params").toObject();
            // Only the refresh route has an old refresh token to send; the row without a stored
            // token has nothing to check here.
            if (row.left) {
                EXPECT_EQ(query.value("refresh_token").toArray().at(0).toString(), QStringLiteral("REFRESH-1"));
            }
            // The new record is stored with its expiry as a moment.
            const QJsonObject stored =
                QJsonDocument::fromJson(m_secrets->values.value(QStringLiteral("iQiYiAccessToken"))).object();
            EXPECT_EQ(stored.value("access_token").toString(), QStringLiteral("NEW"));
        }
        // Looked up by path, because the open step is request 0 when the token is kept and request
        // 1 when a token request comes first.
        EXPECT_EQ(headerOf(requestsTo(all, QStringLiteral("/upload-host/openupload")).at(0).toObject(), "access_token"),
                  row.tokenUsed);
    }
}

TEST_F(IQiYi, AFailureAtAnyStepFinishesFalseOnceAndSendsNothingMore)
{
    struct Row {
        const char *step;
        QString lastPath;
    };
    const Row rows[] = {
        {"authorize", "/api-host/api/iqiyi/authorize"}, {"open", "/upload-host/openupload"},
        {"chunk", "/chunks"},                            {"close", "/upload-host/uploadfinish"},
        {"info", "/api-host/api/file/info"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.step);
        m_service.clear();
        // With no token stored each row begins at authorize, so that step can fail too and the
        // later rows have to pass through it.
        m_secrets->values.clear();
        replySteps(QString::fromLatin1(row.step));
        const ShareOutcome outcome = runShare(share(), movie(2'621'440));
        EXPECT_EQ(outcome.finishedCalls, 1);
        EXPECT_FALSE(outcome.success);
        const QJsonArray all = m_service.requests();
        ASSERT_FALSE(all.isEmpty());
        // The failing step must be the last thing sent. runShare() goes on processing events for a
        // while after the finish, so a late request would be recorded by now.
        EXPECT_EQ(all.last().toObject().value("path").toString(), row.lastPath);
        // This file takes three chunks. Comparing the last path can't tell one chunk from three,
        // so the count shows that the share stopped at the first refused one.
        if (QLatin1String(row.step) == QLatin1String("chunk")) {
            EXPECT_EQ(requestsTo(all, "/chunks").size(), 1);
        }
    }
}

TEST_F(IQiYi, NothingIsSentWithoutSettingsAFileOrASecureHost)
{
    storeToken(7200);
    replySteps();
    struct Row {
        const char *name;
        std::function<void()> prepare;
        bool withFile;
    };
    auto &defaults = platform::UserDefaults::standard();
    // The token is valid, so the first request would be the open step on the upload host, which
    // the last row leaves pointing at the scripted service. An empty request list there shows that
    // the API host is checked before anything is sent.
    const Row rows[] = {
        {"no client secret", [&] { defaults.removeObjectForKey(QStringLiteral("iQiYiClientSecret")); }, true},
        {"an empty file", [] {}, false},
        {"a plain remote API host", [&] { defaults.setObject(QStringLiteral("iQiYiAPIHost"), QStringLiteral("http://example.com")); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Called by hand to put back the settings that the row before removed or changed. It also
        // makes a new secret map, so the token must be stored again, and prepare() has to come
        // after both or its change would be undone.
        SetUp();
        storeToken(7200);
        m_service.clear();
        row.prepare();
        // Writing no bytes still creates the file, and writeFile() returns its path because zero
        // bytes written equals zero asked for. The row therefore tests an empty file and not a
        // missing one.
        const QString path = row.withFile ? movie(1000) : writeFile(m_folder.filePath(QStringLiteral("empty.mp4")), {});
        const ShareOutcome outcome = runShare(share(), path);
        EXPECT_EQ(outcome.finishedCalls, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_TRUE(m_service.requests().isEmpty());
    }
}

} // namespace
