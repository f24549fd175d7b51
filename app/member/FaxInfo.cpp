/*
 * Turns the loosely typed map of one fax record into text, numbers and lists, with a fixed
 * fallback wherever a value is absent or not recognised.
 */
#include "app/member/FaxInfo.h"

QString FaxInfo::text(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid()) return {};
    return value.toString();
}

QVariantMap FaxInfo::data() const { return m_record.value(QStringLiteral("data")).toMap(); }

QString FaxInfo::dataText(const char *key) const { return text(data(), key); }

qint64 FaxInfo::faxPagesCount() const { return data().value(QStringLiteral("pagescount")).toLongLong(); }

QVariantList FaxInfo::faxRecipient() const { return data().value(QStringLiteral("recipient")).toList(); }

uint FaxInfo::faxStatus() const
{
    const QStringList states{QStringLiteral("created"), QStringLiteral("processing"), QStringLiteral("success"),
                             QStringLiteral("failed"), QStringLiteral("refund")};
    const QString status = recordStatus();
    // The position in the list is the result: "success" at index 2 gives 3. indexOf gives -1 for
    // an unlisted text, which becomes 0, the same as an absent status, so reordering the list
    // changes the numbers.
    return status.isNull() ? 0 : static_cast<uint>(states.indexOf(status) + 1);
}

int FaxInfo::sendStatus() const
{
    const QString status = faxSendStatus();
    // Text that is no integer gives 0 here, not -1.
    return status.isNull() ? -1 : status.toInt();
}

uint FaxInfo::sendErrorCode() const
{
    constexpr uint kFirst = 97;
    constexpr uint kLast = 111;
    const QString code = faxSendErrorCode();
    bool number = false;
    const uint value = code.toUInt(&number);
    // Only the plain decimal texts count ("097" or " 98" do not).
    if (!number || value < kFirst || value > kLast || code != QString::number(value)) return kFirst;
    return value;
}
