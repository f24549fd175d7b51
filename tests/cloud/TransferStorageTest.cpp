// The transfer queue against a real S3-compatible storage (s3rver) behind
// the checking proxy: every request's signature, token and Content-MD5 are
// judged by botocore and hashlib, files go round byte for byte, stored keys
// are not sent again, three transfers run at once, a refused server fails
// fast, a process killed mid-download leaves whole targets and staged files
// the rerun takes without fetching them, and the log shows no credential.

#include "app/cloud/TransferQueue.h"
#include "app/cloud/TransferStaging.h"

#include "tests/support/S3Proxy.h"
#include "tests/support/S3Server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

using platform::net::S3Client;
using platform::net::S3ClientSettings;
using quiblet::test::FakeService;
using quiblet::test::S3Proxy;
using quiblet::test::S3Server;

namespace {

// Sends files through TransferQueue and S3Client to a recording proxy and compares what arrives
// with bytes made here. A test builds its files with makeFiles or numberedFiles, which also fix
// the storage keys, then passes them to upload or download; these set up a fresh queue and wait in
// run for its finished signal. Afterwards the test looks at the proxy's request records, the local
// targets, or the storage itself through stored. The storage is shared between tests, so keys
// carry the test's name. Rules for the proxy's service must be in place before the transfer they
// shape, and service().clear() separates one phase's records from the next.
QString md5Hex(const QByteArray &data) { return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()); }

bool writeFile(const QString &path, const QByteArray &data)
{
    // QFile does not create missing folders, so the parent path comes first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, so a caller that must tell a missing file from an
// empty one has to check for existence itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from file to file and from block to block.
QByteArray pattern(int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = 2166136261u ^ static_cast<quint32>(seed);
    for (char &byte : data) {
        // The arithmetic wraps modulo 2^32. The top byte is taken because the low byte depends on
        // nothing but itself and would repeat after at most 256 steps, making blocks of the data
        // alike.
        state = state * 16777619u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return data;
}

// Files of a cloud project and their keys, "<user>/<project>/<md5>_<name>".
struct ProjectFiles {
    // Kept in the order given to makeFiles; tests compare the paths of the finished signal with
    // this list, order included.
    QStringList paths;
    QHash<QString, QString> keys;     // path -> key
    // Indexed by key, not path, so that a download target with another path still finds its bytes
    // through its key.
    QHash<QString, QByteArray> data;  // key -> bytes

    // The returned function owns a copy of the hash, so it stays valid after this object is gone.
    // An unknown path gives a null string.
    TransferQueue::KeyFunction keyFunction() const
    {
        return [keys = keys](const QString &path) { return keys.value(path); };
    }
};

// If a file cannot be written, the result is wholly empty rather than partly filled, so checking
// the size of paths is enough to notice it.
ProjectFiles makeFiles(const QString &folder, const QString &project, const QList<QPair<QString, QByteArray>> &contents)
{
    ProjectFiles files;
    for (const auto &[name, data] : contents) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!writeFile(path, data)) return {};
        // The three values go in with one arg call, which substitutes in a single pass: a "%1"
        // inside a file name would stay as it is.
        const QString key = QStringLiteral("tester/%1/%2_%3").arg(project, md5Hex(data), name);
        files.paths.append(path);
        files.keys.insert(path, key);
        files.data.insert(key, data);
    }
    return files;
}

ProjectFiles numberedFiles(const QString &folder, const QString &project, int count)
{
    QList<QPair<QString, QByteArray>> contents;
    // Sizes and seeds differ, so no two files share contents: i = 3 gives f3.bin with 1003 pattern
    // bytes plus the project name. The name at the end makes the MD5, and with it the key, differ
    // between tests too.
    for (int i = 0; i < count; ++i) contents.append({QStringLiteral("f%1.bin").arg(i), pattern(1000 + i, i) + project.toUtf8()});
    return makeFiles(folder, project, contents);
}

struct Result {
    // A count rather than a flag, so that a signal sent twice shows up as 2. It stays 0 when the
    // wait times out.
    int finishedCount = 0;
    bool success = false;
    QStringList paths;
};

// Starts the queue and blocks in a local event loop until it finishes. The queue must be fully set
// up before this call.
Result run(TransferQueue &queue)
{
    Result result;
    QEventLoop loop;
    // Connected before start(), since finished may be emitted inside that call. The loop is the
    // context object, so the connection ends together with the local result the lambda writes to.
    QObject::connect(&queue, &TransferQueue::finished, &loop, [&](bool success, const QStringList &paths) {
        ++result.finishedCount;
        result.success = success;
        result.paths = paths;
        // A second `finished` would arrive meanwhile.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
    });
    // A queue that stalls ends the wait after 60 s with finishedCount 0 and success false, instead
    // of hanging the test run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    queue.start();
    // Skipped when start() has already emitted finished.
    if (result.finishedCount == 0) loop.exec();
    return result;
}

Result upload(const S3ClientSettings &settings, const ProjectFiles &files,
              const std::optional<QStringList> &storedKeys = std::nullopt)
{
    TransferQueue queue(std::make_shared<const S3Client>(settings));
    queue.setKeyFunction(files.keyFunction());
    // The default nullopt means that no listing is given, which is a different value from a list
    // with no keys.
    queue.setStoredKeys(storedKeys);
    queue.uploadFiles(files.paths);
    return run(queue);
}

// Here the hash maps a target path to its key, so the caller builds it from the targets and not
// from ProjectFiles::keys, which holds the source paths.
Result download(const S3ClientSettings &settings, const QStringList &targets, const QHash<QString, QString> &keys,
                const QString &caches)
{
    QDir().mkpath(caches);
    TransferQueue queue(std::make_shared<const S3Client>(settings));
    queue.setCachesDirectory(caches);
    // Capturing by reference is enough because the queue is destroyed before this function
    // returns, while keys is still alive.
    queue.setKeyFunction([&keys](const QString &path) { return keys.value(path); });
    queue.downloadFiles(targets);
    return run(queue);
}

// What the storage holds under `key`, read past the proxy; null when nothing.
std::optional<QByteArray> stored(const S3Proxy &proxy, const QString &key)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("object")));
    // Open for both directions: the client writes the object through this handle and the same
    // handle reads it back.
    if (!file.open(QIODevice::ReadWrite)) return std::nullopt;
    S3ClientSettings settings = proxy.clientSettings();
    // Going round the proxy keeps this look-up out of its request records and problems, which the
    // tests count.
    settings.endpoint = S3Server::shared().endpoint();
    // The one account s3rver knows.
    settings.credentials = {QStringLiteral("S3RVER"), QStringLiteral("S3RVER"), QString()};
    const S3Client client(settings);
    // Any unsuccessful status gives nullopt, not just that of a missing object.
    if (!S3Client::isSuccess(client.getToFile(key, file))) return std::nullopt;
    // The download leaves the position after the bytes it wrote, so reading has to begin again at
    // 0.
    file.seek(0);
    return file.readAll();
}

// Puts every file straight into the storage (the proxy forwards it).
bool putAll(S3Proxy &proxy, const ProjectFiles &files)
{
    // Uses the client directly, one file after another, so preparing a download test does not
    // depend on the queue's upload side. The first failure ends it.
    const S3Client client(proxy.clientSettings());
    for (const QString &path : files.paths) {
        const QString key = files.keys.value(path);
        if (!S3Client::isSuccess(client.putFile(key, path, md5Hex(files.data.value(key))))) return false;
    }
    return true;
}

// Object paths as the proxy sees them: "/<bucket>/<key>" encoded once.
QString wirePath(const S3Proxy &proxy, const QString &key)
{
    return QString::fromLatin1(platform::AwsSignatureV4::encodedPath(QLatin1Char('/') + proxy.clientSettings().bucket
                                                                     + QLatin1Char('/') + key));
}

// Keeps the order of the records. Transfers that overlap can arrive in any order, so callers that
// expect several paths sort both sides first.
QStringList paths(const QJsonArray &records)
{
    QStringList list;
    for (const QJsonValue &record : records) list.append(record.toObject().value(QStringLiteral("path")).toString());
    return list;
}

// Googletest builds a new fixture object for each test, so the folder and the proxy with its
// records start fresh, while S3Server::shared() serves them all.
class TransferStorage : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may rely on a
        // running server, a running proxy and a usable folder.
        ASSERT_TRUE(S3Server::shared().isRunning()) << "s3rver did not start (scripts/deps runs npm ci in tests/support/s3)";
        ASSERT_TRUE(m_proxy.isRunning());
        ASSERT_TRUE(m_dir.isValid());
    }

    // Each test its own project folder in the one bucket.
    QString project() const
    {
        // The test info is null outside a running test, so this may be called just from a test
        // body or SetUp.
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        return QString::fromLatin1(info->name());
    }

    QTemporaryDir m_dir;
    S3Proxy m_proxy{S3Server::shared()};
};

// One upload with at most one thing changed from the proxy's own client settings, and the answer
// expected for it.
struct RefusalRow {
    const char *name;
    QString accessKey;      // empty: the proxy's
    QString secret;
    QString token;
    QString region;
    bool otherMD5;          // Content-MD5 of other bytes
    int status;
    // Null marks the row that must be accepted; it selects the branch of the checks below.
    const char *problem;    // part of what the proxy reports
};

TEST_F(TransferStorage, TheProxyRefusesWhatTheStorageServiceWouldRefuse)
{
    // The first row changes nothing and must pass, which shows that each later refusal comes from
    // the single value its row changes.
    const RefusalRow rows[] = {
        {"sound", {}, {}, {}, {}, false, 200, nullptr},
        {"wrong secret", {}, QStringLiteral("other secret"), {}, {}, false, 403, "signature does not match"},
        {"other access key", QStringLiteral("AKIDOTHER"), {}, {}, {}, false, 403, "access key"},
        {"wrong token", {}, {}, QStringLiteral("other-token"), {}, false, 403, "security token"},
        {"other region", {}, {}, {}, QStringLiteral("eu-west-1"), false, 403, "region"},
        {"Content-MD5 of other bytes", {}, {}, {}, {}, true, 400, "Content-MD5"},
    };
    for (const RefusalRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Drops what earlier rows left behind, so the problems read below belong to this row.
        m_proxy.service().clear();
        S3ClientSettings settings = m_proxy.clientSettings();
        if (!row.accessKey.isEmpty()) settings.credentials.accessKeyId = row.accessKey;
        if (!row.secret.isEmpty()) settings.credentials.secretAccessKey = row.secret;
        if (!row.token.isEmpty()) settings.credentials.sessionToken = row.token;
        if (!row.region.isEmpty()) settings.region = row.region;
        // The row's name makes the bytes and the key unique, so an object stored by one row cannot
        // be mistaken for that of another.
        const QByteArray data = QByteArray("refusal ") + row.name;
        const QString path = m_dir.filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(writeFile(path, data));
        const QString key = QStringLiteral("tester/%1/%2_%3").arg(project(), md5Hex(data), QString::fromLatin1(row.name));
        const S3Client client(settings);
        // In the last row the header is the MD5 of "other" while the key and the body still belong
        // to data. The credentials are right there, hence 400 and not 403.
        EXPECT_EQ(client.putFile(key, path, md5Hex(row.otherMD5 ? QByteArray("other") : data)).statusCode, row.status);
        const QStringList problems = m_proxy.problems();
        if (row.problem) {
            EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QLatin1String(row.problem))) << problems.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(stored(m_proxy, key)) << "a refused request reached the storage";
        } else {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(stored(m_proxy, key), data);
        }
    }
}

TEST_F(TransferStorage, FiveFilesGoRoundByteForByte)
{
    // The sizes and names are edge cases: no bytes, a single zero byte (its length is given, as a
    // C string would end before it), names with a space, an accent, "+", "#" and "?" that must
    // survive URL encoding, and 5242897 bytes, an odd size that does not end on a block boundary.
    const ProjectFiles files = makeFiles(m_dir.filePath(QStringLiteral("project")), project(),
                                         {{QStringLiteral("empty.txt"), QByteArray()},
                                          {QStringLiteral("one"), QByteArray("\0", 1)},
                                          {QStringLiteral("clip é+1 (take 2).mov"), pattern(300 * 1024, 1)},
                                          {QStringLiteral("cover#?.png"), pattern(4096, 2)},
                                          {QStringLiteral("big.bin"), pattern(5 * 1024 * 1024 + 17, 3)}});
    ASSERT_EQ(files.paths.size(), 5);
    const Result sent = upload(m_proxy.clientSettings(), files);
    EXPECT_EQ(sent.finishedCount, 1);
    EXPECT_TRUE(sent.success);
    // The list follows the order of uploadFiles, although the transfers overlap and may end in
    // another order.
    EXPECT_EQ(sent.paths, files.paths);
    EXPECT_EQ(m_proxy.requests(QStringLiteral("PUT")).size(), 5);

    QStringList targets;
    QHash<QString, QString> keys;
    for (const QString &path : files.paths) {
        // A separate folder, so the originals cannot pass for downloaded files.
        targets.append(m_dir.filePath(QStringLiteral("copy/") + QFileInfo(path).fileName()));
        keys.insert(targets.last(), files.keys.value(path));
    }
    const Result fetched = download(m_proxy.clientSettings(), targets, keys, m_dir.filePath(QStringLiteral("caches")));
    EXPECT_EQ(fetched.finishedCount, 1);
    EXPECT_TRUE(fetched.success);
    EXPECT_EQ(fetched.paths, targets);
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        // Needed for empty.txt: readFile gives the same empty bytes for a missing file, so the
        // comparison alone would not notice its absence.
        EXPECT_TRUE(QFileInfo(target).isFile());
        EXPECT_EQ(readFile(target), files.data.value(keys.value(target)));
    }
    // Five files and five requests: nothing was fetched twice or retried.
    EXPECT_EQ(m_proxy.requests(QStringLiteral("GET")).size(), 5);
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ListedKeysAreNotSentAgain)
{
    const ProjectFiles files = numberedFiles(m_dir.path(), project(), 5);
    // The queue is told that f1 and f4 are stored although they are not. Had it sent them anyway,
    // both the request list and the storage would show it.
    const QStringList listed{files.keys.value(files.paths[1]), files.keys.value(files.paths[4])};
    const Result result = upload(m_proxy.clientSettings(), files, listed);
    EXPECT_TRUE(result.success);
    // Skipped files still count as done and appear in the result.
    EXPECT_EQ(result.paths, files.paths);
    QStringList expectedPaths;
    for (const int i : {0, 2, 3}) expectedPaths.append(wirePath(m_proxy, files.keys.value(files.paths[i])));
    QStringList sentPaths = paths(m_proxy.requests(QStringLiteral("PUT")));
    sentPaths.sort();
    expectedPaths.sort();
    EXPECT_EQ(sentPaths, expectedPaths);
    // The storage never got them.
    for (const QString &key : listed) EXPECT_FALSE(stored(m_proxy, key)) << key.toStdString();
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ThreeTransfersRunAtOnceInEachDirection)
{
    // Seven files are more than two full rounds of three, so a freed slot has to be filled again.
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), project(), 7);
    QStringList targets;
    QHash<QString, QString> keys;
    for (const QString &path : files.paths) {
        targets.append(m_dir.filePath(QStringLiteral("copy/") + QFileInfo(path).fileName()));
        keys.insert(targets.last(), files.keys.value(path));
    }
    // PUT comes first because the GET round downloads the objects it stored.
    for (const char *method : {"PUT", "GET"}) {
        SCOPED_TRACE(method);
        m_proxy.service().clear();
        // Each request long enough for the queue to fill every slot.
        m_proxy.service().respond({{QStringLiteral("method"), QLatin1String(method)}, {QStringLiteral("delay"), 0.3}});
        const Result result = qstrcmp(method, "PUT") == 0
            ? upload(m_proxy.clientSettings(), files)
            : download(m_proxy.clientSettings(), targets, keys, m_dir.filePath(QStringLiteral("caches")));
        EXPECT_TRUE(result.success);
        EXPECT_EQ(m_proxy.requests(QLatin1String(method)).size(), 7);
        // Equality checks both sides: a lower peak means idle slots, a higher one a broken limit.
        EXPECT_EQ(m_proxy.peakConcurrency(), TransferQueue::kMaxInFlight);
    }
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

TEST_F(TransferStorage, ARefusedServerFailsWithinFiveSeconds)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), project(), 2);
    S3ClientSettings settings = m_proxy.clientSettings();
    // The retries and their waits as shipped, against a port nobody holds.
    settings.retryDelaysMs = S3ClientSettings().retryDelaysMs;
    {
        // Takes a free port just to learn its address. The service is destroyed at the end of this
        // block, so later connections to that address are refused.
        const FakeService closed;
        ASSERT_TRUE(closed.isRunning());
        settings.endpoint = closed.baseUrl();
    }
    QStringList targets;
    QHash<QString, QString> keys;
    for (const QString &path : files.paths) {
        targets.append(m_dir.filePath(QStringLiteral("copy/") + QFileInfo(path).fileName()));
        keys.insert(targets.last(), files.keys.value(path));
    }
    for (const bool isUpload : {true, false}) {
        SCOPED_TRACE(isUpload ? "upload" : "download");
        QElapsedTimer clock;
        clock.start();
        const Result result = isUpload ? upload(settings, files)
                                       : download(settings, targets, keys, m_dir.filePath(QStringLiteral("caches")));
        // `run` waits 200 ms after `finished` for a second one.
        EXPECT_LT(clock.elapsed() - 200, 5000);
        EXPECT_EQ(result.finishedCount, 1);
        EXPECT_FALSE(result.success);
    }
    // A failed download must not leave even an empty file at its target.
    for (const QString &target : targets) EXPECT_FALSE(QFileInfo::exists(target));
}

// The kill test's child: one download queue over the proxy.
QString writeChildJob(const QString &path, const S3ClientSettings &settings, const QString &caches,
                      const QStringList &targets, const QHash<QString, QString> &keys)
{
    QJsonArray entries;
    for (const QString &target : targets) entries.append(QJsonObject{{QStringLiteral("target"), target}, {QStringLiteral("key"), keys.value(target)}});
    // The names must match those TransferChildMain.cpp reads, where a missing one becomes empty
    // text. Path style and retry delays are not passed: the child sets the first itself and keeps
    // the default of the second.
    const QJsonObject job{{QStringLiteral("endpoint"), settings.endpoint},
                          {QStringLiteral("bucket"), settings.bucket},
                          {QStringLiteral("region"), settings.region},
                          {QStringLiteral("accessKey"), settings.credentials.accessKeyId},
                          {QStringLiteral("secretKey"), settings.credentials.secretAccessKey},
                          {QStringLiteral("token"), settings.credentials.sessionToken},
                          {QStringLiteral("caches"), caches},
                          {QStringLiteral("files"), entries}};
    // An empty result makes the child fail to open its job file and exit with status 2.
    return writeFile(path, QJsonDocument(job).toJson()) ? path : QString();
}

// Polls until `done` holds or 20 s pass.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once. The
    // sleep blocks this thread and runs no event loop, so whatever done() watches must advance in
    // another thread or process.
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QThread::msleep(50);
    }
    return true;
}

TEST_F(TransferStorage, AKilledDownloadLeavesWholeTargetsAndTheRerunTakesTheStagedFiles)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), project(), 4);
    ASSERT_TRUE(putAll(m_proxy, files));
    const QString caches = m_dir.filePath(QStringLiteral("caches"));
    ASSERT_TRUE(QDir().mkpath(caches));
    QStringList targets;
    QHash<QString, QString> keys;
    for (const QString &path : files.paths) {
        targets.append(m_dir.filePath(QStringLiteral("copy/") + QFileInfo(path).fileName()));
        keys.insert(targets.last(), files.keys.value(path));
        // Old contents in place first, so the checks after the kill can tell an untouched target
        // from a replaced one and from a mixture of both.
        ASSERT_TRUE(writeFile(targets.last(), "old " + QFileInfo(path).fileName().toUtf8()));
    }
    // The last file's reply stops after its first bytes.
    const QString heldKey = keys.value(targets.last());
    m_proxy.service().clear();
    // The held file, f3.bin, has more than 1003 bytes, so a reply that stops after 100 cannot
    // complete it. The rule matches its path alone and lets the other three through.
    m_proxy.service().respond({{QStringLiteral("method"), QStringLiteral("GET")},
                               {QStringLiteral("path"), wirePath(m_proxy, heldKey)},
                               {QStringLiteral("times"), 1},
                               {QStringLiteral("hold_after"), 100},
                               {QStringLiteral("hold"), 60}});

    QProcess child;
    // The child's output appears in the test's own output, which helps when it fails to start its
    // work.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString job = writeChildJob(m_dir.filePath(QStringLiteral("job.json")), m_proxy.clientSettings(), caches, targets, keys);
    child.start(QStringLiteral(QUIBLET_TRANSFER_CHILD), {job});
    ASSERT_TRUE(child.waitForStarted());
    const QString heldPartial = TransferStaging::partialPath(TransferStaging::cachePathWithDirectory(caches, heldKey));
    // True once the three other files are staged, the held file's partial exists and the proxy has
    // seen its request. Killing earlier could leave more than one file to fetch and break the
    // exact request list expected of the rerun.
    const bool holding = waitFor([&] {
        // Stops before the last target: with four targets i runs over 0, 1 and 2.
        for (int i = 0; i + 1 < targets.size(); ++i) {
            if (!TransferStaging::isStagedFile(TransferStaging::cachePathWithDirectory(caches, keys.value(targets[i])))) return false;
        }
        return QFileInfo::exists(heldPartial)
            && paths(m_proxy.requests(QStringLiteral("GET"))).contains(wirePath(m_proxy, heldKey));
    });
    // The held reply's first bytes reach the child meanwhile.
    QThread::msleep(300);
    child.kill();
    // The process must be gone before its files are read, or they might still change.
    child.waitForFinished();
    // Checked after the kill, so that a failure does not return with the child still running.
    ASSERT_TRUE(holding) << "the child never reached the held reply";

    for (const QString &target : targets) {
        // A target may have been replaced or not by the time of the kill; both are fine, but it
        // must be one whole version.
        const QByteArray now = readFile(target);
        EXPECT_TRUE(now == "old " + QFileInfo(target).fileName().toUtf8() || now == files.data.value(keys.value(target)))
            << target.toStdString();
    }
    // Hidden files are listed too, so a temporary file left beside the targets would raise the
    // count above four.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("copy"))).entryList(QDir::Files | QDir::Hidden).size(), targets.size());

    // Removes the hold rule and the child's requests. The rerun below must get the same caches
    // folder, as that is where the staged files lie.
    m_proxy.service().clear();
    const Result rerun = download(m_proxy.clientSettings(), targets, keys, caches);
    EXPECT_TRUE(rerun.success);
    // Only the file that was cut short is fetched again.
    EXPECT_EQ(paths(m_proxy.requests(QStringLiteral("GET"))), QStringList{wirePath(m_proxy, heldKey)});
    for (const QString &target : targets) EXPECT_EQ(readFile(target), files.data.value(keys.value(target))) << target.toStdString();
    EXPECT_EQ(m_proxy.problems(), QStringList());
}

// Every message Qt logs while it is alive, from any thread, with every
// quiblet category switched on.
class LogCapture {
public:
    // Qt's message handler is a plain function pointer without user data, so the lines live in
    // static members. That allows one capture at a time: a second would clear the lines of the
    // first.
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quiblet.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        // An empty rule string takes back the rules set in the constructor, so later tests log as
        // before.
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines()
    {
        // The handler may be running in a worker thread, so the list is copied under the lock.
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Must not log anything itself: the mutex is not recursive, and a nested message would block
    // on it. The previous handler is not called, so captured messages do not reach the console.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        const QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }

    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

TEST_F(TransferStorage, TheLogShowsNoSecretTokenOrSignature)
{
    const ProjectFiles files = numberedFiles(m_dir.filePath(QStringLiteral("project")), project(), 3);
    QStringList targets;
    QHash<QString, QString> keys;
    for (const QString &path : files.paths) {
        targets.append(m_dir.filePath(QStringLiteral("copy/") + QFileInfo(path).fileName()));
        keys.insert(targets.last(), files.keys.value(path));
    }
    // Declared outside the block so the lines outlive the capture, and the checks run with the
    // normal handler restored.
    QStringList lines;
    {
        const LogCapture capture;
        // Retried failures, a dropped connection and a refusal log too.
        m_proxy.service().respond({{QStringLiteral("method"), QStringLiteral("PUT")}, {QStringLiteral("times"), 1}, {QStringLiteral("status"), 503}});
        // With the rule above, one PUT gets a 503 and one loses its connection. The upload must
        // still succeed, which it can do only by retrying, and the retries are what should log.
        m_proxy.service().respond({{QStringLiteral("method"), QStringLiteral("PUT")}, {QStringLiteral("times"), 1}, {QStringLiteral("drop"), true}});
        EXPECT_TRUE(upload(m_proxy.clientSettings(), files).success);
        m_proxy.service().respond({{QStringLiteral("method"), QStringLiteral("GET")}, {QStringLiteral("times"), 1}, {QStringLiteral("status"), 429}});
        EXPECT_TRUE(download(m_proxy.clientSettings(), targets, keys, m_dir.filePath(QStringLiteral("caches"))).success);
        S3ClientSettings wrong = m_proxy.clientSettings();
        wrong.credentials.secretAccessKey = QStringLiteral("another secret");
        // A new caches folder, because files staged by the download before would spare this one
        // its requests, and with them the refusal.
        EXPECT_FALSE(download(wrong, targets, keys, m_dir.filePath(QStringLiteral("caches2"))).success);
        lines = LogCapture::lines();
    }
    ASSERT_FALSE(lines.isEmpty()) << "nothing was logged, so nothing was checked";
    const auto credentials = S3Proxy::testCredentials();
    // The two header fragments catch an Authorization header written to the log whole, whatever
    // its values are.
    QStringList secrets{credentials.secretAccessKey, credentials.sessionToken, QStringLiteral("another secret"),
                        QStringLiteral("Signature="), QStringLiteral("Credential=")};
    for (const QJsonValue &record : m_proxy.service().requests()) {
        const QString authorization = quiblet::test::recordHeader(record.toObject(), QStringLiteral("Authorization"));
        // Takes what follows "Signature=", so each signature really sent is looked for on its own.
        // A request without that text adds an empty string.
        secrets.append(authorization.section(QStringLiteral("Signature="), 1));
    }
    for (const QString &line : lines) {
        for (const QString &secret : secrets) {
            // Every string contains the empty one, so an empty entry would fail on each line.
            if (secret.isEmpty()) continue;
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
            // A token or signature in a logged URL would be percent-encoded, where "/" reads "%2F"
            // and a plain search finds nothing.
            EXPECT_FALSE(line.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret)))) << line.toStdString();
        }
    }
}

} // namespace
