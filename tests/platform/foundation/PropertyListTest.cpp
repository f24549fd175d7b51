/*
 * Checks property list reading and writing against Python's plistlib as an independent reference,
 * so that a mistake shared by our writer and reader can't hide. One sample document is written by
 * us and read by Python, then read back by us; Python-made XML and binary files go the opposite
 * way. The remaining tests cover refusal of bad input, files left intact by a failed write,
 * owner-only permissions, and the limits of dates and integers. A failed read shows as an invalid
 * QVariant, a failed write as false or empty data.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using platform::PropertyList;
using quiblet::test::runPython;

namespace {

// Holds values that are easily damaged: text needing XML escapes, empty containers, a leap day,
// and bytes that include a NUL. The byte array is given its length, 11, because a constructor
// measuring the literal would stop at the first byte.
QVariantMap sampleDocument()
{
    QVariantMap nested{{QStringLiteral("emptyList"), QVariantList{}},
                       {QStringLiteral("emptyDict"), QVariantMap{}},
                       {QStringLiteral("list"), QVariantList{1, 2.5, QStringLiteral("three"), true}}};
    // The value of "big" is 2^53 + 1, which a double cannot hold, so a detour through floating
    // point would change it. "wholeReal" must stay a real although its text could pass for an
    // integer.
    return QVariantMap{
        {QStringLiteral("string"), QStringLiteral("Grüße 日本 <&>")},
        {QStringLiteral("integer"), qint64(-42)},
        {QStringLiteral("big"), qint64(9007199254740993LL)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("wholeReal"), 2.0},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff payload", 11)},
        {QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(12, 30, 15), QTimeZone::utc())},
        {QStringLiteral("nested"), nested},
    };
}

// Python prints each value as "key: type repr", sorted by key path.
const char kDescribe[] = R"PY(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    root = plistlib.load(f)
def walk(prefix, v):
    if isinstance(v, dict):
        print(prefix, 'dict', len(v))
        for k in sorted(v): walk(prefix + '/' + k, v[k])
    elif isinstance(v, list):
        print(prefix, 'list', len(v))
        for i, x in enumerate(v): walk(prefix + '/' + str(i), x)
    else:
        print(prefix, type(v).__name__, repr(v))
walk('', root)
)PY";

} // namespace

TEST(PropertyList, PythonReadsWhatWeWriteWithTheSameTypesAndValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.plist"));
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDocument()));

    // The file path reaches the script as sys.argv[1]. A script that fails is reported with its
    // error output before any line is compared.
    const auto result = runPython(QString::fromUtf8(kDescribe), {path});
    ASSERT_TRUE(result.ok()) << result.err.constData();
    const QString out = QString::fromUtf8(result.out);
    // These are Python's repr forms, hence the doubled backslashes. The type name matters as much
    // as the value: a boolean written as an integer would print "int 1" and not "bool True".
    const QStringList expected = {
        QStringLiteral("/big int 9007199254740993"),
        QStringLiteral("/data bytes b'\\x00\\x01\\xff payload'"),
        QStringLiteral("/date datetime datetime.datetime(2024, 2, 29, 12, 30, 15)"),
        QStringLiteral("/integer int -42"),
        QStringLiteral("/nested/emptyDict dict 0"),
        QStringLiteral("/nested/emptyList list 0"),
        QStringLiteral("/nested/list/0 int 1"),
        QStringLiteral("/nested/list/1 float 2.5"),
        QStringLiteral("/nested/list/2 str 'three'"),
        QStringLiteral("/nested/list/3 bool True"),
        QStringLiteral("/no bool False"),
        QStringLiteral("/real float 0.1"),
        QStringLiteral("/string str 'Grüße 日本 <&>'"),
        QStringLiteral("/wholeReal float 2.0"),
        QStringLiteral("/yes bool True"),
    };
    // Only the presence of each line is tested, so the dict and list summary lines not named here
    // may appear freely.
    for (const QString &line : expected) EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
}

TEST(PropertyList, RoundTripsThroughOurOwnReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.plist"));
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDocument()));
    const QVariantMap back = PropertyList::readFile(path).toMap();
    const QVariantMap original = sampleDocument();
    // Stops here on a mismatch, since the lookups below would only repeat the failure for a
    // missing key.
    ASSERT_EQ(back.keys(), original.keys());
    EXPECT_EQ(back.value("string").toString(), original.value("string").toString());
    // Types are checked beside values because QVariant converts on request: toLongLong would also
    // accept a real or a string.
    EXPECT_EQ(back.value("integer").typeId(), QMetaType::LongLong);
    EXPECT_EQ(back.value("big").toLongLong(), 9007199254740993LL);
    EXPECT_EQ(back.value("real").typeId(), QMetaType::Double);
    EXPECT_EQ(back.value("real").toDouble(), 0.1);
    EXPECT_EQ(back.value("wholeReal").typeId(), QMetaType::Double);
    EXPECT_EQ(back.value("yes").typeId(), QMetaType::Bool);
    EXPECT_EQ(back.value("data").toByteArray(), original.value("data").toByteArray());
    EXPECT_EQ(back.value("date").toDateTime(), original.value("date").toDateTime());
    EXPECT_EQ(back.value("nested").toMap().value("list").toList().size(), 4);
}

TEST(PropertyList, ReadsWhatPythonWritesInXmlAndBinary)
{
    QTemporaryDir dir;
    // The raw literal hands Python its own backslash escapes untouched. One document is dumped
    // twice, as XML to the first path and as binary to the second.
    const char script[] = R"PY(
import plistlib, sys, datetime
doc = {'name': 'Ünïcode', 'count': 7, 'ratio': 0.25, 'flag': True, 'blob': b'\x01\x02',
       'when': datetime.datetime(2020, 1, 2, 3, 4, 5), 'items': [{'x': 1}, [], {}]}
for path, fmt in ((sys.argv[1], plistlib.FMT_XML), (sys.argv[2], plistlib.FMT_BINARY)):
    with open(path, 'wb') as f: plistlib.dump(doc, f, fmt=fmt)
)PY";
    const QString xml = dir.filePath(QStringLiteral("x.plist"));
    const QString binary = dir.filePath(QStringLiteral("b.plist"));
    ASSERT_TRUE(runPython(QString::fromUtf8(script), {xml, binary}).ok());
    // Both names end in .plist, so the reader has to tell the formats apart by content, and both
    // must give identical values and types.
    for (const QString &path : {xml, binary}) {
        const QVariantMap doc = PropertyList::readFile(path).toMap();
        EXPECT_EQ(doc.value("name").toString(), QStringLiteral("Ünïcode"));
        EXPECT_EQ(doc.value("count").toLongLong(), 7);
        EXPECT_EQ(doc.value("count").typeId(), QMetaType::LongLong);
        EXPECT_EQ(doc.value("ratio").toDouble(), 0.25);
        EXPECT_EQ(doc.value("ratio").typeId(), QMetaType::Double);
        EXPECT_TRUE(doc.value("flag").toBool());
        EXPECT_EQ(doc.value("blob").toByteArray(), QByteArray("\x01\x02"));
        // Python's datetime carries no zone here; the reader has to take it as UTC.
        EXPECT_EQ(doc.value("when").toDateTime(),
                  QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
        const QVariantList items = doc.value("items").toList();
        // Guards the indexing below, which is out of range on an empty list.
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].toMap().value("x").toLongLong(), 1);
    }
}

TEST(PropertyList, MalformedMissingAndTruncatedInputReadsAsNone)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.plist"));
    ASSERT_TRUE(PropertyList::writeFile(good, sampleDocument()));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();

    EXPECT_FALSE(PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist"))).isValid());
    // Covers empty input, plain text, a binary header alone, a header followed by junk, a valid
    // document cut at half and at 60 bytes, and XML whose dict is never closed. A partial result
    // is not acceptable for any of them: the reader must return an invalid value, not the keys it
    // got through.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a property list"),
        QByteArray("bplist00"),
        QByteArray("bplist00\xff\xff\xff\xff\xff\xff\xff\xff", 16),
        whole.left(whole.size() / 2),
        whole.left(60),
        QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key></plist>"),
    };
    for (const QByteArray &bytes : cases) EXPECT_FALSE(PropertyList::readData(bytes).isValid()) << bytes.constData();
}

TEST(PropertyList, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.plist"));
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDocument()));
    // A value a property list cannot hold fails before anything is written.
    const QVariantMap bad{{QStringLiteral("pointer"), QVariant::fromValue(static_cast<void *>(nullptr))}};
    EXPECT_FALSE(PropertyList::writeFile(path, bad));
    // The missing parent folders are not created on the way; the write just fails.
    EXPECT_FALSE(PropertyList::writeFile(dir.filePath(QStringLiteral("no/such/folder/doc.plist")), sampleDocument()));
    // The earlier document must still be readable after the refused write to the same path.
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("integer").toLongLong(), -42);
}

TEST(PropertyList, OwnerOnlyFilesAreNeverOpenToOthers)
{
    // Even with a umask that lets everyone read new files, and over a file
    // that everyone could read, the account file ends owner-only, whole, and
    // without a temporary file beside it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserInfo.dat"));
    // With a zero umask nothing is masked off new files, so the result can be owner-only just
    // through what the writer itself does. The umask is process-wide and is put back straight
    // after the two writes.
    const mode_t previous = ::umask(0);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Gives the old file mode 0644, so a writer that merely reused it would leave it readable by
    // others.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    // Both results are kept and asserted later, because a failing ASSERT returns from the test at
    // once and would skip restoring the umask.
    const bool written = PropertyList::writeOwnerOnlyFile(path, sampleDocument());
    const bool fresh = PropertyList::writeOwnerOnlyFile(dir.filePath(QStringLiteral("fresh.dat")), sampleDocument());
    ::umask(previous);
    ASSERT_TRUE(written);
    ASSERT_TRUE(fresh);
    for (const QString &name : {QStringLiteral("UserInfo.dat"), QStringLiteral("fresh.dat")}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &info), 0);
        // The mask drops the file type bits and keeps the permissions; 0600 is read and write for
        // the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name.toStdString();
    }
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"UserInfo.dat", "fresh.dat"}));
    // Reading through Python proves that the old three bytes were replaced by a complete document.
    EXPECT_EQ(runPython("import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['integer'])", {path}).out.trimmed(),
              QByteArray("-42"));
    EXPECT_FALSE(PropertyList::writeOwnerOnlyFile(dir.filePath(QStringLiteral("no/such/folder/x.dat")), sampleDocument()));
}

// Dates beyond 32-bit seconds from 2001 and integers above the signed range
// read exactly and write back as the same text, both ways with plistlib.
TEST(PropertyList, FarDatesAndUnsignedIntegersMatchPython)
{
    QTemporaryDir dir;
    // The values sit on both sides of the limits. "edge" is one second before the earliest time
    // that signed 32-bit seconds from 1970 can express, 1901-12-13 20:45:52. "top" is the first
    // integer that needs an unsigned type, and "signedMax" the last that doesn't.
    const char script[] = R"PY(
import plistlib, sys, datetime
doc = {'old': datetime.datetime(1869, 3, 4, 5, 6, 7), 'far': datetime.datetime(2199, 12, 31, 23, 59, 59),
       'first': datetime.datetime(1, 1, 1, 0, 0, 0), 'edge': datetime.datetime(1901, 12, 13, 20, 45, 51),
       'max': 2**64 - 1, 'top': 2**63, 'signedMax': 2**63 - 1, 'min': -2**63, 'minusOne': -1}
for path, fmt in ((sys.argv[1], plistlib.FMT_XML), (sys.argv[2], plistlib.FMT_BINARY)):
    with open(path, 'wb') as f: plistlib.dump(doc, f, fmt=fmt)
)PY";
    const QString xml = dir.filePath(QStringLiteral("x.plist"));
    const QString binary = dir.filePath(QStringLiteral("b.plist"));
    ASSERT_TRUE(runPython(QString::fromUtf8(script), {xml, binary}).ok());
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    };
    for (const QString &path : {xml, binary}) {
        // Adds the file path to any failure below, which tells whether the XML or the binary pass
        // broke.
        SCOPED_TRACE(path.toStdString());
        const QVariantMap doc = PropertyList::readFile(path).toMap();
        EXPECT_EQ(doc.value("old").toDateTime(), utc(1869, 3, 4, 5, 6, 7));
        EXPECT_EQ(doc.value("far").toDateTime(), utc(2199, 12, 31, 23, 59, 59));
        EXPECT_EQ(doc.value("first").toDateTime(), utc(1, 1, 1, 0, 0, 0));
        EXPECT_EQ(doc.value("edge").toDateTime(), utc(1901, 12, 13, 20, 45, 51));
        // Integers become unsigned only when the signed type can't hold them: 2^63 reads as
        // ULongLong, 2^63 - 1 stays LongLong.
        EXPECT_EQ(doc.value("max").typeId(), QMetaType::ULongLong);
        EXPECT_EQ(doc.value("max").toULongLong(), std::numeric_limits<qulonglong>::max());
        EXPECT_EQ(doc.value("top").typeId(), QMetaType::ULongLong);
        EXPECT_EQ(doc.value("top").toULongLong(), qulonglong(1) << 63);
        EXPECT_EQ(doc.value("signedMax").typeId(), QMetaType::LongLong);
        EXPECT_EQ(doc.value("signedMax").toLongLong(), std::numeric_limits<qint64>::max());
        EXPECT_EQ(doc.value("min").toLongLong(), std::numeric_limits<qint64>::min());
        // In 64 bits, -1 and 2^64 - 1 share one bit pattern, so the type is what keeps "minusOne"
        // apart from "max".
        EXPECT_EQ(doc.value("minusOne").typeId(), QMetaType::LongLong);
        EXPECT_EQ(doc.value("minusOne").toLongLong(), -1);

        // Written back, plistlib reads the same values. A year below 1000
        // has no four-digit text: such a date cannot be written.
        EXPECT_TRUE(PropertyList::xmlData(doc).isEmpty());
        // A copy without the year 1 date, which would make the whole write fail. The script below
        // deletes the same key from Python's side before comparing.
        QVariantMap writable = doc;
        writable.remove(QStringLiteral("first"));
        const QString again = dir.filePath(QStringLiteral("again.plist"));
        ASSERT_TRUE(PropertyList::writeFile(again, writable));
        const auto check = runPython(QStringLiteral(R"PY(
import plistlib, sys, datetime
a = plistlib.load(open(sys.argv[1], 'rb'))
b = plistlib.load(open(sys.argv[2], 'rb'))
del a['first']
assert a == b, (a, b)
print('OK')
)PY"),
                                     {path, again});
        // "OK" is printed only after the assertion holds; otherwise the error output shows both
        // documents.
        EXPECT_EQ(check.out.trimmed(), "OK") << check.err.toStdString();
    }
    // Values made here rather than read.
    const QVariantMap made{{QStringLiteral("u"), QVariant::fromValue<qulonglong>(18446744073709551615ULL)},
                           {QStringLiteral("d"), QVariant(utc(2500, 6, 1, 12, 0, 0))}};
    const QByteArray text = PropertyList::xmlData(made);
    EXPECT_TRUE(text.contains("<integer>18446744073709551615</integer>")) << text.constData();
    EXPECT_TRUE(text.contains("<date>2500-06-01T12:00:00Z</date>")) << text.constData();
    // Comparing whole variants also requires the unsigned integer and the date to return from the
    // text as equal values.
    EXPECT_EQ(PropertyList::readData(text), QVariant(made));
}

// libplist alone reads these texts leniently ("010" as octal, "12abc" as
// 12, impossible dates wrapped); plistlib refuses or reads them otherwise.
// They are refused. Their well-formed neighbours read as plistlib reads them.
TEST(PropertyList, IllFormedScalarTextsAreRefused)
{
    // Pairs one XML element with whether it must be read. Several rows differ by a single step:
    // the integer rows include the values just below the signed minimum and just above the
    // unsigned maximum, and 2024-02-29 exists while 2023-02-29 does not.
    struct Row {
        const char *element;
        bool readable;
    } const rows[] = {
        {"<integer>7</integer>", true},
        {"<integer> -0 </integer>", true},
        {"<integer>+12</integer>", true},
        {"<integer>007</integer>", false},
        {"<integer>010</integer>", false},
        {"<integer>0x10</integer>", false},
        {"<integer>12abc</integer>", false},
        {"<integer/>", false},
        {"<integer></integer>", false},
        {"<integer>-9223372036854775809</integer>", false},
        {"<integer>18446744073709551616</integer>", false},
        {"<integer>1&#48;</integer>", false},
        {"<real>1.5</real>", true},
        {"<real>.5</real>", true},
        {"<real>1.5x</real>", false},
        {"<real/>", false},
        {"<real>0x1p3</real>", false},
        {"<data>QUJD</data>", true},
        {"<data/>", true},
        {"<data>\n\tQUJD\n\tREVG\n</data>", true},
        {"<data>QUJD=REVG</data>", false},
        {"<data>QQ==QQ==</data>", false},
        {"<data>QUJ</data>", false},
        {"<data>Q*UJD</data>", false},
        {"<date>2024-02-29T12:00:00Z</date>", true},
        {"<date>2023-02-29T12:00:00Z</date>", false},
        {"<date>2001-13-45T99:00:00Z</date>", false},
        {"<date>garbage</date>", false},
        {"<date>2024-02-29</date>", false},
        // XML has no NUL character; libplist would stop the process on it.
        {"<string>a&#0;b</string>", false},
        {"<string>a&#x000;b</string>", false},
        {"<dict><key>a&#0;</key><true/></dict>", false},
        {"<string>a&#10;b</string>", true},
    };
    // Filled with alternating entries, the document text and then our value as text, which the
    // script walks in steps of two.
    QStringList readable;
    for (const Row &row : rows) {
        // Each element becomes the root of a complete document, so a refusal can't be blamed on
        // the wrapping, which is the same for accepted rows.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n")
            + row.element + "\n</plist>\n";
        const QVariant value = PropertyList::readData(xml);
        EXPECT_EQ(value.isValid(), row.readable) << row.element;
        // Refused rows are left out, since plistlib may accept some of them; the claim tested is
        // only that what we read, it reads alike.
        if (value.isValid()) {
            // Bytes are compared as hex because they need not be valid text. For dates the script
            // keeps our first 19 characters, as in 2024-02-29T12:00:00, dropping whatever follows
            // the seconds.
            readable << QString::fromUtf8(xml)
                     << QString::fromUtf8(value.typeId() == QMetaType::QByteArray ? value.toByteArray().toHex()
                                                                                  : value.toString().toUtf8());
        }
    }
    // plistlib reads every row we read, to the same value.
    const auto python = runPython(QStringLiteral(R"PY(
import plistlib, sys
args = sys.argv[1:]
for xml, ours in zip(args[0::2], args[1::2]):
    v = plistlib.loads(xml.encode())
    if isinstance(v, bytes): theirs = v.hex()
    elif isinstance(v, float): theirs = repr(v); ours = repr(float(ours))
    elif hasattr(v, 'isoformat'): theirs = v.isoformat(); ours = ours[:19]
    else: theirs = str(v)
    assert theirs == ours, (xml, theirs, ours)
print('OK')
)PY"),
                                  readable);
    EXPECT_EQ(python.out.trimmed(), "OK") << python.err.toStdString();
}

// A binary list may hold a NUL inside a string: libplist keeps the part
// before it, and reading it no longer stops the process.
TEST(PropertyList, BinaryStringsWithNulAreRead)
{
    // The doubled backslash leaves the escape for Python to interpret. The bytes go through
    // sys.stdout.buffer, as the text layer of print can't carry binary data.
    const auto binary = runPython(QStringLiteral(
        "import plistlib, sys\nsys.stdout.buffer.write(plistlib.dumps({'s': 'a\\x00b'}, fmt=plistlib.FMT_BINARY))\n"));
    ASSERT_TRUE(binary.ok()) << binary.err.toStdString();
    EXPECT_EQ(PropertyList::readData(binary.out).toMap().value(QStringLiteral("s")).toString(), QStringLiteral("a"));
}
