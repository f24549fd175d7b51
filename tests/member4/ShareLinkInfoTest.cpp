// The share-link record's accessors: stored values as they are, flags by
// the truth of numbers, booleans and texts, false when absent.

#include "app/member/ShareLinkInfo.h"

#include <gtest/gtest.h>

TEST(ShareLinkInfo, AccessorsReadTheirFields)
{
    const ShareLinkInfo info({{"updated_at_s", 1700000000},
                              {"url", "https://s/x"},
                              {"url_token", "tok"},
                              {"category", "pdf"},
                              {"project_id", 42},
                              {"project_name", "Notes"},
                              {"other_infos", QVariantMap{{"share_with_pdf", "yes"}}}});
    EXPECT_EQ(info.updatedDateNumber(), 1700000000);
    EXPECT_EQ(info.url(), "https://s/x");
    EXPECT_EQ(info.urlToken(), "tok");
    EXPECT_EQ(info.category(), "pdf");
    // The id is stored as the number 42 and read as text.
    EXPECT_EQ(info.projectID(), "42");
    EXPECT_EQ(info.projectName(), "Notes");
    EXPECT_TRUE(info.isShareWithPDF());

    const ShareLinkInfo empty({});
    // Null and not merely empty, so a missing field can be told from one stored as "".
    EXPECT_TRUE(empty.url().isNull());
    EXPECT_TRUE(empty.urlToken().isNull());
    EXPECT_FALSE(empty.updatedDateNumber().isValid());
    EXPECT_FALSE(empty.isProcessing());
    EXPECT_FALSE(empty.isInvalid());
    EXPECT_FALSE(empty.isShareWithPDF());
}

TEST(ShareLinkInfo, FlagsFollowTheTruthOfTheirValues)
{
    // In the texts a leading blank, sign or zeros do not decide; what follows them does. "007"
    // reaches the 7 and is true, "-3" is true, while "000" and "+0" hold nothing but zeros and are
    // false. Of the words, those starting with "t" or "y" are true in either case.
    const std::vector<std::pair<QVariant, bool>> cases{
        {true, true},   {false, false}, {1, true},      {0, false},      {2.5, true},   {"1", true},
        {"0", false},   {"007", true},  {"000", false}, {"true", true},  {"True", true}, {"YES", true},
        {"no", false},  {"false", false}, {" y", true}, {"-3", true},    {"+0", false}, {"", false},
        {"abc", false},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        // Each value goes through the three flags, the last one nested in "other_infos", so a
        // change to the rule of one flag alone fails here.
        EXPECT_EQ(ShareLinkInfo({{"processing", value}}).isProcessing(), expected);
        EXPECT_EQ(ShareLinkInfo({{"invalid", value}}).isInvalid(), expected);
        EXPECT_EQ(ShareLinkInfo({{"other_infos", QVariantMap{{"share_with_pdf", value}}}}).isShareWithPDF(), expected);
    }
}
