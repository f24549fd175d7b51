#include "platform/foundation/PropertyList.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

using platform::PropertyList;
using quiblet::test::runPython;

namespace {

QVariantMap sampleDocument()
{
    QVariantMap nested{{QStringLiteral("emptyList"), QVariantList{}},
                       {QStringLiteral("emptyDict"), QVariantMap{}},
                       {QStringLiteral("list"), QVariantList{1, 2.5, QStringLiteral("three"), true}}};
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

    const auto result = runPython(QString::fromUtf8(kDescribe), {path});
    ASSERT_TRUE(result.ok()) << result.err.constData();
    const QString out = QString::fromUtf8(result.out);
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
    for (const QString &line : expected) EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
}

TEST(PropertyList, RoundTripsThroughOurOwnReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.plist"));
    ASSERT_TRUE(PropertyList::writeFile(path, sampleDocument()));
    const QVariantMap back = PropertyList::readFile(path).toMap();
    const QVariantMap original = sampleDocument();
    ASSERT_EQ(back.keys(), original.keys());
    EXPECT_EQ(back.value("string").toString(), original.value("string").toString());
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
    for (const QString &path : {xml, binary}) {
        const QVariantMap doc = PropertyList::readFile(path).toMap();
        EXPECT_EQ(doc.value("name").toString(), QStringLiteral("Ünïcode"));
        EXPECT_EQ(doc.value("count").toLongLong(), 7);
        EXPECT_EQ(doc.value("count").typeId(), QMetaType::LongLong);
        EXPECT_EQ(doc.value("ratio").toDouble(), 0.25);
        EXPECT_EQ(doc.value("ratio").typeId(), QMetaType::Double);
        EXPECT_TRUE(doc.value("flag").toBool());
        EXPECT_EQ(doc.value("blob").toByteArray(), QByteArray("\x01\x02"));
        EXPECT_EQ(doc.value("when").toDateTime(),
                  QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
        const QVariantList items = doc.value("items").toList();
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
    EXPECT_FALSE(PropertyList::writeFile(dir.filePath(QStringLiteral("no/such/folder/doc.plist")), sampleDocument()));
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("integer").toLongLong(), -42);
}
