/*
 * Translates event texts into numbers through one table, built on the first call.
 */
#include "app/notices/NoticeEvents.h"

#include <QtCore/QHash>

int NoticeEvents::number(const QString &event)
{
    static const QHash<QString, int> table{
        {QStringLiteral("openurl"), 1},         {QStringLiteral("openappstore"), kOpenAppStore},
        {QStringLiteral("rateus"), kRateUs},    {QStringLiteral("cloud-reg"), 4},
        {QStringLiteral("fullrateus"), 7},      {QStringLiteral("referral"), 8},
        {QStringLiteral("update-app"), 10},     {QStringLiteral("convert_result"), kConvertResult},
        {QStringLiteral("notificationNotAvailable"), 12},
        {QStringLiteral("enter-email"), 13},    {QStringLiteral("verify-email"), 14},
    };
    return table.value(event, 0);
}

int NoticeEvents::baseNumber(const QString &event)
{
    const int value = number(event);
    // Unknown texts are 0 already and pass the first test; "update-app" (10) fails all three and
    // becomes 0, as do 11 to 14.
    return value <= 4 || value == 7 || value == 8 ? value : 0;
}
