/*
 * XORs the input with a byte stream that depends only on the key. Each call starts the stream
 * afresh, so a second call restores the input, but a result cannot be decrypted in separate
 * pieces.
 */
#include "platform/foundation/RC4.h"

#include <array>
#include <utility>

namespace platform {

namespace {

class KeyStream {
public:
    // The key must not be empty, as its size is a divisor; both callers return before that. Sums
    // wrap at 256: for the key "A" (65), j becomes 65, then 65 + 1 + 65 = 131.
    explicit KeyStream(const QString &key)
    {
        for (int i = 0; i < 256; ++i) m_state[i] = quint8(i);
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            const quint8 keyByte = quint8(key.at(i % key.size()).unicode() & 0xFF);
            j = quint8(j + m_state[i] + keyByte);
            std::swap(m_state[i], m_state[j]);
        }
    }

    quint8 next()
    {
        m_i = quint8(m_i + 1);
        m_j = quint8(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        return m_state[quint8(m_state[m_i] + m_state[m_j])];
    }

private:
    std::array<quint8, 256> m_state{};
    quint8 m_i = 0;
    quint8 m_j = 0;
};

} // namespace

QByteArray RC4::rc4WithKey(const QByteArray &data, const QString &key)
{
    if (key.isEmpty() || data.isEmpty()) return data;
    KeyStream stream(key);
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) out[i] = char(quint8(data.at(i)) ^ stream.next());
    return out;
}

QString RC4::rc4WithKey(const QString &text, const QString &key)
{
    if (key.isEmpty() || text.isEmpty()) return text;
    KeyStream stream(key);
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A unit above 255 loses its high byte for good: U+0141 goes in as 0x41.
        const quint8 low = quint8(text.at(i).unicode() & 0xFF);
        out[i] = QChar(char16_t(low ^ stream.next()));
    }
    return out;
}

} // namespace platform
