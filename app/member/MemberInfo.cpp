/*
 * Reads typed values out of a profile map without keeping any state. The accessors go through text
 * and flag, so a missing key gives an empty text or false, and the dates pass through
 * dateFromServiceText, where an empty text becomes an invalid date.
 */
#include "app/member/MemberInfo.h"

#include <QtCore/QRegularExpression>

namespace {

QString text(const QVariantMap &record, const char *key) { return record.value(QLatin1String(key)).toString(); }
bool flag(const QVariantMap &record, const char *key) { return record.value(QLatin1String(key)).toBool(); }

} // namespace

QString MemberInfo::account(const QVariantMap &record) { return text(record, "account"); }
QString MemberInfo::email(const QVariantMap &record) { return text(record, "email"); }
QString MemberInfo::nickName(const QVariantMap &record) { return text(record, "name"); }
QString MemberInfo::memberUUID(const QVariantMap &record) { return text(record, "uuid"); }
bool MemberInfo::bounced(const QVariantMap &record) { return flag(record, "bounced"); }
bool MemberInfo::complainted(const QVariantMap &record) { return flag(record, "complainted"); }
bool MemberInfo::confirmed(const QVariantMap &record) { return flag(record, "confirmed"); }
bool MemberInfo::isDeveloper(const QVariantMap &record) { return flag(record, "is_developer"); }
QDateTime MemberInfo::createdDate(const QVariantMap &record) { return dateFromServiceText(text(record, "created_at")); }
QDateTime MemberInfo::currentDate(const QVariantMap &record) { return dateFromServiceText(text(record, "current_time")); }
QDateTime MemberInfo::releaseDate(const QVariantMap &record)
{
    return dateFromServiceText(text(record, "version_email_log_release_time"));
}
QString MemberInfo::frezeTimeString(const QVariantMap &record) { return text(record, "freeze_at"); }

QString MemberInfo::storageAccount(const QVariantMap &record)
{
    const QString name = account(record);
    return name.isEmpty() ? email(record) : name;
}

bool MemberInfo::isEqualToMemberInfo(const QVariantMap &record, const QVariantMap &other)
{
    // Unlike storageAccount, this does not fall back to the email: two records with the same email
    // but no account are not equal.
    return !account(record).isEmpty() && account(record) == account(other);
}

QDateTime MemberInfo::dateFromServiceText(const QString &value)
{
    // The pattern counts 26 characters with the quotes round the T, while a full text such as
    // "2024-03-01T10:20:30.123+0800" has 28. The length test is therefore only a quick way out;
    // the expression decides.
    static const qsizetype kPatternLength = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ").size();
    static const QRegularExpression kForm(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3})([+-])(\\d\\d)(\\d\\d)$"));
    if (value.size() < kPatternLength) return {};
    const QRegularExpressionMatch match = kForm.match(value);
    // The expression checks digits, not ranges: a month of 13 gets past it and comes out of
    // fromString as an invalid date.
    if (!match.hasMatch()) return {};
    // Qt reads the zone as "+08:00"; the service writes "+0800".
    return QDateTime::fromString(match.captured(1) + match.captured(2) + match.captured(3) + QLatin1Char(':') +
                                     match.captured(4),
                                 Qt::ISODateWithMs);
}
