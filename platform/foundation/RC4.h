#pragma once
// The RC4 stream cipher, kept because stored records are encrypted with it.
// The key's UTF-16 units reduced to their low bytes are the key bytes. The
// same call decrypts. An empty key or input returns the input unchanged.
// Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace platform {

class RC4 {
public:
    RC4() = delete;

    static QByteArray rc4WithKey(const QByteArray &data, const QString &key);
    // Each UTF-16 unit's low byte XOR the keystream; a string of units 0..255.
    static QString rc4WithKey(const QString &text, const QString &key);
};

} // namespace platform
