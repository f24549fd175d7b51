/*
 * Turns the raw reply body into text, using the character set named in the Content-Type header
 * when Qt can decode it.
 */
#include "platform/net/HttpResponse.h"

#include <QtCore/QStringDecoder>

namespace platform::net {

QByteArray HttpResponse::charset() const
{
    const QByteArray type = headerValue(headers, QByteArrayLiteral("Content-Type")).value_or(QByteArray());
    for (const QByteArray &part : type.split(';')) {
        const QByteArray parameter = part.trimmed();
        const qsizetype equals = parameter.indexOf('=');
        // Skips the media type itself and other parameters, so "text/html; charset=gbk" yields
        // "gbk".
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // Removes a surrounding pair of quotes; the size test keeps a lone quote from counting as
        // both.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QString HttpResponse::text(QStringConverter::Encoding fallback) const
{
    const QByteArray named = charset();
    if (!named.isEmpty()) {
        QStringDecoder decoder(named.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    QStringDecoder decoder(fallback);
    return decoder.decode(body);
}

} // namespace platform::net
