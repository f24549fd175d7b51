#pragma once
// The hex-text operations that store text values in brush files.
//
// Texts are stored as two hex digits per UTF-8 byte; reading turns each pair
// of digits back into one byte and decodes the bytes as UTF-8, falling back
// to Latin-1 when they are not valid UTF-8, so files holding one byte per
// Latin-1 character (the older form) read as before. Pure functions.

#include <QtCore/QString>

#include <cstdint>

namespace strokara {

// The digit of "0123456789ABCDEF" at the value, clamped to 0..15.
QString hexCharWithValue(int64_t value);
// The value of a one-character hex digit (either case); 0 for anything else.
int64_t valueWithHexChar(const QString &text);
// The digits read from the first, value = value x 16 + digit, in 64 bits.
int64_t valueWithHexString(const QString &text);
inline int64_t hexValue(const QString &text) { return valueWithHexString(text); }
// Hex digits of the value without leading zeros; "0" for 0 and negatives.
QString hexStringWithValue(int64_t value);
// Two hex digits per UTF-8 byte of the text.
QString hexString(const QString &text);
// The bytes of the digit pairs (a last single digit is ignored), decoded as
// UTF-8, or as Latin-1 when they are no valid UTF-8.
QString baseString(const QString &hexText);

// Bytes as UTF-8 text, or as Latin-1 when they are no valid UTF-8.
QString textFromUtf8OrLatin1(const QByteArray &bytes);

} // namespace strokara
