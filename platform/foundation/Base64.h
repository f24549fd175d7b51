#pragma once
// Base64 (RFC 4648 alphabet, "=" padding) as the member and checksum code
// use it. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {

class Base64 {
public:
    Base64() = delete;

    // Decodes the ASCII bytes, ignoring every character outside the
    // alphabet (padding included).
    static QByteArray dataFromBase64String(const QString &text);
    // Lines of 64 characters separated by CR LF, none after the last.
    static QString base64EncodedString(const QByteArray &data);
    // One line; a null string for length 0.
    static QString encodeBase64WithBytes(const char *bytes, qsizetype length);
    static QString encodeBase64WithData(const QByteArray &data);
    // Strict decoding: white space skipped; non-ASCII text, a foreign
    // character, a misplaced "=" or a missing one (a length that is no
    // multiple of 4) give nullopt.
    static std::optional<QByteArray> decodeBase64WithString(const QString &text);
};

} // namespace platform
