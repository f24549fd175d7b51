// The fax record's derived values from the texts the data center sends.

#include "app/member/FaxInfo.h"

#include <gtest/gtest.h>

TEST(FaxInfo, DerivedValues)
{
    // One record as received, and the three values that must be derived from it.
    struct Case {
        const char *name;
        QVariantMap record;
        uint faxStatus;
        int sendStatus;
        uint sendErrorCode;
    };
    // Wraps fields as a record's inner data, with no status of its own, so such rows expect a fax
    // status of 0.
    auto data = [](const QVariantMap &d) { return QVariantMap{{"data", d}}; };
    // Missing or unknown values fall back to 0, -1 and 97. A send error code may be a number or a
    // text; 100 and 111 pass through, while 96 and 112 become 97. The send status is likewise read
    // from the number 2 and from the text "0".
    const std::vector<Case> cases{
        {"empty", {}, 0, -1, 97},
        {"created, numeric send status, code 111",
         QVariantMap{{"status", "created"}, {"data", QVariantMap{{"sentstatus", 2}, {"sendErrorCode", "111"}}}}, 1, 2,
         111},
        {"refund, text send status", QVariantMap{{"status", "refund"}, {"data", QVariantMap{{"sentstatus", "0"}}}}, 5, 0,
         97},
        {"unknown status, code 112", QVariantMap{{"status", "Success"}, {"data", QVariantMap{{"sendErrorCode", "112"}}}},
         0, -1, 97},
        {"numeric code 100", data({{"sendErrorCode", 100}}), 0, -1, 100},
        {"padded code", data({{"sendErrorCode", "097"}}), 0, -1, 97},
        {"code 96", data({{"sendErrorCode", "96"}}), 0, -1, 97},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FaxInfo info(c.record);
        EXPECT_EQ(info.faxStatus(), c.faxStatus);
        EXPECT_EQ(info.sendStatus(), c.sendStatus);
        EXPECT_EQ(info.sendErrorCode(), c.sendErrorCode);
    }
}

TEST(FaxInfo, TextsAreNullWhenAbsentAndDecimalForNumbers)
{
    // The numeric id reads as the text "17" and the page count "3" as a number, so conversion
    // works both ways. The ids that are missing must be null, not just empty.
    const FaxInfo info(QVariantMap{{"id", 17}, {"data", QVariantMap{{"pagescount", "3"}, {"recipient", QVariantList{"a"}}}}});
    EXPECT_EQ(info.recordID(), "17");
    EXPECT_TRUE(info.faxID().isNull());
    EXPECT_TRUE(info.recordType().isNull());
    EXPECT_EQ(info.faxPagesCount(), 3);
    EXPECT_EQ(info.faxRecipient(), QVariantList{"a"});
}
