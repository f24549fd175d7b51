#pragma once
// The member token record ("access_token", "refresh_token", "token_type",
// "expires_in" and the local "kExpireDateKey", seconds since 1970) read
// through named accessors. Any thread.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class TokenInfo {
public:
    TokenInfo() = delete;
    static const QString kExpireDateKey;

    static QString accessToken(const QVariantMap &record);
    static QString refrushToken(const QVariantMap &record);
    static QString tokenType(const QVariantMap &record);
    static double expireIn(const QVariantMap &record);
    // Whole seconds; invalid without "kExpireDateKey".
    static QDateTime expireDate(const QVariantMap &record);
    // Valid while now + 3600 s is earlier than the expiry (whole seconds);
    // never without "kExpireDateKey".
    static bool isValid(const QVariantMap &record, double now);
    // The record as a member keeps it: "kExpireDateKey" added as now plus
    // the whole seconds of "expires_in" when it is absent.
    static QVariantMap stamped(const QVariantMap &record, double now);
    // Where a token reply keeps the record: its "data" object when that holds
    // an "access_token", else the reply itself when it does; empty otherwise.
    static QVariantMap fromReply(const QVariantMap &reply);
};
