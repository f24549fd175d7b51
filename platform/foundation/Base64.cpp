#include "platform/foundation/Base64.h"

namespace platform {

namespace {

int alphabetValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSkippedSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

} // namespace

QByteArray Base64::dataFromBase64String(const QString &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 128 && alphabetValue(char(c.unicode())) >= 0) kept.append(char(c.unicode()));
    }
    return QByteArray::fromBase64(kept, QByteArray::Base64Encoding);
}

QString Base64::base64EncodedString(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QString out;
    out.reserve(encoded.size() + encoded.size() / 32);
    for (qsizetype at = 0; at < encoded.size(); at += 64) {
        if (at > 0) out += QLatin1String("\r\n");
        out += QString::fromLatin1(encoded.mid(at, 64));
    }
    return out;
}

QString Base64::encodeBase64WithBytes(const char *bytes, qsizetype length)
{
    if (!bytes || length <= 0) return {};
    return QString::fromLatin1(QByteArray::fromRawData(bytes, length).toBase64());
}

QString Base64::encodeBase64WithData(const QByteArray &data)
{
    return encodeBase64WithBytes(data.constData(), data.size());
}

std::optional<QByteArray> Base64::decodeBase64WithString(const QString &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > 127) return std::nullopt;
        if (!isSkippedSpace(c.unicode())) kept.append(char(c.unicode()));
    }
    // Whole groups only: unpadded data, and above all a length of 1 mod 4,
    // which cannot hold whole bytes, are refused as by Python's
    // b64decode(validate=True). Qt's decoder then refuses foreign
    // characters and "=" anywhere but at the end of the last group.
    if (kept.size() % 4 != 0) return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(kept, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

} // namespace platform
