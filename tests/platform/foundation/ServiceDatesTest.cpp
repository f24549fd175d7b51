/*
 * Runs a table of timestamp texts through the parser and compares each result with its epoch
 * seconds, or expects an invalid date.
 */
#include "platform/foundation/ServiceDates.h"

#include <gtest/gtest.h>

TEST(ServiceDates, ReadsTheThreeOffsetFormsAndRefusesTheRest)
{
    struct Row {
        const char *text;
        qint64 utcSeconds; // -1: refused
    };
    // The accepted rows all name one instant: 07:15:23 at +09:00 is 22:15:23 UTC on the day
    // before. The refused ones include a missing offset, 30 February, hour 24 and fractional
    // seconds.
    const Row rows[] = {
        {"2023-11-14T22:15:23Z", 1700000123},
        {"2023-11-14T22:15:23+0000", 1700000123},
        {"2023-11-14T22:15:23+00:00", 1700000123},
        {"2023-11-15T07:15:23+09:00", 1700000123},
        {"2023-11-14T17:15:23-0500", 1700000123},
        {"2023-11-14T22:15:23", -1},
        {"2023-11-14 22:15:23Z", -1},
        {"2023-02-30T10:00:00Z", -1},
        {"2023-11-14T24:00:00Z", -1},
        {"2023-11-14T22:15:23+1500", -1},
        {"2023-11-14T22:15:23.123Z", -1},
        {"", -1},
    };
    for (const Row &row : rows) {
        const QDateTime date = platform::dateFromServiceSecondsText(QString::fromLatin1(row.text));
        if (row.utcSeconds < 0) {
            EXPECT_FALSE(date.isValid()) << row.text;
        } else {
            ASSERT_TRUE(date.isValid()) << row.text;
            EXPECT_EQ(date.toSecsSinceEpoch(), row.utcSeconds) << row.text;
        }
    }
}
