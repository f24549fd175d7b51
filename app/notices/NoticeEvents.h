#pragma once
// The numbers of notice events, by event text (usually the notice's
// action).

#include <QtCore/QString>

class NoticeEvents {
public:
    NoticeEvents() = delete;

    // The client's table: "openurl" 1, "openappstore" 2, "rateus" 3,
    // "cloud-reg" 4, "fullrateus" 7, "referral" 8, "update-app" 10,
    // "convert_result" 11, "notificationNotAvailable" 12, "enter-email" 13,
    // "verify-email" 14; any other text 0.
    static int number(const QString &event);
    // The application-delegate base's shorter table: only 1-4, 7 and 8.
    static int baseNumber(const QString &event);

    static constexpr int kOpenAppStore = 2;
    static constexpr int kRateUs = 3;
    static constexpr int kConvertResult = 11;
};
