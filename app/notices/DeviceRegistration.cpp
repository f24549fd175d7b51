/*
 * Builds the JSON body of a device registration together with the system, language and time zone
 * values in it. body() combines the four fields with what the static helpers return at the moment
 * of the call, so a change of zone or language shows only in a body built afterwards.
 */
#include "app/notices/DeviceRegistration.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSysInfo>

#include <algorithm>
#include <array>

namespace {

// Languages whose identifiers carry their script (their script varies by
// region).
constexpr std::array kScriptedLanguages{QLocale::Chinese, QLocale::Serbian, QLocale::Uzbek, QLocale::Azerbaijani,
                                        QLocale::Bosnian, QLocale::Punjabi};

} // namespace

QByteArray DeviceRegistration::body() const
{
    const QJsonObject user{
        {QStringLiteral("id"), deviceToken},
        {QStringLiteral("app_id"), appBundleID},
        {QStringLiteral("platform"), platformText()},
        {QStringLiteral("device_lang"), languageString()},
        {QStringLiteral("timezone_offset"), timeZoneOffset()},
        {QStringLiteral("is_pushable"), pushable},
        {QStringLiteral("access_token"), accessToken},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("user"), user}}).toJson(QJsonDocument::Compact);
}

QString DeviceRegistration::platformText()
{
    return QStringLiteral("Mac OS Version %1 (Build %2)").arg(QSysInfo::productVersion(), QSysInfo::kernelVersion());
}

QString DeviceRegistration::languageString(const QLocale &locale)
{
    // The C locale and "any language" name no real language, so the text stays empty.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return QString();
    QString text = QLocale::languageToCode(locale.language());
    const bool scripted = std::find(kScriptedLanguages.cbegin(), kScriptedLanguages.cend(), locale.language()) !=
                          kScriptedLanguages.cend();
    // Chinese in Taiwan becomes "zh-Hant-TW"; English is not in the list and skips the script,
    // giving "en-US".
    if (scripted && locale.script() != QLocale::AnyScript)
        text += QLatin1Char('-') + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        text += QLatin1Char('-') + QLocale::territoryToCode(locale.territory());
    return text;
}

int DeviceRegistration::timeZoneOffset(const QTimeZone &zone, const QDateTime &when)
{
    // The offset is in seconds and includes daylight saving time: 19800 gives 5, -12600 gives -3.
    return zone.offsetFromUtc(when) / 3600;
}
