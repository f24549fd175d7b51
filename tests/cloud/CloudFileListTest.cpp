#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "tests/cloud/EntryPrinting.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString md5A = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString md5B = QStringLiteral("fedcba9876543210fedcba9876543210");

QList<QVariantMap> awkwardEntries()
{
    return {
        CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5A, 1234),
        CloudFileEntry::entry(QStringLiteral("Movies_a&b <c> \"d\" 'e'.mov"), md5B, 5368709120LL),
        CloudFileEntry::entry(QString::fromUtf8("Urlaub_\xC3\xA9t\xC3\xA9 \xE6\x97\x85\xE8\xA1\x8C \xF0\x9F\x8E\xAC.mov"), md5A, 0),
        CloudFileEntry::entry(QStringLiteral("missing.png"), QString(), 0),            // no MD5: no element
        CloudFileEntry::entry(QStringLiteral("  spaced\tname\r\n.txt  "), md5B, 7),
        CloudFileEntry::entry(QStringLiteral(""), QStringLiteral(""), 1),               // empty values
        CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5B, 1234),            // same record path twice
    };
}

TEST(CloudFileList, WritesTheDeclarationAndTheRootOnOneLine)
{
    const QList<QVariantMap> entries{CloudFileEntry::entry(QStringLiteral("quiblet.plist"), md5A, 12),
                                     CloudFileEntry::entry(QStringLiteral("77_cover.png"), QString(), 0),
                                     CloudFileEntry::entry(QStringLiteral("a"), QStringLiteral(""), 1)};
    EXPECT_EQ(CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1700000000")),
              "<?xml version=\"1.0\"?>\n<CloudSyncData><version>1700000000</version><Files>"
              "<File><FilePath>quiblet.plist</FilePath><MD5>" + md5A.toLatin1() + "</MD5><FileSize>12</FileSize></File>"
              "<File><FilePath>77_cover.png</FilePath><FileSize>0</FileSize></File>"
              "<File><FilePath>a</FilePath><MD5></MD5><FileSize>1</FileSize></File>"
              "</Files></CloudSyncData>\n");
    EXPECT_EQ(CloudFileList::xmlDataWithFilesInfo({}, QString()),
              "<?xml version=\"1.0\"?>\n<CloudSyncData><version></version><Files></Files></CloudSyncData>\n");
}

// xmllint finds the list well-formed, and Python's XML reader (not ours)
// finds every value as written.
TEST(CloudFileList, OtherReadersReadWhatWeWrite)
{
    const QList<QVariantMap> entries = awkwardEntries();
    const QByteArray xml = CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1700000000"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CloudSyncData.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();

    const auto lint = quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    EXPECT_TRUE(lint.ok()) << lint.err.toStdString();

    const auto python = quiblet::test::runPython(QStringLiteral(
        "import json, sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "print(json.dumps({'root': root.tag, 'version': root.findtext('version'),\n"
        "  'files': [{child.tag: child.text or '' for child in f} for f in root.find('Files')]}))\n"),
        {path});
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.out).object();
    EXPECT_EQ(read.value(QStringLiteral("root")).toString(), QStringLiteral("CloudSyncData"));
    EXPECT_EQ(read.value(QStringLiteral("version")).toString(), QStringLiteral("1700000000"));
    const QJsonArray files = read.value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files.at(i).toObject().toVariantMap(), entries.at(i));
    }
}

TEST(CloudFileList, ReadsBackWhatItWrites)
{
    const QList<QVariantMap> entries = awkwardEntries();
    const auto read = CloudFileList::filesInfoWithXMLData(CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("9")));
    ASSERT_EQ(read.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) EXPECT_EQ(read.at(i), entries.at(i)) << i;
    EXPECT_FALSE(read.at(3).contains(CloudFileEntry::md5Key));
    EXPECT_EQ(CloudFileEntry::fileSize(read.at(1)), QStringLiteral("5368709120"));
}

// A name XML 1.0 cannot carry would make the whole list unreadable; only
// its entry stays out.
TEST(CloudFileList, LeavesOutEntriesXmlCannotCarry)
{
    const QList<QVariantMap> entries{
        CloudFileEntry::entry(QStringLiteral("before.png"), md5A, 1),
        CloudFileEntry::entry(QStringLiteral("bell\x07.png"), md5A, 2),
        CloudFileEntry::entry(QString(QChar(0xD800)) + QStringLiteral("lone.png"), md5A, 3),
        CloudFileEntry::entry(QStringLiteral("nul") + QChar(0) + QStringLiteral(".png"), md5A, 4),
        CloudFileEntry::entry(QStringLiteral("after.png"), md5B, 5),
    };
    const auto read = CloudFileList::filesInfoWithXMLData(CloudFileList::xmlDataWithFilesInfo(entries, QStringLiteral("1")));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0), entries.at(0));
    EXPECT_EQ(read.at(1), entries.at(4));
}

} // namespace
