// Damaged project files: every truncation of a small saved project, seeded
// bit flips and hand-forged texts are read by the project file's fast
// reader and by the platform's property-list reader, which must give one
// answer for each (the same value, or both refuse), and what reads is
// loaded as a document. plistlib reads the same mutations: where it reads a
// value and we do too, the values agree. All under AddressSanitizer and
// UndefinedBehaviorSanitizer.

#include "tests/model/ProjectBuilder.h"
#include "tests/support/ExternalTool.h"

#include "app/model/document/ProjectFileCodec.h"
#include "app/model/document/VideoDataManager.h"
#include "platform/foundation/PropertyList.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using quiblet::test::ProjectBuilder;
using quiblet::test::runPython;

namespace {

// Equal values, NaN included, and the same types.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Types are compared first because QVariant's own comparison converts between numbers: an
    // integer 1 and a real 1.0 would otherwise count as equal.
    if (a.typeId() != b.typeId()) return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.size() != y.size()) return false;
        // QMap iterates in key order, so equal maps can be walked in step; the sizes already
        // match, so testing one end is enough.
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j)
            if (i.key() != j.key() || !sameValue(i.value(), j.value())) return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // NaN never equals itself and 0.0 equals -0.0, so both cases need their own test: two NaNs
        // match, zeros of opposite sign do not.
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    default:
        return a == b;
    }
}

// A canonical text of a value, as the Python side prints it too.
QString describe(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        QStringList items;
        const QVariantMap map = v.toMap();
        // Keys are HTML-escaped, so a<b becomes a&lt;b. Python's escape also changes the
        // apostrophe, which the script turns back to match Qt.
        for (auto it = map.cbegin(); it != map.cend(); ++it) items << it.key().toHtmlEscaped() + QLatin1Char(':') + describe(it.value());
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant &item : v.toList()) items << describe(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Hex of the UTF-8 bytes keeps line breaks and separators out of the text, which must fit on
    // one line: "ab" gives s6162.
    case QMetaType::QString: return QStringLiteral("s") + QString::fromLatin1(v.toString().toUtf8().toHex());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::LongLong: return QStringLiteral("i") + QString::number(v.toLongLong());
    // Signed and unsigned integers share the prefix "i" because Python has a single integer type.
    case QMetaType::ULongLong: return QStringLiteral("i") + QString::number(v.toULongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // NaN has many bit patterns, so they all get one name here instead of their bits.
        if (std::isnan(d)) return QStringLiteral("rnan");
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        // The bits are printed rather than a decimal, so no rounding can hide a difference: 1.0
        // gives r3ff0000000000000 and -0.0 gives r8000000000000000.
        return QStringLiteral("r") + QString::number(bits, 16);
    }
    case QMetaType::QByteArray: return QStringLiteral("d") + QString::fromLatin1(v.toByteArray().toHex());
    // plistlib returns dates without a zone, in UTC, so the time is converted to UTC first and cut
    // to whole seconds.
    case QMetaType::QDateTime: return QStringLiteral("t") + v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default: return QStringLiteral("?");
    }
}

// Prints one line per file in the folder given as argument: the file's number, a space, then the
// same text describe() makes, or "-" if plistlib raises. Files are sorted as numbers, so 10
// follows 9. The bool test must stay ahead of the int test, since a Python bool is also an int and
// True would print as i1.
const char kPythonDescribe[] = R"PY(
import html, math, os, plistlib, struct, sys
def d(v):
    if isinstance(v, dict): return '{' + ','.join(html.escape(k, quote=True).replace('&#x27;', "'") + ':' + d(v[k]) for k in sorted(v)) + '}'
    if isinstance(v, list): return '[' + ','.join(d(x) for x in v) + ']'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, int): return 'i%d' % v
    if isinstance(v, float):
        if math.isnan(v): return 'rnan'
        return 'r%x' % struct.unpack('<Q', struct.pack('<d', v))[0]
    if isinstance(v, str): return 's' + v.encode('utf-8', 'surrogatepass').hex()
    if isinstance(v, bytes): return 'd' + v.hex()
    if hasattr(v, 'isoformat'): return 't' + v.strftime('%Y-%m-%dT%H:%M:%S')
    return '?'
folder = sys.argv[1]
for name in sorted(os.listdir(folder), key=int):
    try:
        text = d(plistlib.load(open(os.path.join(folder, name), 'rb')))
    except Exception:
        text = '-'
    print(name, text)
)PY";

// Saves a small project once per test and keeps its bytes as the material to damage. The tests
// pass altered bytes to check(), which compares the readers, and then to load() when the result is
// worth opening as a document.
class ProjectFileCorruption : public testing::Test {
protected:
    void SetUp() override
    {
        // A small project of each kind of source, saved by the document.
        auto doc = ProjectBuilder()
                       .videos(0, {{"A", 2.5}, {"B", 1.25}})
                       .with("A", {{QStringLiteral("speed"), 2.0}, {QStringLiteral("trimLocation"), 0.5}})
                       .transition(0, {0, 1}, 3, 1, {0.5})
                       .annotation("M", 0.5, 3, 3, {{QStringLiteral("trimLocation"), 0.75}})
                       .annotation("T&<x>", 1, 2)
                       .load(dir.filePath(QStringLiteral("sample")));
        ASSERT_TRUE(doc);
        // The document has just been loaded and not edited since, so it is marked as needing a
        // save before save() is called.
        doc->setNeedSave(true);
        ASSERT_TRUE(doc->save());
        QFile file(dir.filePath(QStringLiteral("sample/quiblet.plist")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        ASSERT_GT(original.size(), 1000);
        // check() skips its parseXml() comparison when that gives nothing, so the undamaged file
        // must parse here or the comparison could silently never run.
        ASSERT_TRUE(ProjectFileCodec::parseXml(original).isValid());
    }

    // One answer from both readers; what reads is loaded as a document.
    // Returns the answer.
    QVariant check(const QByteArray &bytes, const std::string &what)
    {
        const QVariant fast = ProjectFileCodec::readData(bytes);
        const QVariant platform = platform::PropertyList::readData(bytes);
        EXPECT_TRUE(sameValue(fast, platform)) << what << "\n" << bytes.toStdString();
        const QVariant parsed = ProjectFileCodec::parseXml(bytes);
        // parseXml() may give up on a text without failing the test; only a value it does return
        // has to match the platform's.
        if (parsed.isValid()) {
            EXPECT_TRUE(sameValue(parsed, platform)) << what << "\n" << bytes.toStdString();
        }
        return fast;
    }

    // Opens the bytes as the project file of a document and asks for its sources. Nothing is
    // checked about the outcome; the point is that construction and the walk end without a crash.
    // The same folder is reused, so each call replaces the file of the one before.
    void load(const QByteArray &bytes)
    {
        const QString folder = dir.filePath(QStringLiteral("load"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/quiblet.plist"));
        // A failed assertion leaves only this helper; the calling test goes on with its next
        // input.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        VideoDataManager document(folder);
        document.allSources();
    }

    QTemporaryDir dir;
    QByteArray original;
};

} // namespace

TEST_F(ProjectFileCorruption, EveryTruncationGivesOneAnswer)
{
    // Only a cut after the root's closing tag keeps the file whole (the
    // platform's reader forgives a missing "</plist>").
    const qsizetype rootEnd = original.lastIndexOf("</dict>") + 7;
    // Each length from empty to one byte short of the whole is tried, so cuts fall inside tags,
    // numbers and character references alike.
    for (qsizetype n = 0; n < original.size(); ++n) {
        if (check(original.left(n), "truncated at " + std::to_string(n)).isValid()) {
            EXPECT_GE(n, rootEnd);
        }
    }
}

TEST_F(ProjectFileCorruption, BitFlipsGiveOneAnswerAgreeingWithPlistlib)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<qsizetype> at(0, original.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    const QString folder = dir.filePath(QStringLiteral("flips"));
    QDir().mkpath(folder);
    // Entry i holds our answer for file i, which is how Python's lines are matched to ours further
    // down.
    QStringList ours;
    int loaded = 0;
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes = original;
        // Rounds make one, two or three flips in turn: i = 0 makes one, i = 1 two, i = 2 three.
        // Two flips can hit the same bit and cancel out, which does no harm.
        for (int flips = 1 + i % 3; flips > 0; --flips) bytes[at(random)] ^= char(1 << bit(random));
        const QVariant value = check(bytes, "flip " + std::to_string(i));
        // The counter moves only for values that are dictionaries, so the first 150 of those are
        // loaded as documents and the rest are only compared.
        if (value.typeId() == QMetaType::QVariantMap && loaded++ < 150) load(bytes);
        // The file is named by its round so that the script can report the number back. It closes
        // at the end of each pass, before Python runs.
        QFile file(folder + QLatin1Char('/') + QString::number(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ours << (value.isValid() ? describe(value) : QStringLiteral("-"));
    }
    const auto python = runPython(QString::fromUtf8(kPythonDescribe), {folder});
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    const QList<QByteArray> lines = python.out.trimmed().split('\n');
    // Each file must yield exactly one line; otherwise answers could be missing without notice.
    ASSERT_EQ(lines.size(), ours.size());
    int weAloneRead = 0;
    for (const QByteArray &line : lines) {
        // A line such as "17 {...}" splits at the first space into round 17 and its text; later
        // spaces stay in the text.
        const qsizetype space = line.indexOf(' ');
        const int i = line.left(space).toInt();
        const QString theirs = QString::fromUtf8(line.mid(space + 1));
        // A refusal on either side is no failure. Only the case where plistlib refuses and we read
        // is counted, by adding the condition as 0 or 1.
        if (theirs == QLatin1String("-") || ours[i] == QLatin1String("-")) {
            weAloneRead += theirs == QLatin1String("-") && ours[i] != QLatin1String("-");
            continue;
        }
        // Reached only when both sides read a value, and then the two texts must be identical.
        EXPECT_EQ(ours[i], theirs) << "flip " << i;
    }
    // What plistlib refuses and we read is XML that expat calls ill-formed
    // but whose every value is plain (a flipped letter in a closing tag's
    // name the platform's reader forgives, for one); it is counted here.
    RecordProperty("readOnlyByUs", weAloneRead);
}

TEST_F(ProjectFileCorruption, ForgedTextsGiveOneAnswer)
{
    const auto inPlist = [](const QByteArray &body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
    };
    // The rows hold no expected values: each asks only that the readers agree. Several sit at a
    // limit and just past it, such as 18446744073709551615, the largest unsigned 64-bit integer,
    // and the number after it, or -9223372036854775808 and the one below. The last two nest arrays
    // 700 deep and dictionaries 600 deep to try recursion.
    const QByteArray rows[] = {
        inPlist("<integer>007</integer>"),
        inPlist("<integer>010</integer>"),
        inPlist("<integer>-0</integer>"),
        inPlist("<integer>18446744073709551615</integer>"),
        inPlist("<integer>18446744073709551616</integer>"),
        inPlist("<integer>-9223372036854775808</integer>"),
        inPlist("<integer>-9223372036854775809</integer>"),
        inPlist("<integer>1 2</integer>"),
        inPlist("<real>nan</real>"),
        inPlist("<real>-inf</real>"),
        inPlist("<real>1e400</real>"),
        inPlist("<real>4.9e-325</real>"),
        inPlist("<real>+1.5</real>"),
        inPlist("<data>QUJD=REVG</data>"),
        inPlist("<data>QQ==QQ==</data>"),
        inPlist("<data>QU&#74;D</data>"),
        inPlist("<data/>"),
        inPlist("<date>1869-03-04T05:06:07Z</date>"),
        inPlist("<date>2199-03-04T05:06:07Z</date>"),
        inPlist("<dict><key>a</key><integer>1</integer></dict junk>"),
        inPlist("<dict><key>a</key><integer>1</integer></dict >"),
        inPlist("<dict><key a='1'>a</key><integer>1</integer></dict>"),
        inPlist("<dict x=\"y\"><key>a</key><integer>1</integer></dict>"),
        inPlist("<array><string>a</string></array x>"),
        inPlist("<string>a&bogus;b</string>"),
        inPlist("<string>a&#0;b</string>"),
        inPlist("<string>a&#1;b</string>"),
        inPlist("<string>a&#xD800;b</string>"),
        inPlist("<string><![CDATA[x<y]]></string>"),
        inPlist("<true>x</true>"),
        inPlist("<dict><key>a</key></dict>"),
        inPlist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
        "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><plist version=\"1.0\"><true/></plist>",
        "<?xml version=\"1.0\"<plist version=\"1.0\"><true/></plist>",
        "<?xml?><!DOCTYPE plist [<!ENTITY a \"b\">]><plist version=\"1.0\"><string>&a;</string></plist>",
        "<!-- c --><plist version=\"1.0\"><true/></plist><!-- d -->",
        "<plist version=\"1.0\"><true/></plist><plist version=\"1.0\"><true/></plist>",
        "<plist><true/></plist>",
        "<plist version=\"1.0\"><true/>",
        "<plist version=\"1.0\"></plist>",
        QByteArray("<plist version=\"1.0\"><string>a\0b</string></plist>", 47),
        "<plist version=\"1.0\">" + QByteArray("<array>").repeated(700) + QByteArray("</array>").repeated(700) + "</plist>",
        "<plist version=\"1.0\">" + QByteArray("<dict><key>k</key>").repeated(600) + "<true/>"
            + QByteArray("</dict>").repeated(600) + "</plist>",
    };
    int n = 0;
    for (const QByteArray &bytes : rows) {
        const QVariant value = check(bytes, "row " + std::to_string(n++));
        // A project's root is a dictionary, so rows that read as a bare number, string or array
        // are not opened as documents.
        if (value.typeId() == QMetaType::QVariantMap) load(bytes);
    }
}

// Hostile values in a well-formed project file: the document loads it
// without reading outside its memory or overflowing.
TEST_F(ProjectFileCorruption, HostileValuesLoad)
{
    const QVariantMap base = platform::PropertyList::readData(original).toMap();
    ASSERT_FALSE(base.isEmpty());
    const QVariantList sources = base.value(QStringLiteral("sources")).toList();
    // Without sources the loops below would try only the project's own keys.
    ASSERT_FALSE(sources.isEmpty());
    // The values mix numbers at the edge of their range with types a field does not expect, such
    // as a list, a map or raw bytes.
    const QVariant hostile[] = {
        QVariant(std::nan("")), QVariant(1e308), QVariant(-1e308), QVariant(qint64(-1)),
        QVariant(std::numeric_limits<qint64>::max()), QVariant::fromValue<qulonglong>(~0ULL), QVariant(QString()),
        QVariant(QStringLiteral("{{nan, inf}, {-1e999, 1e999}}")), QVariant(QVariantList{QVariantList{}}),
        QVariant(QVariantMap{}), QVariant(QByteArray(3, '\xff')), QVariant(true),
    };
    // Collects the keys of the sources, each once, and then the project's own, so both levels are
    // covered by one loop.
    QStringList keys;
    for (const QVariant &source : sources)
        for (auto it = source.toMap().cbegin(); it != source.toMap().cend(); ++it)
            if (!keys.contains(it.key())) keys << it.key();
    keys << base.keys();
    for (const QVariant &value : hostile) {
        for (const QString &key : keys) {
            QVariantMap project = base;
            // A key the project itself has is replaced there, which for "sources" swaps the whole
            // list. Any other key is replaced inside the sources.
            if (project.contains(key)) {
                project.insert(key, value);
            } else {
                QVariantList changed = sources;
                for (QVariant &source : changed) {
                    QVariantMap record = source.toMap();
                    // Only sources that already have the key get the value, so no source gains a
                    // field foreign to its kind.
                    if (record.contains(key)) record.insert(key, value);
                    // toMap() returns a copy, so the changed record has to be stored back into the
                    // list.
                    source = record;
                }
                project.insert(QStringLiteral("sources"), changed);
            }
            const QByteArray bytes = platform::PropertyList::xmlData(project);
            // An empty result would mean the value could not be written, and load() would then be
            // trying an empty file instead of the hostile value.
            ASSERT_FALSE(bytes.isEmpty()) << key.toStdString();
            load(bytes);
        }
    }
}
