// The sticker drag record: what it writes is read back, and every part of
// a record is checked (format, version, process, key set, value types, an
// absolute path), checked against plistlib's reading of the same bytes.

#include "app/model/sources/StickerDragRecord.h"
#include "platform/foundation/PropertyList.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

// Data that does not hold a dictionary comes out as an empty map, because toMap gives one for
// other types.
QVariantMap recordOf(const QByteArray &data)
{
    return platform::PropertyList::readData(data).toMap();
}

TEST(StickerDragRecord, WritesTheRecordAndTheFileUrlAndReadsItBack)
{
    const QString path = QStringLiteral("/tmp/stickers/smile.png");
    QMimeData data;
    // One call writes two formats: the record under its own MIME type and a plain file URL, which
    // receivers that do not know the record can use.
    ASSERT_TRUE(StickerDragRecord(path).writeToMimeData(data));
    EXPECT_EQ(data.urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    const auto record = StickerDragRecord::recordFromMimeData(data);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path(), path);

    // The same bytes as Python's plistlib reads them.
    const auto read = quiblet::test::runTool(
        quiblet::test::systemPython(),
        {QStringLiteral("-c"), QStringLiteral("import plistlib,sys;d=plistlib.loads(sys.stdin.buffer.read());"
                                              "print(sorted(d), d['format'], d['version'], d['path'])")},
        data.data(StickerDragRecord::mimeType()));
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    // Python prints the sorted key list first and then the three values, separated by spaces. The
    // process value is left out because it differs between runs, and trimming removes the newline
    // that print adds.
    EXPECT_EQ(QString::fromUtf8(read.out).trimmed(),
              QStringLiteral("['format', 'path', 'process', 'version'] com.orvomobile.quiblet-mac.stamp 1 ") + path);
}

TEST(StickerDragRecord, RefusesEveryRecordThatIsNotWholeAndOurs)
{
    const QByteArray good = StickerDragRecord(QStringLiteral("/tmp/a.png")).data();
    ASSERT_FALSE(good.isEmpty());
    const QVariantMap base = recordOf(good);
    // Makes a copy of the good record that differs in one key. A valid value replaces or adds the
    // key, and an invalid QVariant removes it. A QVariant holding an empty QString is still valid,
    // so "empty path" keeps the key while "no path" drops it.
    auto changed = [&](const QString &key, const QVariant &value) {
        QVariantMap record = base;
        if (value.isValid())
            record.insert(key, value);
        else
            record.remove(key);
        return platform::PropertyList::xmlData(record);
    };
    struct Row {
        const char *name;
        QByteArray data;
    };
    // Each row breaks one rule, so a row that is accepted points to the missing check. Types count
    // as well as values: version "1" as text is refused although the number 1 is right. The last
    // row keeps the whole record and adds 20,000 spaces, so it is its length that has to be
    // refused.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"not a property list", QByteArray("path=/tmp/a.png")},
        {"an array", platform::PropertyList::xmlData(QVariantList{1, 2})},
        {"another process", changed(QStringLiteral("process"), QStringLiteral("someone else"))},
        {"another version", changed(QStringLiteral("version"), qint64(2))},
        {"version as text", changed(QStringLiteral("version"), QStringLiteral("1"))},
        {"another format", changed(QStringLiteral("format"), QStringLiteral("com.orvomobile.quiblet-mac.source"))},
        {"no path", changed(QStringLiteral("path"), QVariant())},
        {"relative path", changed(QStringLiteral("path"), QStringLiteral("a.png"))},
        {"empty path", changed(QStringLiteral("path"), QString())},
        {"path as a number", changed(QStringLiteral("path"), qint64(5))},
        {"an extra key", changed(QStringLiteral("extra"), true)},
        {"far too large", good + QByteArray(20000, ' ')},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(StickerDragRecord::recordWithData(row.data)) << row.name;
    // The unchanged bytes are accepted, which shows that the rows above do not fail because of a
    // bad starting record.
    EXPECT_TRUE(StickerDragRecord::recordWithData(good));
    // The writing side keeps the absolute path rule too: a relative path gives no bytes, and
    // writeToMimeData then reports failure and leaves no format behind, not even the URL.
    EXPECT_TRUE(StickerDragRecord(QStringLiteral("relative.png")).data().isEmpty());
    QMimeData nothing;
    EXPECT_FALSE(StickerDragRecord(QStringLiteral("relative.png")).writeToMimeData(nothing));
    EXPECT_TRUE(nothing.formats().isEmpty());
}

} // namespace
