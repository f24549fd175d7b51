#include "app/model/GeneralModel.h"
#include "app/model/Model.h"
#include "app/model/OVSource.h"

#include <gtest/gtest.h>

namespace {

TEST(PrecisionTime, RoundsToTenthsInSinglePrecision)
{
    struct Row {
        float in;
        float out;
    };
    const Row rows[] = {
        {1.25f, 1.3f}, {1.249f, 1.2f}, {-1.25f, -1.3f}, {0.05f, 0.1f}, {0.04f, 0.0f}, {1.15f, 1.2f}, {0.0f, 0.0f},
    };
    for (const Row &row : rows) {
        EXPECT_FLOAT_EQ(OVSource::precisionTime(row.in), row.out) << row.in;
        EXPECT_FLOAT_EQ(GeneralModel::precisionTime(row.in), row.out) << row.in;
    }
}

TEST(TimeText, CarriesTheRoundedTenth)
{
    struct Row {
        double seconds;
        const char *text;
    };
    const Row rows[] = {
        {0, "00:00:00.0"}, {59.96, "00:01:00.0"}, {62.5, "00:01:02.5"}, {3725.04, "01:02:05.0"}, {2.96, "00:00:03.0"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(GeneralModel::timeStringWithSeconds(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
}

} // namespace
