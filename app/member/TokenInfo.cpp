/*
 * Reads and builds token records held as plain variant maps, keeping no state of its own. A
 * service reply goes through fromReply to find the record, then through stamped to fix its expiry,
 * after which isValid and expireDate can work on it. Neither of those two looks at "expires_in",
 * so a record that was not stamped has no usable expiry.
 */
#include "app/member/TokenInfo.h"

#include <cmath>

const QString TokenInfo::kExpireDateKey = QStringLiteral("kExpireDateKey");

namespace {
const QString kAccessToken = QStringLiteral("access_token");
} // namespace

QString TokenInfo::accessToken(const QVariantMap &record) { return record.value(kAccessToken).toString(); }
QString TokenInfo::refrushToken(const QVariantMap &record) { return record.value(QStringLiteral("refresh_token")).toString(); }
QString TokenInfo::tokenType(const QVariantMap &record) { return record.value(QStringLiteral("token_type")).toString(); }
double TokenInfo::expireIn(const QVariantMap &record) { return record.value(QStringLiteral("expires_in")).toDouble(); }

QDateTime TokenInfo::expireDate(const QVariantMap &record)
{
    if (!record.contains(kExpireDateKey)) return {};
    return QDateTime::fromSecsSinceEpoch(qint64(std::trunc(record.value(kExpireDateKey).toDouble())), Qt::UTC);
}

bool TokenInfo::isValid(const QVariantMap &record, double now)
{
    if (!record.contains(kExpireDateKey)) return false;
    // With a stamp made at 1000 from an "expires_in" of 7200, the expiry is 8200, and the record
    // stops being valid at 4600, since 4600 + 3600 is no longer below 8200.
    return now + 3600.0 < std::trunc(record.value(kExpireDateKey).toDouble());
}

QVariantMap TokenInfo::stamped(const QVariantMap &record, double now)
{
    QVariantMap copy = record;
    // An existing stamp is kept, so stamping a stored record again does not prolong it. A missing
    // "expires_in" reads as 0 and makes the expiry equal to now, which isValid refuses.
    if (!copy.contains(kExpireDateKey)) copy.insert(kExpireDateKey, now + std::trunc(expireIn(record)));
    return copy;
}

QVariantMap TokenInfo::fromReply(const QVariantMap &reply)
{
    // A "data" value that is no object becomes an empty map, so the lookup falls through to the
    // reply itself.
    const QVariantMap data = reply.value(QStringLiteral("data")).toMap();
    if (data.contains(kAccessToken)) return data;
    if (reply.contains(kAccessToken)) return reply;
    return {};
}
