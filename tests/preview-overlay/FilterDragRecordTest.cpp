// The look and transition drag records: every offered type round trips
// (and Python's plistlib reads what we write), and anything that is not a
// whole record of this process of the right kind is refused.
#include "app/model/sources/FilterDragRecord.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QMimeData>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

namespace {

using Use = FilterDragRecord::Use;

// The same strings serve twice: as the MIME type a record travels under and as the "format" value
// inside the record.
const QString kFilterMime = QStringLiteral("com.orvomobile.quiblet-mac.filter");
const QString kTransitionMime = QStringLiteral("com.orvomobile.quiblet-mac.transition");

// Parses the record's own bytes back into a map so that a test can change one field at a time.
// Bytes that are not a dictionary give an empty map.
QVariantMap fieldsOf(const FilterDragRecord &record)
{
    return platform::PropertyList::readData(record.data()).toMap();
}

TEST(FilterDragRecord, EveryTypeOfEitherKindRoundTripsThroughMimeData)
{
    // Both bounds are inclusive: 0 to 20 gives 21 looks and 1 to 11 gives 11 transitions. Look 6
    // is covered here as well, although the picker has no entry for it.
    for (const auto &[use, first, last] : {std::tuple{Use::Filter, 0u, 20u}, std::tuple{Use::Transition, 1u, 11u}}) {
        for (quint32 type = first; type <= last; ++type) {
            QMimeData mime;
            ASSERT_TRUE(FilterDragRecord(use, type).writeToMimeData(mime));
            // Comparing the whole list also proves that no second format, such as plain text, is
            // offered beside the record.
            EXPECT_EQ(mime.formats(), QStringList{use == Use::Filter ? kFilterMime : kTransitionMime});
            EXPECT_EQ(FilterDragRecord::recordFromMimeData(mime), FilterDragRecord(use, type)) << type;
        }
    }
}

TEST(FilterDragRecord, PlistlibReadsTheRecord)
{
    // The bytes go to Python on standard input. The script prints the type's class name to prove
    // that it is stored as an integer, and the key count because the fifth key, "process", differs
    // from run to run and is not printed.
    const QByteArray data = FilterDragRecord(Use::Transition, 9).data();
    const auto read = quiblet::test::runTool(
        quiblet::test::systemPython(),
        {QStringLiteral("-c"), QStringLiteral("import plistlib, sys\n"
                                              "d = plistlib.loads(sys.stdin.buffer.read())\n"
                                              "print(d['format'], d['version'], d['use'], d['type'], "
                                              "type(d['type']).__name__, len(d))\n")},
        data);
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    EXPECT_EQ(read.out.trimmed(), QByteArray("com.orvomobile.quiblet-mac.transition 1 transition 9 int 5"));
}

TEST(FilterDragRecord, TypesOutsideTheKindsRangeAreNeitherWrittenNorOffered)
{
    // The values next to each range: 21 is one past the last look, 0 and 12 enclose the
    // transitions 1 to 11, and 0xFFFFFFFF is what -1 becomes as a quint32.
    const struct {
        Use use;
        quint32 type;
    } rows[] = {{Use::Filter, 21}, {Use::Filter, 0xFFFFFFFFu}, {Use::Transition, 0}, {Use::Transition, 12}};
    for (const auto &row : rows) {
        QMimeData mime;
        EXPECT_TRUE(FilterDragRecord(row.use, row.type).data().isEmpty()) << row.type;
        EXPECT_FALSE(FilterDragRecord(row.use, row.type).writeToMimeData(mime)) << row.type;
        // A refused write must leave the MIME data untouched, or a drop target would see a type
        // with nothing usable behind it.
        EXPECT_TRUE(mime.formats().isEmpty());
    }
}

TEST(FilterDragRecord, RefusesEverythingButAWholeRecordOfThisProcess)
{
    const QVariantMap good = fieldsOf(FilterDragRecord(Use::Filter, 7));
    // The keys are format, version, use, type and process. Had parsing failed, the rows below
    // would be refused for the wrong reason.
    ASSERT_EQ(good.size(), 5);
    // Re-encodes the good record with one key changed. An invalid QVariant stands for removing the
    // key.
    auto with = [&good](const QString &key, const QVariant &value) {
        QVariantMap changed = good;
        if (value.isValid())
            changed.insert(key, value);
        else
            changed.remove(key);
        return platform::PropertyList::xmlData(changed);
    };
    // Each altered map differs from the good one in a single key. The value 2^32 + 7 would turn
    // into the valid 7 if it were cut to 32 bits before the range check.
    const struct {
        const char *what;
        QByteArray data;
    } rows[] = {
        {"empty", QByteArray()},
        {"not a property list", QByteArray("use=filter type=7")},
        {"an array", platform::PropertyList::xmlData(QVariantList{good})},
        {"another process", with(QStringLiteral("process"), QStringLiteral("0F6A1C2E-0000-4000-8000-000000000000"))},
        {"the transition format", with(QStringLiteral("format"), kTransitionMime)},
        {"a use of the other kind", with(QStringLiteral("use"), QStringLiteral("transition"))},
        {"an unknown use", with(QStringLiteral("use"), QStringLiteral("sticker"))},
        {"version 2", with(QStringLiteral("version"), qint64(2))},
        {"version as text", with(QStringLiteral("version"), QStringLiteral("1"))},
        {"type 21", with(QStringLiteral("type"), qint64(21))},
        {"type -1", with(QStringLiteral("type"), qint64(-1))},
        {"type 2^32 + 7", with(QStringLiteral("type"), qint64(0x100000007LL))},
        {"type as real", with(QStringLiteral("type"), 7.0)},
        {"type as text", with(QStringLiteral("type"), QStringLiteral("7"))},
        {"type missing", with(QStringLiteral("type"), QVariant())},
        {"process missing", with(QStringLiteral("process"), QVariant())},
        {"an extra key", with(QStringLiteral("source"), QStringLiteral("x"))},
        {"far too long", QByteArray(8192, ' ') + platform::PropertyList::xmlData(good)},
    };
    for (const auto &row : rows) {
        EXPECT_FALSE(FilterDragRecord::recordWithData(Use::Filter, row.data)) << row.what;
        QMimeData mime;
        mime.setData(kFilterMime, row.data);
        EXPECT_FALSE(FilterDragRecord::recordFromMimeData(mime)) << row.what;
    }
    // The unchanged map goes through the same encoder and is accepted, so the refusals above come
    // from the changes and not from re-encoding.
    EXPECT_EQ(FilterDragRecord::recordWithData(Use::Filter, platform::PropertyList::xmlData(good)),
              FilterDragRecord(Use::Filter, 7));
}

TEST(FilterDragRecord, KindsAreReadOnlyUnderTheirOwnType)
{
    QMimeData swapped;
    // The bytes are a valid look record, so the refusal can come only from the type they are
    // stored under.
    swapped.setData(kTransitionMime, FilterDragRecord(Use::Filter, 7).data());
    swapped.setData(QStringLiteral("text/plain"), FilterDragRecord(Use::Filter, 7).data());
    EXPECT_FALSE(FilterDragRecord::recordFromMimeData(swapped));

    // A look record that is broken does not hide a good transition record.
    QMimeData both;
    both.setData(kFilterMime, QByteArray("broken"));
    both.setData(kTransitionMime, FilterDragRecord(Use::Transition, 10).data());
    EXPECT_EQ(FilterDragRecord::recordFromMimeData(both), FilterDragRecord(Use::Transition, 10));
}

} // namespace
