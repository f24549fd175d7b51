#pragma once
// The device registration record the notice service receives at
// "/v2/users": {"user": {...}} with the push token, application, system,
// language, time zone, permission and access token.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

struct DeviceRegistration {
    QString deviceToken;
    QString appBundleID;
    bool pushable = false;
    QString accessToken;

    // Compact JSON of the record, typed: texts, an integer offset and a
    // boolean.
    QByteArray body() const;

    // "Mac OS Version <system version> (Build <kernel version>)".
    static QString platformText();
    // The language as its locale identifier names it: language, then the
    // script where the language is written in several ("zh-Hant-TW"),
    // then the country ("en-US").
    static QString languageString(const QLocale &locale = QLocale::system());
    // Whole hours of the zone's offset at `when`, truncated toward zero.
    static int timeZoneOffset(const QTimeZone &zone = QTimeZone::systemTimeZone(),
                              const QDateTime &when = QDateTime::currentDateTimeUtc());
};
