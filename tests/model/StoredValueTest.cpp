// Looking up several keys of a stored record in one walk gives what a
// search per key gives, whatever the order of the keys asked for.

#include "app/model/sources/StoredValue.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Runs a set of key lists through one batched lookup and compares each answer with a separate
// constFind on the same map. The rows cover sorted, gapped, repeated and unordered requests as
// well as empty input. Results are matched to keys by position, and a found value must be the
// map's own object, so the map has to outlive the pointers.
TEST(StoredValue, ValuesForKeysMatchOneSearchPerKey)
{
    // QString orders by UTF-16 code unit, so "B" comes before "a" and the accented key after
    // "zzz". Keys that are prefixes of others, such as "ab" and "abc", catch a walk that compares
    // only the beginning.
    const QVariantMap record{
        {QStringLiteral("B"), 1},           {QStringLiteral("a"), 2},
        {QStringLiteral("ab"), 3},          {QStringLiteral("abc"), QStringLiteral("x")},
        {QStringLiteral("cropRect"), 4},    {QStringLiteral("cropType"), 5},
        {QStringLiteral("sourceID"), 6},    {QStringLiteral("sourceInitialScale"), 7},
        {QStringLiteral("\u00e9t\u00e9"), 8}, {QStringLiteral("\U0001F600"), 9},
    };
    struct Row {
        const char *what;
        QVariantMap record;
        QStringList keys;
    };
    const Row rows[] = {
        {"sorted, all present", record, {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                                         QStringLiteral("abc"), QStringLiteral("sourceID"),
                                         QStringLiteral("\U0001F600")}},
        {"sorted with gaps and prefixes", record,
         {QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("abcd"), QStringLiteral("cropR"),
          QStringLiteral("cropType"), QStringLiteral("sourceIDs"), QStringLiteral("sourceInitialScale"),
          QStringLiteral("zzz"), QStringLiteral("\u00e9t\u00e9")}},
        {"out of order and repeated", record,
         {QStringLiteral("sourceID"), QStringLiteral("a"), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("B"),
          QStringLiteral("a"), QStringLiteral("cropRect"), QStringLiteral("nothing")}},
        {"empty record", QVariantMap(), {QStringLiteral("a"), QStringLiteral("b")}},
        {"no keys", record, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<const QString *> keys;
        for (const QString &key : row.keys)
            keys.push_back(&key);
        // Each slot starts as a non-null pointer, so a missing key passes only if the call itself
        // writes nullptr there.
        std::vector<const QVariant *> values(keys.size(), &record.first());
        StoredValue::valuesForKeys(row.record, keys, values);
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto found = row.record.constFind(*keys[i]);
            if (found == row.record.cend()) {
                EXPECT_EQ(values[i], nullptr) << keys[i]->toStdString();
            } else {
                // A pointer to the record's own value, not a copy.
                EXPECT_EQ(values[i], &found.value()) << keys[i]->toStdString();
            }
        }
    }
}
