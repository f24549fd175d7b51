#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
// Entries print as JSON in failure messages.
void PrintTo(const QVariantMap &entry, std::ostream *out)
{
    *out << QJsonDocument(QJsonObject::fromVariantMap(entry)).toJson(QJsonDocument::Compact).toStdString();
}
QT_END_NAMESPACE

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

QVariantMap fileEntry(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QVariantMap entry;
    for (const auto &[key, value] : values) entry.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return entry;
}

struct ReadRow {
    const char *name;
    QByteArray data;
    QList<QVariantMap> expected;
};

TEST(CloudFileList, ReadsOnlyTheFirstFilesAndRefusesHostileData)
{
    const QVariantMap plist = fileEntry({{"FilePath", "quiblet.plist"}, {"MD5", "0123"}, {"FileSize", "12"}});
    const QByteArray compact = "<?xml version=\"1.0\"?>\n<CloudSyncData><version>5</version><Files>"
                               "<File><FilePath>quiblet.plist</FilePath><MD5>0123</MD5><FileSize>12</FileSize></File>"
                               "</Files></CloudSyncData>\n";
    const QList<ReadRow> rows{
        {"empty data", "", {}},
        {"not XML", "CloudSyncData", {}},
        {"cut short", compact.left(compact.size() / 2), {}},
        {"a binary reply", QByteArray("\x00\x01\x02\xff\xfe", 5), {}},
        {"an empty Files", "<CloudSyncData><Files/></CloudSyncData>", {}},
        {"no Files", "<CloudSyncData><version>5</version></CloudSyncData>", {}},
        {"compact", compact, {plist}},
        {"indented with line breaks and spaces",
         "<?xml version=\"1.0\"?>\n<CloudSyncData>\n  <version>5</version>\n  <Files>\n    <File>\n"
         "      <FilePath>quiblet.plist</FilePath>\n      <MD5>0123</MD5>\n      <FileSize>12</FileSize>\n"
         "    </File>\n  </Files>\n</CloudSyncData>\n",
         {plist}},
        {"only the first Files counts",
         "<CloudSyncData><Files><File><FilePath>quiblet.plist</FilePath><MD5>0123</MD5><FileSize>12</FileSize></File>"
         "</Files><Files><File><FilePath>second.png</FilePath></File></Files></CloudSyncData>",
         {plist}},
        {"Files after other elements, children other than File ignored",
         "<CloudSyncData><version>5</version><Other><File><FilePath>no</FilePath></File></Other><Files>"
         "<Note>x</Note><File><FilePath>a</FilePath></File><file><FilePath>lower</FilePath></file></Files></CloudSyncData>",
         {fileEntry({{"FilePath", "a"}})}},
        {"an unknown element inside File becomes a key",
         "<CloudSyncData><Files><File><FilePath>a</FilePath><Extra>e</Extra><MD5></MD5></File></Files></CloudSyncData>",
         {fileEntry({{"FilePath", "a"}, {"Extra", "e"}, {"MD5", ""}})}},
        {"references and CDATA decoded",
         "<CloudSyncData><Files><File><FilePath>a&amp;b &#xE9;&lt;<![CDATA[<c>]]></FilePath></File></Files></CloudSyncData>",
         {fileEntry({{"FilePath", "a&b \xC3\xA9<<c>"}})}},
        {"a Files nested deeper is not read",
         "<CloudSyncData><Wrap><Files><File><FilePath>deep</FilePath></File></Files></Wrap></CloudSyncData>", {}},
        {"a bare DOCTYPE",
         "<!DOCTYPE CloudSyncData><CloudSyncData><Files><File><FilePath>a</FilePath></File></Files></CloudSyncData>", {}},
        {"an internal entity",
         "<!DOCTYPE CloudSyncData [<!ENTITY name \"injected\">]><CloudSyncData><Files><File><FilePath>&name;</FilePath>"
         "</File></Files></CloudSyncData>",
         {}},
        {"an external entity",
         "<!DOCTYPE CloudSyncData [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><CloudSyncData><Files><File>"
         "<FilePath>&secret;</FilePath></File></Files></CloudSyncData>",
         {}},
        {"an external DTD over the network",
         "<!DOCTYPE CloudSyncData SYSTEM \"http://127.0.0.1:9/list.dtd\"><CloudSyncData><Files><File>"
         "<FilePath>a</FilePath></File></Files></CloudSyncData>",
         {}},
        {"nested entities (billion laughs)",
         "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
         "<CloudSyncData><Files><File><FilePath>&f;</FilePath></File></Files></CloudSyncData>",
         {}},
        {"an undeclared entity", "<CloudSyncData><Files><File><FilePath>&nope;</FilePath></File></Files></CloudSyncData>", {}},
    };
    for (const ReadRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CloudFileList::filesInfoWithXMLData(row.data), row.expected);
    }
}

} // namespace
