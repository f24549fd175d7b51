#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudRecordPath.h"
#include "app/cloud/FileMD5.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(CloudRecordPath, NamesFilesByTheirPlaceAgainstTheProjectFolder)
{
    const CloudRecordPath project(QStringLiteral("77"), QStringLiteral("/Users/a/Library/Quiblet/Trip"));
    const struct {
        const char *path;
        const char *recordPath;
    } rows[] = {
        {"/Users/a/Library/Quiblet/Trip/quiblet.plist", "quiblet.plist"},
        {"/Users/a/Library/Quiblet/Trip/ABCD-1234.png", "ABCD-1234.png"},
        {"/Users/a/Movies/clip.mov", "Movies_clip.mov"},
        {"/Users/a/Library/projectCover/77_cover.png", "77_cover.png"},            // the cover keeps its name anywhere
        {"/Users/a/Library/projectCover/770_cover.png", "projectCover_770_cover.png"},
        {"/Users/a/Library/projectCover/77_cover.PNG", "projectCover_77_cover.PNG"},
        {"/Users/a/Library/Quiblet/Trip/sub/pic.png", "sub_pic.png"},
        // compared as text: another spelling of the folder gets the folder-name form
        {"/Users/a/Library/quiblet/Trip/quiblet.plist", "Trip_quiblet.plist"},
        {"/Users/a/Library/Quiblet/Trip/../Trip/quiblet.plist", "Trip_quiblet.plist"},
        {"/Users/a/Library/Quiblet/Trip//quiblet.plist", "Trip_quiblet.plist"},
        {"/Users/a/Library/Quiblet/Trip Copy/quiblet.plist", "Trip Copy_quiblet.plist"},
        {"/Users/a/M\xC3\xBCsic/\xE6\x97\x85 1.m4a", "M\xC3\xBCsic_\xE6\x97\x85 1.m4a"},
        {"/Users/a/Movies/clip.mov/", "Movies_clip.mov"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(project.recordFilePath(QString::fromUtf8(row.path)), QString::fromUtf8(row.recordPath)) << row.path;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes) byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sizes around the read block (1 MiB) and awkward names, against md5sum.
TEST(FileMD5, AgreesWithMd5sum)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        qsizetype size;
    } rows[] = {
        {"empty", 0},
        {"one byte", 1},
        {"block minus one", (1 << 20) - 1},
        {"one block", 1 << 20},
        {"block plus one", (1 << 20) + 1},
        {"three blocks and a bit", 3 * (1 << 20) + 17},
        {"name with spaces, \xC3\xA9 and \xE6\x97\x85", 4096},
        {"-starts-with-a-dash", 10},
    };
    QStringList paths;
    quint32 seed = 1;
    for (const auto &row : rows) {
        paths.append(dir.filePath(QString::fromUtf8(row.name)));
        writeFile(paths.last(), randomBytes(row.size, seed++));
    }
    const auto md5sum = quiblet::test::runTool(QStringLiteral("md5sum"), QStringList{QStringLiteral("--")} + paths);
    ASSERT_TRUE(md5sum.ok()) << md5sum.err.toStdString();
    const QList<QByteArray> lines = md5sum.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths.at(i).toStdString());
        const QString ours = FileMD5::fileMD5String(paths.at(i));
        EXPECT_EQ(ours, QString::fromLatin1(lines.at(i).left(32)));
        EXPECT_EQ(ours.size(), 32);
        EXPECT_EQ(ours, ours.toLower());
    }
}

TEST(FileMD5, GivesNoneWhenTheFileCannotBeRead)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    writeFile(target, "hello\n");
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.filePath(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    writeFile(locked, "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);   // nobody writes: must not wait

    EXPECT_EQ(FileMD5::fileMD5String(target), QStringLiteral("b1946ac92492d2347c6235b4d2611184"));
    EXPECT_EQ(FileMD5::fileMD5String(link), FileMD5::fileMD5String(target));   // a link is read through
    for (const QString &path : {dir.filePath(QStringLiteral("missing")), dangling, dir.path(), pipe,
                                QStringLiteral("/dev/zero"), QString()})
        EXPECT_TRUE(FileMD5::fileMD5String(path).isNull()) << path.toStdString();
    if (::geteuid() != 0) {
        EXPECT_TRUE(FileMD5::fileMD5String(locked).isNull());   // root reads it anyway
    }
}

TEST(CloudFileEntry, SizesComeFromLstat)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    writeFile(small, QByteArray(1000, 'x'));
    const QString big = dir.filePath(QStringLiteral("big"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(5LL << 30));   // sparse: above 4 GiB without the disk space
    }
    const QString targetName = QStringLiteral("small");
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(targetName, link));

    EXPECT_EQ(CloudFileEntry::fileSizeAtPath(small), 1000);
    EXPECT_EQ(CloudFileEntry::fileSizeAtPath(big), 5LL << 30);
    EXPECT_EQ(CloudFileEntry::fileSizeAtPath(link), targetName.size());   // the link itself
    EXPECT_EQ(CloudFileEntry::fileSizeAtPath(dir.filePath(QStringLiteral("missing"))), 0);
    EXPECT_EQ(CloudFileEntry::fileSizeAtPath(QString()), 0);
    EXPECT_EQ(CloudFileEntry::projectSize({small, big, dir.filePath(QStringLiteral("missing")), small}),
              (5LL << 30) + 2000);

    const QVariantMap entry = CloudFileEntry::entry(QStringLiteral("big"), QString(), 5LL << 30);
    EXPECT_EQ(CloudFileEntry::fileSize(entry), QStringLiteral("5368709120"));
    EXPECT_FALSE(entry.contains(CloudFileEntry::md5Key));
    EXPECT_EQ(CloudFileEntry::filePath(entry), QStringLiteral("big"));
}

} // namespace
