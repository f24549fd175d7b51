/*
 * Checks how numeric types become "Type:" text keys and back, and how values are stored in a
 * caller-owned QVariantMap under those keys.
 */
#include "strokara/gl/ProgramDictionary.h"

#include <gtest/gtest.h>

namespace {

using strokara::ProgramDictionary;

TEST(ProgramDictionary, KeysRoundTripAndTextsWithoutThePrefixAreNotFound)
{
    EXPECT_EQ(ProgramDictionary::keyFromType(12), QStringLiteral("Type:12"));
    EXPECT_EQ(ProgramDictionary::typeFromKey(ProgramDictionary::keyFromType(12)), 12u);
    EXPECT_EQ(ProgramDictionary::typeFromKey(ProgramDictionary::keyFromType(0)), 0u);
    // A repeated prefix is skipped too, and reading stops at the first non-digit, so "42abc" gives
    // 42. A bare prefix gives 0, which cannot be told from the real type 0.
    EXPECT_EQ(ProgramDictionary::typeFromKey(QStringLiteral("Type:Type:7")), 7u);
    EXPECT_EQ(ProgramDictionary::typeFromKey(QStringLiteral("Type:42abc")), 42u);
    EXPECT_EQ(ProgramDictionary::typeFromKey(QStringLiteral("Type:")), 0u);
    EXPECT_EQ(ProgramDictionary::typeFromKey(QStringLiteral("12")), ProgramDictionary::kNotFound);
    EXPECT_EQ(ProgramDictionary::kNotFound, quint64(9223372036854775807ULL));
}

TEST(ProgramDictionary, StoresValuesUnderTypeKeys)
{
    QVariantMap dictionary;
    ProgramDictionary::setValue(dictionary, QStringLiteral("line"), 1);
    ProgramDictionary::setValue(dictionary, 3.5, 3);
    EXPECT_EQ(ProgramDictionary::valueForType(dictionary, 1).toString(), QStringLiteral("line"));
    // Reading the map directly pins the stored key text and not just the round trip.
    EXPECT_EQ(dictionary.value(QStringLiteral("Type:3")).toDouble(), 3.5);
    EXPECT_FALSE(ProgramDictionary::valueForType(dictionary, 2).isValid());
}

} // namespace
