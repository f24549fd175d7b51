// The cloud file list reader over damaged and hostile lists (they come from
// the network), built with AddressSanitizer and UndefinedBehaviorSanitizer.

#include "app/cloud/CloudFileList.h"
#include "tests/cloud/EntryPrinting.h"

#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Feeds fixed and randomly damaged XML to CloudFileList::filesInfoWithXMLData and checks the list
// that comes back. The first test pairs inputs with the exact maps expected; a refused document
// and one with nothing to read both show as an empty list. The second mangles a good list with a
// seeded generator and checks just an upper bound on the entries, leaving memory errors to the
// sanitizers. Expected values are built here as strings, so a FileSize is compared as the text
// "12", not as a number.
QVariantMap fileEntry(std::initializer_list<std::pair<const char *, const char *>> values)
{
    QVariantMap entry;
    for (const auto &[key, value] : values) entry.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return entry;
}

struct ReadRow {
    const char *name;
    // Built from a literal, the bytes end at the first zero, so data that contains one needs its
    // length given, as the binary row does.
    QByteArray data;
    QList<QVariantMap> expected;
};

TEST(CloudFileListRead, ReadsOnlyTheFirstFilesAndRefusesHostileData)
{
    const QVariantMap plist = fileEntry({{"FilePath", "quiblet.plist"}, {"MD5", "0123"}, {"FileSize", "12"}});
    // Used whole and cut in half. It has 174 bytes, so the half ends after 87, inside the FilePath
    // text just behind "quiblet": the entry is begun but not closed, and nothing of it may be
    // returned.
    const QByteArray compact = "<?xml version=\"1.0\"?>\n<CloudSyncData><version>5</version><Files>"
                               "<File><FilePath>quiblet.plist</FilePath><MD5>0123</MD5><FileSize>12</FileSize></File>"
                               "</Files></CloudSyncData>\n";
    // The row with a bare DOCTYPE holds an otherwise sound list and still expects nothing, so the
    // declaration itself is grounds for refusal, before any entity is used. In the nested row each
    // level repeats the one before ten times: a is 10 characters, b 100, and f would expand to
    // 1,000,000.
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
        // Compares the number of entries, their order and all keys, so an extra key in a map fails
        // as well.
        EXPECT_EQ(CloudFileList::filesInfoWithXMLData(row.data), row.expected);
    }
}

// Bytes changed, cut and repeated at random in a good list: every answer
// is a list (possibly empty), never a crash or a read out of bounds.
TEST(CloudFileListRead, SurvivesDamagedLists)
{
    // Two entries, one with a reference and an empty MD5, so that damage can also fall on those
    // forms.
    const QByteArray good = "<?xml version=\"1.0\"?>\n<CloudSyncData><version>5</version><Files>"
                            "<File><FilePath>quiblet.plist</FilePath><MD5>0123</MD5><FileSize>12</FileSize></File>"
                            "<File><FilePath>a&amp;b</FilePath><MD5></MD5><FileSize>1</FileSize></File>"
                            "</Files></CloudSyncData>\n";
    // The fixed seed gives the same 3000 damaged lists in every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = good;
        // bounded(4) yields 0 to 3, so a round makes one to four changes, each on top of the last.
        const int changes = 1 + generator.bounded(4);
        for (int i = 0; i < changes; ++i) {
            const int at = generator.bounded(static_cast<int>(damaged.size()));
            switch (generator.bounded(3)) {
            // The whole byte range, so zero bytes and invalid UTF-8 occur too.
            case 0: damaged[at] = static_cast<char>(generator.bounded(256)); break;
            case 1: damaged.truncate(at); break;
            // Repeats up to 39 bytes in place; mid stops at the end of the data. Six bytes taken
            // at a "<File>" turn it into "<File><File>".
            default: damaged.insert(at, damaged.mid(at, generator.bounded(40))); break;
            }
            // Cutting at position 0 leaves nothing, and the next round of this loop needs a size
            // above zero to draw a position from.
            if (damaged.isEmpty()) break;
        }
        const auto entries = CloudFileList::filesInfoWithXMLData(damaged);
        // An entry comes from a File element, so the start tags left in the damaged bytes limit
        // the answer: at most 2 while both are intact and none is repeated. A refused list gives
        // 0, which also passes.
        EXPECT_LE(entries.size(), damaged.count("<File>"));
    }
}

} // namespace
