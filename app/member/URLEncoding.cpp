/*
 * Escapes UTF-8 bytes outside a fixed kept set; the percent sign is not in it, so "%20" becomes
 * "%2520".
 */
#include "app/member/URLEncoding.h"

QString urlEncoding(const QString &text)
{
    static const QByteArray kKept = QByteArrayLiteral("-_.!~*'()/?:@=$,[]");
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kKept));
}
