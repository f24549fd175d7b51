#include "app/member/ShareLinkInfo.h"

#include "app/member/RequestServer.h"

bool ShareLinkInfo::isShareWithPDF() const
{
    return flag(m_record.value(QStringLiteral("other_infos")).toMap(), "share_with_pdf");
}

QString ShareLinkInfo::text(const char *key) const
{
    const QVariant value = m_record.value(QLatin1String(key));
    if (!value.isValid()) return {};
    return RequestServer::textForm(value);
}

bool ShareLinkInfo::flag(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString) return value.toBool();
    // A text's truth: after blanks, a sign and leading zeros, "Y", "T" (either
    // case) or a digit 1-9 ("yes", "true", "007"); anything else is false.
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
    if (i == text.size()) return false;
    const QChar c = text[i].toUpper();
    return c == QLatin1Char('Y') || c == QLatin1Char('T') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}
