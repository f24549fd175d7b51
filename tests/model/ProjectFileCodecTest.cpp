// The fast project-file reader and writer agree with the platform's
// property lists and with Python's plistlib.

#include "app/model/document/ProjectFileCodec.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

// One value of each kind the tests expect to survive a round trip. The Python script in the first
// test repeats these values literally, so a change here needs the same change there.
QVariantMap sample()
{
    // The edge cases are deliberate: markup characters and an emoji in text, the smallest 64-bit
    // integer, negative zero, a float widened to double (0.10000000149011612), empty containers
    // and a key that needs escaping. The byte array is given its length because a zero byte would
    // otherwise end it at once.
    return {
        {QStringLiteral("text"), QStringLiteral("a & b < c > d \"e\" 'f' ü 😀 \t line\nnext")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("ints"), QVariantList{0, -1, qint64(1) << 40, std::numeric_limits<qint64>::min(), 7u}},
        {QStringLiteral("reals"), QVariantList{0.1, 1.0, -0.0, 12.3, 1e300, double(0.1f), -2.5e-8}},
        {QStringLiteral("flags"), QVariantList{true, false}},
        {QStringLiteral("bytes"), QByteArray("\x00\x01", 2) + QByteArray("binary") + QByteArray("\xff", 1)},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("list"), QVariantList{QVariantMap{}, QVariantList{}}},
                                               {QStringLiteral("z"), QVariantMap{{QStringLiteral("k"), 1}}}}},
        {QStringLiteral("key & <odd>"), QStringLiteral("{1920, 1080}")},
    };
}

} // namespace

TEST(ProjectFileCodecTest, WrittenFileReadsBackTheSameEverywhere)
{
    const QVariantMap value = sample();
    const QByteArray xml = ProjectFileCodec::xmlData(value);
    ASSERT_FALSE(xml.isEmpty());
    // Both readers get the same bytes, so a difference between them comes from reading and not
    // from writing.
    const QVariant platformRead = platform::PropertyList::readData(xml);
    const QVariant fastRead = ProjectFileCodec::parseXml(xml);
    // Needed before the comparison, because two invalid variants would compare equal and hide a
    // double failure.
    ASSERT_TRUE(fastRead.isValid());
    EXPECT_EQ(fastRead, platformRead);
    // Comparing with the original values as well catches an error that both readers share, or one
    // made while writing.
    EXPECT_EQ(fastRead.toMap().value(QStringLiteral("text")), value.value(QStringLiteral("text")));
    EXPECT_EQ(fastRead.toMap().value(QStringLiteral("reals")).toList(), value.value(QStringLiteral("reals")).toList());
    EXPECT_EQ(fastRead.toMap().value(QStringLiteral("bytes")), value.value(QStringLiteral("bytes")));
    // Whole reals stay reals, integers stay integers.
    EXPECT_TRUE(xml.contains("<real>1.0</real>"));
    EXPECT_TRUE(xml.contains("<integer>-1</integer>"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quiblet.plist"));
    ASSERT_TRUE(ProjectFileCodec::writeFile(path, value));
    // xmllint checks that the file is well-formed XML; --noout keeps it from printing the document
    // back.
    const auto lint = quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    EXPECT_TRUE(lint.ok()) << lint.err.toStdString();
    // Python treats 1 == 1.0 as true, so the script also checks that the type of each real is
    // float. A failed assert ends the script before it prints OK, and its traceback is what the
    // message below shows.
    const auto python = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys
p = plistlib.load(open(sys.argv[1], 'rb'))
assert p['text'] == 'a & b < c > d "e" \'f\' \u00fc \U0001F600 \t line\nnext', p['text']
assert p['ints'] == [0, -1, 1 << 40, -(1 << 63), 7]
assert p['reals'] == [0.1, 1.0, -0.0, 12.3, 1e300, 0.10000000149011612, -2.5e-8]
assert all(type(r) is float for r in p['reals'])
assert p['flags'] == [True, False] and p['bytes'] == b'\x00\x01binary\xff'
assert p['nested'] == {'list': [{}, []], 'z': {'k': 1}} and p['key & <odd>'] == '{1920, 1080}'
print('OK')
)"), {path});
    EXPECT_EQ(python.out.trimmed(), "OK") << python.err.toStdString();
}

TEST(ProjectFileCodecTest, ReadsWhatOthersWriteLikeThePlatform)
{
    // plistlib's own output, with its indentation and data lines.
    const auto python = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys
sys.stdout.buffer.write(plistlib.dumps({'a': [1, 2.5, 'x&y', True, b'0123456789' * 10, {}],
                                        'b': {'c': '', 'd': -7}, 'e': []}))
)"));
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    // A binary property list is no XML at all, so it serves as a row that the fast reader has to
    // turn down.
    const auto binary = quiblet::test::runPython(QStringLiteral(
        "import plistlib, sys\nsys.stdout.buffer.write(plistlib.dumps({'a': [1, 'x']}, fmt=plistlib.FMT_BINARY))\n"));
    ASSERT_TRUE(binary.ok()) << binary.err.toStdString();
    // Dictionaries whose keys come in changing orders, nested between one
    // another, with entities, an empty key and keys that come and go.
    const auto unsorted = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys
records = [{'b': 1, 'a': 2, 'c': {'a': 3, 'z': 4}}, {'a': 5, 'b': 6, 'c': {'z': 7}}, {'c': {}, 'b': 8},
           {'a&b': 9, 'a': 10}, {'': 11, 'b': 12}, {'b': 13, 'a': 14, 'c': {'a': 15, 'z': 16}},
           {'b': 17, 'a': 18, 'c': {'a': 19, 'z': 20}}, {'z': 21, 'b': 22}]
sys.stdout.buffer.write(plistlib.dumps(records, sort_keys=False))
)"));
    // sort_keys=False keeps the order in which the script wrote the keys, "b" before "a" in the
    // first record and the reverse in the second. By default plistlib would sort them and the row
    // would lose its point.
    ASSERT_TRUE(unsorted.ok()) << unsorted.err.toStdString();

    // A row with fast set to false asks parseXml for an invalid result. The platform's reader may
    // still understand such a text, as the binary row shows, or refuse it too.
    struct Row {
        const char *what;
        QByteArray xml;
        bool fast; // read by the fast reader itself
    };
    // The check after the loop picks the entity row as rows[3], so new rows belong behind it.
    const Row rows[] = {
        {"plistlib", python.out, true},
        {"the platform's writer", platform::PropertyList::xmlData(sample()), true},
        {"keys in changing orders", unsorted.out, true},
        {"comments, entities, blanks and CRLF",
         "<?xml version=\"1.0\"?>\r\n<!-- made by hand -->\r\n<plist version=\"1.0\"><dict>\r\n"
         "<key>t&#233;xt</key><string>&lt;&#x1F600;&gt;&amp;&quot;&apos;</string>"
         "<key>n</key><integer> 42 </integer><key>r</key><real>-1.5e3</real>"
         "<key>e</key><string/><key>f</key><false/><key>l</key><array><true></true></array>"
         "</dict></plist>\r\n",
         true},
        {"a date goes to the platform's reader",
         "<plist version=\"1.0\"><dict><key>d</key><date>2020-01-02T03:04:05Z</date></dict></plist>", false},
        {"CDATA goes to the platform's reader",
         "<plist version=\"1.0\"><string><![CDATA[a<b]]></string></plist>", false},
        {"a binary property list", binary.out, false},
        {"truncated text", "<plist version=\"1.0\"><dict><key>a</key><string>x</string>", false},
        {"an unknown element", "<plist version=\"1.0\"><dict><key>a</key><blob/></dict></plist>", false},
        {"not XML at all", "sources = ();", false},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const QVariant fast = ProjectFileCodec::parseXml(r.xml);
        const QVariant platformRead = platform::PropertyList::readData(r.xml);
        EXPECT_EQ(fast.isValid(), r.fast);
        if (r.fast) {
            EXPECT_EQ(fast, platformRead);
        }
        const QString path = dir.filePath(QStringLiteral("f%1.plist").arg(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(r.xml);
        file.close();
        // readFile has to match the platform for both kinds of row. Where parseXml gives nothing
        // this shows that the other reader was asked, and where both refuse the text the two
        // invalid results are equal.
        EXPECT_EQ(ProjectFileCodec::readFile(path), platformRead);
    }
    // Spells out the expected text, so that agreement between the readers is not the sole proof.
    // &#233; in the key becomes é, and &#x1F600; lies above U+FFFF and takes two UTF-16 units in a
    // QString.
    EXPECT_EQ(ProjectFileCodec::parseXml(rows[3].xml).toMap().value(QStringLiteral("téxt")).toString(),
              QStringLiteral("<😀>&\"'"));
}

TEST(ProjectFileCodecTest, ValuesItCannotWriteGoToThePlatformsWriter)
{
    QTemporaryDir dir;
    // XML 1.0 has no way to hold the character 7, not even as a reference. xmlData reports this
    // with empty bytes, and writeFile still succeeds through the platform's writer.
    const QVariantMap control{{QStringLiteral("bell"), QStringLiteral("a\x07z")}};
    EXPECT_TRUE(ProjectFileCodec::xmlData(control).isEmpty());
    EXPECT_TRUE(ProjectFileCodec::writeFile(dir.filePath(QStringLiteral("a.plist")), control));
    const QVariantMap nan{{QStringLiteral("n"), std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_TRUE(ProjectFileCodec::xmlData(nan).isEmpty());
    // A pointer has no property list type, so neither writer can take it. The failed write must
    // not leave a file behind.
    const QVariantMap pointer{{QStringLiteral("p"), QVariant::fromValue(static_cast<void *>(nullptr))}};
    EXPECT_FALSE(ProjectFileCodec::writeFile(dir.filePath(QStringLiteral("b.plist")), pointer));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.plist"))));
    EXPECT_FALSE(ProjectFileCodec::readFile(dir.filePath(QStringLiteral("missing.plist"))).isValid());
}

TEST(ProjectFileCodecTest, RealsReadAndWriteLikePython)
{
    // Texts of every form a writer may use: short decimals (read on a fast
    // path), long ones, exponents, signs and zeros.
    const QStringList texts{
        QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("-0.0"), QStringLiteral("2.5"),
        QStringLiteral("12.3"), QStringLiteral("0.1"), QStringLiteral("0.7"), QStringLiteral("1."),
        QStringLiteral(".5"), QStringLiteral("007.250"), QStringLiteral("123456789012345"),
        QStringLiteral("1234567890123456"), QStringLiteral("0.000000000000001"),
        QStringLiteral("0.1234567890123456789"), QStringLiteral("9007199254740993"),
        QStringLiteral("-3.14159265358979"), QStringLiteral("1e300"), QStringLiteral("-2.5e-8"),
        QStringLiteral("5E+2"), QStringLiteral("4.35"), QStringLiteral("0.30000000000000004"),
        QStringLiteral("1.7976931348623157e308"), QStringLiteral("4.9e-324"),
    };
    QByteArray xml = "<plist version=\"1.0\"><array>";
    for (const QString &text : texts)
        xml += "<real>" + text.toLatin1() + "</real>";
    xml += "</array></plist>";
    const QVariantList read = ProjectFileCodec::parseXml(xml).toList();
    // The loop below indexes read by the positions of texts, so a shorter result has to stop the
    // test here.
    ASSERT_EQ(read.size(), texts.size());

    // Written back, many times over so that values repeat, with values
    // near each other.
    QVariantList written;
    // Three rounds of the 23 texts and 600 computed values make 1869 reals. The script builds the
    // same sequence with the same expression, so order, counts and formula have to change in both
    // places together.
    for (int round = 0; round < 3; ++round) {
        for (const QVariant &value : read)
            written.append(value);
        for (int i = 0; i < 600; ++i)
            written.append(0.1 * i + round);
    }
    QTemporaryDir dir;
    const QString readPath = dir.filePath(QStringLiteral("read.txt"));
    const QString writtenPath = dir.filePath(QStringLiteral("written.plist"));
    QFile list(readPath);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < texts.size(); ++i) {
        // "%a" prints the exact bits in hexadecimal, 2.5 as 0x1.4p+1, so no decimal rounding can
        // hide a wrong last bit. That matters for texts such as 9007199254740993, which is 2^53 +
        // 1 and falls between two doubles.
        char exact[64];
        std::snprintf(exact, sizeof exact, "%a", read[i].toDouble());
        list.write(texts[i].toLatin1() + ' ' + exact + '\n');
    }
    list.close();
    ASSERT_TRUE(ProjectFileCodec::writeFile(writtenPath, written));
    // The first file compares our reading of each text with Python's float(), the second what we
    // wrote with what plistlib reads. Comparing hex() keeps -0.0 apart from 0.0, which == would
    // not.
    const auto python = quiblet::test::runPython(QStringLiteral(R"(
import plistlib, sys, math
bad = []
for line in open(sys.argv[1]):
    text, ours = line.split()
    if float(text).hex() != float.fromhex(ours).hex():
        bad.append((text, ours))
values = plistlib.load(open(sys.argv[2], 'rb'))
texts = [line.split()[0] for line in open(sys.argv[1])]
expected = []
for round in range(3):
    expected += [float(t) for t in texts] + [0.1 * i + round for i in range(600)]
if len(values) != len(expected) or any(type(v) is not float for v in values):
    bad.append('types')
bad += [(v, e) for v, e in zip(values, expected) if v.hex() != e.hex() or math.copysign(1, v) != math.copysign(1, e)]
print(bad[:5] if bad else 'OK')
)"), {readPath, writtenPath});
    EXPECT_EQ(python.out.trimmed(), "OK") << python.err.toStdString();
}

// Integers above the signed range stay unsigned and are written back as the
// same digits; texts the platform's reader refuses or reads otherwise are
// left to it (the fast reader gives nothing for them), so both give one
// answer.
TEST(ProjectFileCodecTest, IntegersAndIllFormedTextsGiveThePlatformsAnswer)
{
    const auto inPlist = [](const char *body) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n") + body + "\n</plist>\n";
    };
    // This is 2^64 - 1, above the signed maximum of 9223372036854775807. It has to arrive as
    // ULongLong, while -1 further down stays LongLong.
    const QByteArray unsignedMax = inPlist("<integer>18446744073709551615</integer>");
    const QVariant big = ProjectFileCodec::parseXml(unsignedMax);
    EXPECT_EQ(big.typeId(), QMetaType::ULongLong);
    EXPECT_EQ(big.toULongLong(), std::numeric_limits<qulonglong>::max());
    EXPECT_EQ(big, platform::PropertyList::readData(unsignedMax));
    EXPECT_TRUE(ProjectFileCodec::xmlData(big).contains("<integer>18446744073709551615</integer>"));
    EXPECT_EQ(ProjectFileCodec::parseXml(inPlist("<integer>-1</integer>")).typeId(), QMetaType::LongLong);

    // Each body is slightly off or outside what the fast reader takes: leading zeros, trailing
    // letters, padding in the middle of the data, a length that is no multiple of four, extra text
    // in a closing tag, an attribute, a date.
    const char *const leftToThePlatform[] = {
        "<integer>007</integer>",
        "<integer>12abc</integer>",
        "<real>1.5x</real>",
        "<data>QUJD=REVG</data>",
        "<data>QUJ</data>",
        "<dict><key>a</key><true/></dict junk>",
        "<dict id=\"1\"><key>a</key><true/></dict>",
        "<date>2024-01-02T03:04:05Z</date>",
    };
    // What the platform answers is not fixed here, valid or not; readData merely has to give the
    // same.
    for (const char *body : leftToThePlatform) {
        const QByteArray xml = inPlist(body);
        EXPECT_FALSE(ProjectFileCodec::parseXml(xml).isValid()) << body;
        EXPECT_EQ(ProjectFileCodec::readData(xml), platform::PropertyList::readData(xml)) << body;
    }
}
