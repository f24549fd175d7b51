#include "app/cloud/CloudObjectKeys.h"
#include "app/cloud/TransferStaging.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString nul = QString(QChar(0));

TEST(CloudObjectKeys, FormsKeysFromPlainParts)
{
    EXPECT_EQ(CloudObjectKeys::projectFileKey(QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("quiblet.plist")),
              QStringLiteral("u1/77/0123456789abcdef0123456789abcdef_quiblet.plist"));
    EXPECT_EQ(CloudObjectKeys::projectFileKey(QStringLiteral("u1"), QStringLiteral("77"), md5.toUpper(),
                                              QString::fromUtf8("Movies_\xC3\xA9t\xC3\xA9 (1).mov")),
              QString::fromUtf8("u1/77/0123456789ABCDEF0123456789ABCDEF_Movies_\xC3\xA9t\xC3\xA9 (1).mov"));
    EXPECT_EQ(CloudObjectKeys::cloudFileListKey(QStringLiteral("u1"), QStringLiteral("230101120000123")),
              QStringLiteral("u1/230101120000123/CloudSyncData.xml"));
    EXPECT_EQ(CloudObjectKeys::fileKey(QStringLiteral("u1"), QStringLiteral("77"), QStringLiteral("77_cover.png")),
              QStringLiteral("u1/77/77_cover.png"));
}

// Parts from the member service or a downloaded list that would move a key
// (and the staged file named after it) elsewhere.
TEST(CloudObjectKeys, RefusesHostileParts)
{
    const struct {
        const char *name;
        QString user, project, digest, recordPath;
    } rows[] = {
        {"empty user folder", QString(), QStringLiteral("77"), md5, QStringLiteral("a")},
        {"user folder ..", QStringLiteral(".."), QStringLiteral("77"), md5, QStringLiteral("a")},
        {"user folder .", QStringLiteral("."), QStringLiteral("77"), md5, QStringLiteral("a")},
        {"user folder with a slash", QStringLiteral("u1/../u2"), QStringLiteral("77"), md5, QStringLiteral("a")},
        {"project id with a backslash", QStringLiteral("u1"), QStringLiteral("7\\7"), md5, QStringLiteral("a")},
        {"project id ..", QStringLiteral("u1"), QStringLiteral(".."), md5, QStringLiteral("a")},
        {"empty project id", QStringLiteral("u1"), QString(), md5, QStringLiteral("a")},
        {"record path climbing", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("../../.bashrc")},
        {"record path with a folder", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("sub/a")},
        {"record path with a backslash", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("..\\a")},
        {"record path with NUL", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("a") + nul + QStringLiteral("b")},
        {"record path .", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral(".")},
        {"record path ..", QStringLiteral("u1"), QStringLiteral("77"), md5, QStringLiteral("..")},
        {"empty record path", QStringLiteral("u1"), QStringLiteral("77"), md5, QString()},
        {"MD5 too short", QStringLiteral("u1"), QStringLiteral("77"), md5.left(31), QStringLiteral("a")},
        {"MD5 too long", QStringLiteral("u1"), QStringLiteral("77"), md5 + QStringLiteral("0"), QStringLiteral("a")},
        {"MD5 not hexadecimal", QStringLiteral("u1"), QStringLiteral("77"), QString(32, QLatin1Char('g')), QStringLiteral("a")},
        {"MD5 with a slash", QStringLiteral("u1"), QStringLiteral("77"), md5.left(31) + QStringLiteral("/"), QStringLiteral("a")},
        {"no MD5", QStringLiteral("u1"), QStringLiteral("77"), QString(), QStringLiteral("a")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(CloudObjectKeys::projectFileKey(row.user, row.project, row.digest, row.recordPath).isNull());
    }
    EXPECT_TRUE(CloudObjectKeys::cloudFileListKey(QStringLiteral(".."), QStringLiteral("77")).isNull());
    EXPECT_TRUE(CloudObjectKeys::fileKey(QStringLiteral("u1"), QStringLiteral("77"), QStringLiteral("../x")).isNull());
}

TEST(CloudObjectKeys, SafeKeysAreMadeOfPlainNames)
{
    const struct {
        QString key;
        bool safe;
    } rows[] = {
        {QStringLiteral("u1/77/0123_quiblet.plist"), true},
        {QStringLiteral("single"), true},
        {QStringLiteral("u1/77/...."), true},
        {QStringLiteral("u1/77/.hidden"), true},
        {QString(), false},
        {QStringLiteral("/u1/77/a"), false},
        {QStringLiteral("u1//a"), false},
        {QStringLiteral("u1/77/"), false},
        {QStringLiteral("u1/../../etc/passwd"), false},
        {QStringLiteral("u1/./a"), false},
        {QStringLiteral("u1/77/a\\..\\..\\b"), false},
        {QStringLiteral("u1/77/a") + nul, false},
    };
    for (const auto &row : rows) EXPECT_EQ(CloudObjectKeys::isSafeKey(row.key), row.safe) << row.key.toStdString();
}

TEST(CloudObjectKeys, BucketComesFromTheUserDefaults)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QStringLiteral("MemberBucketName"));
    EXPECT_EQ(CloudObjectKeys::bucketName(), QStringLiteral("quibletvideo"));
    defaults.setObject(QStringLiteral("MemberBucketName"), QStringLiteral("staging-bucket"));
    EXPECT_EQ(CloudObjectKeys::bucketName(), QStringLiteral("staging-bucket"));
    defaults.removeObjectForKey(QStringLiteral("MemberBucketName"));
}

TEST(TransferStaging, StagingFolderLiesInTheCaches)
{
    const QString caches = qEnvironmentVariable("XDG_CACHE_HOME");
    ASSERT_FALSE(caches.isEmpty());
    EXPECT_EQ(TransferStaging::defaultCachesDirectory(), caches + QStringLiteral("/Quiblet/com.orvomobile.aws.caches"));
}

TEST(TransferStaging, StagedPathsStayInsideTheStagingFolder)
{
    const QString staging = QStringLiteral("/cache/com.orvomobile.aws.caches");
    EXPECT_EQ(TransferStaging::cachePathWithDirectory(staging, QStringLiteral("u1/77/x_a.mov")),
              staging + QStringLiteral("/u1/77/x_a.mov"));
    EXPECT_EQ(TransferStaging::cachePathWithDirectory(staging + QStringLiteral("/"), QStringLiteral("k")),
              staging + QStringLiteral("/k"));
    EXPECT_EQ(TransferStaging::partialPath(staging + QStringLiteral("/k")), staging + QStringLiteral("/k.awsobject"));
    for (const QString &key : {QStringLiteral("u1/../../../home/me/.profile"), QStringLiteral("/etc/passwd"),
                               QStringLiteral("u1/77/"), QString(), QStringLiteral("a\\..\\b")})
        EXPECT_TRUE(TransferStaging::cachePathWithDirectory(staging, key).isNull()) << key.toStdString();
    EXPECT_TRUE(TransferStaging::cachePathWithDirectory(QString(), QStringLiteral("k")).isNull());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class StagingFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(m_staging));
        ASSERT_TRUE(QDir().mkpath(m_outside));
        QFile victim(outsideFile());
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
    }
    QString staging() const { return m_staging; }
    QString outsideFile() const { return m_outside + QStringLiteral("/victim"); }
    QString outside() const { return m_outside; }

    // The partial file of `key` opens, or not; nothing outside changes either way.
    bool opens(const QString &stagedPath)
    {
        QFile file;
        const bool opened = TransferStaging::openPartialFile(m_staging, stagedPath, file);
        if (opened) file.write("data");
        return opened;
    }

private:
    QTemporaryDir m_root;
    QString m_staging = m_root.filePath(QStringLiteral("com.orvomobile.aws.caches"));
    QString m_outside = m_root.filePath(QStringLiteral("outside"));
};

TEST_F(StagingFolder, WritesThePartialFileInNewSubfolders)
{
    const QString staged = TransferStaging::cachePathWithDirectory(staging(), QStringLiteral("u1/77/x_a.mov"));
    ASSERT_TRUE(opens(staged));
    EXPECT_EQ(contentOf(TransferStaging::partialPath(staged)), "data");
    EXPECT_FALSE(TransferStaging::isStagedFile(staged));
    ASSERT_TRUE(QFile::rename(TransferStaging::partialPath(staged), staged));
    EXPECT_TRUE(TransferStaging::isStagedFile(staged));
    ASSERT_TRUE(opens(staged));   // a later download replaces the partial file
    EXPECT_EQ(contentOf(TransferStaging::partialPath(staged)), "data");
}

TEST_F(StagingFolder, NeverFollowsALinkOrLeavesTheFolder)
{
    // a folder of the key is a link out of the staging folder
    ASSERT_TRUE(QFile::link(outside(), staging() + QStringLiteral("/u1")));
    EXPECT_FALSE(opens(staging() + QStringLiteral("/u1/victim")));
    EXPECT_FALSE(opens(staging() + QStringLiteral("/u1/new/file")));
    EXPECT_FALSE(QFile::exists(outside() + QStringLiteral("/victim.awsobject")));
    EXPECT_FALSE(QFile::exists(outside() + QStringLiteral("/new")));

    // the partial file itself is a link to a file outside
    ASSERT_TRUE(QDir().mkpath(staging() + QStringLiteral("/u2/77")));
    ASSERT_TRUE(QFile::link(outsideFile(), staging() + QStringLiteral("/u2/77/k.awsobject")));
    EXPECT_FALSE(opens(staging() + QStringLiteral("/u2/77/k")));

    // a file where a folder should be, a pipe where the partial file should be
    QFile plain(staging() + QStringLiteral("/u3"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(opens(staging() + QStringLiteral("/u3/77/k")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(staging() + QStringLiteral("/pipe.awsobject")).constData(), 0600), 0);
    EXPECT_FALSE(opens(staging() + QStringLiteral("/pipe")));

    // paths that are not inside the staging folder at all
    for (const QString &path : {outsideFile(), staging() + QStringLiteral("/../outside/victim"),
                                staging() + QStringLiteral("/u4/./k"), staging(), staging() + QStringLiteral("/"),
                                staging() + QStringLiteral("-sibling/k")})
        EXPECT_FALSE(opens(path)) << path.toStdString();

    EXPECT_EQ(contentOf(outsideFile()), "keep");
    EXPECT_EQ(QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("victim")});
    // a link where a staged file should be does not count as staged
    EXPECT_FALSE(TransferStaging::isStagedFile(staging() + QStringLiteral("/u2/77/k.awsobject")));
    EXPECT_FALSE(TransferStaging::isStagedFile(staging()));
}

} // namespace

namespace {

class StagedMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QFile file;
        ASSERT_TRUE(TransferStaging::openPartialFile(m_root.path(), staged(), file));
        file.write("fetched");
        file.close();
        ASSERT_TRUE(TransferStaging::finishPartialFile(staged()));
    }
    QString staged() const { return m_root.filePath(QStringLiteral("u1/77/x_a.mov")); }
    QString path(const char *name) const { return m_root.filePath(QString::fromUtf8(name)); }

private:
    QTemporaryDir m_root;
};

TEST_F(StagedMoves, FinishedFilesMoveIntoPlace)
{
    EXPECT_TRUE(TransferStaging::isStagedFile(staged()));
    EXPECT_FALSE(QFile::exists(TransferStaging::partialPath(staged())));

    const QString target = path("project/new folder/a.mov");   // the folder does not exist yet
    ASSERT_TRUE(TransferStaging::moveStagedFile(staged(), target));
    EXPECT_EQ(contentOf(target), "fetched");
    EXPECT_FALSE(QFile::exists(staged()));
    EXPECT_FALSE(TransferStaging::moveStagedFile(staged(), target));   // nothing staged any more
    EXPECT_EQ(contentOf(target), "fetched");
}

TEST_F(StagedMoves, ReplacesTheOldTargetAndNeverWritesThroughALink)
{
    const QString outside = path("outside.txt");
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    const QString target = path("project/a.mov");
    ASSERT_TRUE(QDir().mkpath(path("project")));
    ASSERT_TRUE(QFile::link(outside, target));

    ASSERT_TRUE(TransferStaging::moveStagedFile(staged(), target));
    EXPECT_EQ(contentOf(target), "fetched");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(contentOf(outside), "keep");
}

// The staging folder lies in the Caches folder and projects in the Library
// folder: they may be on different file systems.
TEST_F(StagedMoves, MovesAcrossFileSystems)
{
    struct stat here {}, shm {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(staged()).constData(), &here) != 0
        || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/quiblet-cloud-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("project/a.mov"));
    ASSERT_TRUE(TransferStaging::moveStagedFile(staged(), target));
    EXPECT_EQ(contentOf(target), "fetched");
    EXPECT_FALSE(QFile::exists(staged()));
    EXPECT_EQ(QDir(elsewhere.filePath(QStringLiteral("project"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.mov")});
}

} // namespace
