// The community site's client and share against the scripted service on
// HTTPS: the upload form read back by Python's email parser, the record
// written after it, errors, the kept preload, and the link.

#include "tests/export-share/ShareTestSupport.h"

#include "app/export/share/TuveliaClient.h"
#include "app/export/share/TuveliaShare.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FakeService.h"
#include "tests/support/MemorySecretBackend.h"
#include "tests/support/TestCertificates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using quiblet::test::FakeService;

// The scripted service speaks HTTPS here with a certificate made for localhost, and the settings
// tell the program which authority to accept and which host to use. Shares take their token from
// the member held by m_server, while tests that use TuveliaClient directly set one themselves or
// leave it out. Upload and record update share one path and differ by method, so replies and
// checks have to name the method.
class Tuvelia : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_certificates.isValid());
        ASSERT_TRUE(m_service.isRunning());
        ASSERT_TRUE(m_folder.isValid());
        auto &defaults = platform::UserDefaults::standard();
        // The test certificate is signed by its own authority, which the program must be told of.
        // The host has to be spelled localhost, as that is the name the certificate was made for.
        defaults.setObject(QStringLiteral("networkCAFile"), m_certificates.authorityFile());
        defaults.setObject(QStringLiteral("TuveliaHost"), m_service.baseUrl(QStringLiteral("localhost")));
        // Replaced before the server and the member are created, so whatever they store goes to
        // memory.
        platform::SecretStore::setShared(
            std::make_unique<platform::SecretStore>(std::make_unique<quiblet::test::MemorySecretBackend>()));
        m_server = std::make_unique<OVServer>();
        auto member = std::make_shared<OVMember>(m_server.get());
        // The token has two hours left when the member joins the server, and the tests expect
        // TOKEN-1 in both the upload and the record.
        member->setTokenInfo({{QStringLiteral("access_token"), QStringLiteral("TOKEN-1")},
                              {QStringLiteral("expires_in"), 7200}});
        m_server->setMember(member);
        // The content holds line breaks followed by two dashes, much like a multipart delimiter,
        // so a form that isn't split at its real boundary would not read back whole. It comes to
        // 18 * 5000 = 90000 bytes.
        m_movie = writeFile(m_folder.filePath(QStringLiteral("clip.mov")), QByteArray("movie-bytes\r\n--x\r\n").repeated(5000));
        // The null note is there for the preload test, which expects the key to be gone from the
        // result.
        m_service.respond(QJsonObject{{"method", "GET"}, {"path", "/api/v1/preload"},
                                      {"body", R"({"categories": [1, 2], "note": null})"}});
    }
    void TearDown() override
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("networkCAFile"));
        defaults.removeObjectForKey(QStringLiteral("TuveliaHost"));
    }
    // Covers the POST only. The PUT that follows goes to the same path and needs a rule of its own
    // when its answer matters.
    void replyUpload(const QJsonObject &body, int status = 200)
    {
        m_service.respond(QJsonObject{{"method", "POST"}, {"path", "/api/v1/video"}, {"status", status},
                                      {"body", QString::fromUtf8(QJsonDocument(body).toJson())}});
    }
    // The body as it came over the wire, before the service split it into parts; it is needed to
    // check the length and the closing delimiter.
    static QByteArray bodyOf(const QJsonObject &record)
    {
        return QByteArray::fromBase64(record.value(QStringLiteral("body_b64")).toString().toLatin1());
    }
    // Processes events for the whole time. It serves where there is no event to wait for, such as
    // a request that must not be sent.
    static void spin(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Members are built in the order of declaration, and the service takes its certificate and key
    // files from this one, so this must stay above it.
    quiblet::test::TestCertificates m_certificates{{QStringLiteral("localhost")}};
    FakeService m_service{m_certificates.certificateFile(), m_certificates.keyFile()};
    QTemporaryDir m_folder;
    std::unique_ptr<OVServer> m_server;
    QString m_movie;
};

TEST_F(Tuvelia, TheUploadFormReadsBackAndTheRecordFollows)
{
    // The reply feeds the record written next: tags comes back as tag_list and categories as it
    // is, while member_id and vimeo_video_id must be left out.
    replyUpload({{"id", 5}, {"url", "/videos/5"}, {"tags", "a,b"}, {"member_id", 9}, {"vimeo_video_id", 3},
                 {"categories", QJsonArray{4}}});
    const ShareOutcome outcome = runShare(std::make_shared<TuveliaShare>(m_server.get()), m_movie, QStringLiteral("clip"),
                                          QStringLiteral("Quiblet Video"));
    ASSERT_EQ(outcome.finishedCalls, 1);
    EXPECT_TRUE(outcome.success);
    // The reply holds just a path, and the link is the configured host with that path added.
    EXPECT_EQ(outcome.info.value(QStringLiteral("link")).toString(),
              m_service.baseUrl(QStringLiteral("localhost")) + QStringLiteral("/videos/5"));
    EXPECT_FALSE(outcome.progress.empty());

    const QJsonArray all = m_service.requests();
    const QJsonArray uploads = requestsTo(all, QStringLiteral("/api/v1/video"));
    // Checked before the indexes are used: 0 is the form and 1 the record, so the order of the two
    // is tested as well.
    ASSERT_EQ(uploads.size(), 2); // the POST, then the PUT
    const QJsonObject post = uploads.at(0).toObject();
    ASSERT_EQ(post.value("method").toString(), QStringLiteral("POST"));
    const QJsonArray parts = post.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject file = parts.at(0).toObject();
    EXPECT_EQ(file.value("name").toString(), QStringLiteral("upload[datafile]"));
    EXPECT_EQ(file.value("filename").toString(), QStringLiteral("clip.mov"));
    EXPECT_EQ(file.value("content_type").toString(), QStringLiteral("video/quicktime"));
    QFile movie(m_movie);
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(file.value("data_b64").toString().toLatin1()), movie.readAll());
    EXPECT_EQ(parts.at(1).toObject().value("name").toString(), QStringLiteral("access_token"));
    EXPECT_EQ(QByteArray::fromBase64(parts.at(1).toObject().value("data_b64").toString().toLatin1()), "TOKEN-1");
    const QByteArray body = bodyOf(post);
    // The declared length must equal what arrived, which includes the delimiters and part headers
    // and not just the movie.
    EXPECT_EQ(headerOf(post, QStringLiteral("Content-Length")).toLongLong(), body.size());
    const QString boundary = headerOf(post, QStringLiteral("Content-Type")).section(QStringLiteral("boundary="), 1);
    // The closing delimiter ends the body, with no line break after it. The boundary is taken from
    // the header, so header and body must agree.
    EXPECT_TRUE(body.endsWith("--" + boundary.toLatin1() + "--"));

    const QJsonObject put = uploads.at(1).toObject();
    EXPECT_EQ(put.value("method").toString(), QStringLiteral("PUT"));
    EXPECT_EQ(headerOf(put, QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    EXPECT_EQ(headerOf(put, QStringLiteral("Accept")), QStringLiteral("application/json"));
    const QJsonObject json = put.value(QStringLiteral("json")).toObject();
    EXPECT_EQ(json.value("access_token").toString(), QStringLiteral("TOKEN-1"));
    const QJsonObject video = json.value("video").toObject();
    EXPECT_EQ(video.value("tuvtech_id").toInt(), 6);
    EXPECT_EQ(video.value("title").toString(), QStringLiteral("clip"));
    EXPECT_EQ(video.value("description").toString(), QStringLiteral("Quiblet Video"));
    EXPECT_EQ(video.value("tag_list").toString(), QStringLiteral("a,b"));
    EXPECT_EQ(video.value("categories").toArray(), QJsonArray{4});
    EXPECT_FALSE(video.contains("member_id"));
    EXPECT_FALSE(video.contains("vimeo_video_id"));

    // A second upload picks another boundary.
    m_service.clear();
    // This reply has a url and none of the other fields. The test looks only at the first request,
    // the form.
    replyUpload({{"url", "/videos/6"}});
    runShare(std::make_shared<TuveliaShare>(m_server.get()), m_movie);
    const QJsonObject second = requestsTo(m_service.requests(), QStringLiteral("/api/v1/video")).at(0).toObject();
    EXPECT_NE(headerOf(second, QStringLiteral("Content-Type")).section(QStringLiteral("boundary="), 1), boundary);
}

TEST_F(Tuvelia, AnAwkwardFileNameHoldsAndOnlyAPathMakesALink)
{
    // The name holds a quote, a backslash, a line break, a space and a letter outside ASCII, each
    // of which could upset a quoted header value.
    const QString awkward = writeFile(m_folder.filePath(QStringLiteral("a\"b\\c\r\nd é.mov")), QByteArray(2000, 'm'));
    // An empty path would mean that the file system refused the name, and the rows below would
    // then test something else.
    ASSERT_FALSE(awkward.isEmpty());
    struct Row {
        const char *url;
        bool link;
        int putStatus;
    };
    // Added straight after the host, the first url would turn that host into the user part of an
    // address, and the second, with its two slashes, names a host of its own. Neither may give a
    // link, though the upload still succeeds. The third is a plain path and is paired with a
    // failed record update.
    for (const Row &row : {Row{"@evil.example/x", false, 200}, Row{"//evil.example/x", false, 200},
                           Row{"/videos/7", true, 500}}) {
        SCOPED_TRACE(row.url);
        m_service.clear();
        replyUpload({{"url", QString::fromLatin1(row.url)}});
        m_service.respond(QJsonObject{{"method", "PUT"}, {"path", "/api/v1/video"}, {"status", row.putStatus},
                                      {"body", "{}"}});
        const ShareOutcome outcome = runShare(std::make_shared<TuveliaShare>(m_server.get()), awkward);
        ASSERT_EQ(outcome.finishedCalls, 1);
        // A failed record update still succeeds: the video is on the site.
        EXPECT_TRUE(outcome.success);
        // Checks that the key is present or absent, so an empty link would not count as none.
        EXPECT_EQ(outcome.info.contains(QStringLiteral("link")), row.link);
        const QJsonArray parts =
            requestsTo(m_service.requests(), QStringLiteral("/api/v1/video")).at(0).toObject().value("parts").toArray();
        ASSERT_EQ(parts.size(), 2);
        // The line break is dropped, since it would end the header line in the middle of the name.
        // The quote, the backslash and the accented letter must come back as they were.
        EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), QStringLiteral("a\"b\\cd é.mov"));
    }
}

TEST_F(Tuvelia, ErrorsCarryTheBodyAndMissingTokensSendNothing)
{
    // Used without a server or member, so the token is set by hand; the host still comes from the
    // user defaults.
    TuveliaClient client;
    client.setAccessToken(QStringLiteral("TOKEN-1"));
    m_service.respond(QJsonObject{{"method", "PUT"}, {"path", "/api/v1/video"}, {"status", 422},
                                  {"body", R"({"errors": ["title"], "gone": null})"}});
    QVariant response;
    platform::Error error;
    int answers = 0;
    client.updateVideoInfo({{"title", "x"}}, [&](const QVariant &r, const platform::Error &e) {
        response = r;
        error = e;
        ++answers;
    });
    const QDeadlineTimer deadline(10000);
    while (answers == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(answers, 1);
    // The status becomes the error's code and the text of the body goes into its domain. The
    // parsed body is handed over too, so a caller can read the single errors.
    EXPECT_EQ(error.code, 422);
    EXPECT_TRUE(error.domain.contains(QStringLiteral("errors")));
    EXPECT_EQ(response.toMap().value("errors").toList(), QVariantList{QStringLiteral("title")});
    // A null value is dropped from the map instead of being kept as an empty entry.
    EXPECT_FALSE(response.toMap().contains("gone"));

    m_service.clear();
    // Has no token, so each row below must be answered without a request.
    TuveliaClient anonymous;
    struct Row {
        const char *name;
        std::function<void(TuveliaClient &, TuveliaClient::Completion)> call;
        int code;
    };
    // The two record calls answer with code 1, the avatar and the movie with code 0. The movie row
    // also names a file that doesn't exist.
    const Row rows[] = {
        {"video record", [](TuveliaClient &c, TuveliaClient::Completion done) { c.updateVideoInfo({}, done); }, 1},
        {"member record", [](TuveliaClient &c, TuveliaClient::Completion done) { c.updateMeberInfo({}, done); }, 1},
        {"avatar", [](TuveliaClient &c, TuveliaClient::Completion done) { c.updateMemberAvatar(QImage(4, 4, QImage::Format_RGB32), done); }, 0},
        {"no movie", [](TuveliaClient &c, TuveliaClient::Completion done) { c.uploadVideo(QStringLiteral("/nonexistent.mov"), {}, done); }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with values that no row expects. Code 0 is a valid result here, so a plain
        // default could not be told from an answer that didn't come.
        platform::Error got{QStringLiteral("unanswered"), -1, {}};
        row.call(anonymous, [&got](const QVariant &, const platform::Error &e) { got = e; });
        // A fixed wait, which gives a late answer time to arrive and a stray request time to be
        // recorded before the check at the end.
        spin(100);
        EXPECT_EQ(got.code, row.code);
        EXPECT_NE(got.domain, QStringLiteral("unanswered"));
    }
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(Tuvelia, ThePreloadIsFetchedOnceAndSharedByOverlappingCalls)
{
    TuveliaClient client;
    std::vector<QVariantMap> documents;
    // The three calls are made before the event loop turns, so the later ones come in while the
    // first is still waiting for its reply.
    for (int i = 0; i < 3; ++i)
        client.loadTuveliaInfo([&documents](const QVariant &r, const platform::Error &) { documents.push_back(r.toMap()); });
    const QDeadlineTimer deadline(10000);
    while (documents.size() < 3 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(documents.size(), 3u);
    // Made after the reply is in, so this one must be served from what was kept. Together with the
    // three above it covers both ways of sharing.
    client.loadTuveliaInfo([&documents](const QVariant &r, const platform::Error &) { documents.push_back(r.toMap()); });
    spin(200);
    ASSERT_EQ(documents.size(), 4u);
    // Callers that waited and the one that came later must see the same content: two categories
    // and no note.
    for (const QVariantMap &document : documents) {
        EXPECT_EQ(document.value("categories").toList().size(), 2);
        EXPECT_FALSE(document.contains("note"));
    }
    // One request for four calls.
    EXPECT_EQ(requestsTo(m_service.requests(), QStringLiteral("/api/v1/preload")).size(), 1);
}

// Stands outside the fixture, so no service runs and no token is set. With the host removed the
// share must still answer, once and with false, and not leave its caller waiting.
TEST(TuveliaNotConfigured, AnEmptyHostFinishesFalseAtOnceAndSendsNothing)
{
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("TuveliaHost"));
    OVServer server;
    const ShareOutcome outcome = runShare(std::make_shared<TuveliaShare>(&server), QStringLiteral("/nonexistent.mov"));
    EXPECT_EQ(outcome.finishedCalls, 1);
    EXPECT_FALSE(outcome.success);
}

} // namespace
