/*
 * Turns text into hex digits and back, through single digits and byte pairs. Bad digits count as 0
 * instead of failing, so reading gives a result for whatever text comes in.
 */
#include "strokara/brush/BrushParameterHexText.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace strokara {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

QString hexCharWithValue(int64_t value)
{
    const int64_t digit = value < 0 ? 0 : (value > 15 ? 15 : value);
    return QString(QLatin1Char(kHexDigits[digit]));
}

int64_t valueWithHexChar(const QString &text)
{
    if (text.size() != 1)
        return 0;
    const char16_t c = text.at(0).toUpper().unicode();
    for (int64_t i = 0; i < 16; ++i) {
        if (c == char16_t(kHexDigits[i]))
            return i;
    }
    return 0;
}

int64_t valueWithHexString(const QString &text)
{
    // Wraps like the unsigned 64-bit arithmetic it stands for.
    uint64_t value = 0;
    // An unknown character still takes up a place: "1G" gives 1 x 16 + 0 = 16.
    for (const QChar c : text)
        value = value * 16 + uint64_t(valueWithHexChar(QString(c)));
    return static_cast<int64_t>(value);
}

QString hexStringWithValue(int64_t value)
{
    if (value <= 0)
        return QStringLiteral("0");
    QString digits;
    // Digits come out lowest first, hence the prepend: 26 gives "A", then "1A".
    while (value > 0) {
        digits.prepend(hexCharWithValue(value % 16));
        value /= 16;
    }
    return digits;
}

QString hexString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Without the unsigned step a byte from 0x80 up could be negative, and its high digit
        // would clamp to 0.
        const auto value = static_cast<unsigned char>(byte);
        hex += hexCharWithValue(value >> 4);
        hex += hexCharWithValue(value & 0xF);
    }
    return hex;
}

QString baseString(const QString &hexText)
{
    QByteArray bytes;
    bytes.reserve(hexText.size() / 2);
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2)
        bytes.append(static_cast<char>(valueWithHexString(hexText.mid(i, 2)) & 0xFF));
    return textFromUtf8OrLatin1(bytes);
}

QString textFromUtf8OrLatin1(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of input kept for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Decoding runs on this conversion to QString, so hasError() means something only after it.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace strokara
